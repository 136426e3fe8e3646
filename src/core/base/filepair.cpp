#include "core/base/filepair.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/types.h"

namespace velmora {

namespace fs = std::filesystem;

namespace {

// A file that one of the group replaces, kept under a second name until the whole group
// is in place, so that it can come back. The name is an unfinished file's of this
// process, which a later write into the folder removes should the process die meanwhile.
struct Former {
    fs::path Target;
    fs::path Kept;
    bool Renamed = false;  // a device or pipe is written in place: there is no name to give back
    bool Had = false;
};

// "<unfinished stem><marker><pid>-former". The parts are copied into a string of the
// final size: appending them one by one (+ or +=) can make g++ 12 at -O2 and above warn
// (-Wrestrict) of an overlap the separate strings cannot have, and std::copy of chars
// is a memmove, which no compiler takes for a restrict violation.
std::string FormerName(const fs::path& target) {
    const std::string stem = UnfinishedStem(target.filename().string());
    const std::string_view marker = kUnfinishedMarker;
    const std::string pid = std::to_string(::getpid());
    constexpr std::string_view kSuffix = "-former";
    std::string name(stem.size() + marker.size() + pid.size() + kSuffix.size(), '\0');
    auto at = std::copy(stem.begin(), stem.end(), name.begin());
    at = std::copy(marker.begin(), marker.end(), at);
    at = std::copy(pid.begin(), pid.end(), at);
    std::copy(kSuffix.begin(), kSuffix.end(), at);
    return name;
}

Former KeepFormer(const AtomicFileWriter& file) {
    Former former;
    former.Target = file.FinalPath();
    former.Renamed = file.TemporaryPath() != file.FinalPath();
    former.Kept = former.Target.parent_path() / FormerName(former.Target);
    if (!former.Renamed) return former;
    ::unlink(former.Kept.c_str());
    if (::link(former.Target.c_str(), former.Kept.c_str()) == 0) {
        former.Had = true;
        return former;
    }
    // Without a second name the file could not come back should a later one fail.
    const int cause = errno;
    struct stat st {};
    if (::lstat(former.Target.c_str(), &st) != 0 && errno == ENOENT) return former;  // nothing to keep
    throw Error(WriteErrorCode(cause),
                "Cannot write file \"" + FullPathText(former.Target) + "\". The file it replaces cannot be kept until the other files are in place: " +
                    std::generic_category().message(cause),
                former.Target);
}

}  // namespace

void CommitTogether(std::span<AtomicFileWriter* const> files) {
    for (AtomicFileWriter* file : files) file->Flush();
    std::vector<Former> formers;
    formers.reserve(files.size());
    std::size_t placed = 0;
    try {
        // The last file needs no former: nothing is placed after it that could fail.
        for (std::size_t i = 0; i + 1 < files.size(); ++i) formers.push_back(KeepFormer(*files[i]));
        for (; placed < files.size(); ++placed) files[placed]->Commit();
    } catch (const Error&) {
        for (std::size_t i = 0; i < placed && i < formers.size(); ++i) {
            const Former& former = formers[i];
            if (!former.Renamed) continue;
            if (former.Had)
                ::rename(former.Kept.c_str(), former.Target.c_str());
            else
                ::unlink(former.Target.c_str());
        }
        for (const Former& former : formers)
            if (former.Had) ::unlink(former.Kept.c_str());
        throw;
    }
    for (const Former& former : formers)
        if (former.Had) ::unlink(former.Kept.c_str());
}

void CommitPair(AtomicFileWriter& first, AtomicFileWriter& last) {
    AtomicFileWriter* const files[] = {&first, &last};
    CommitTogether(files);
}

}  // namespace velmora
