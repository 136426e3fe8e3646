#include "core/base/filepair.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include <string>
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

Former KeepFormer(const AtomicFileWriter& file) {
    Former former;
    former.Target = file.FinalPath();
    former.Renamed = file.TemporaryPath() != file.FinalPath();
    std::string kept = UnfinishedStem(former.Target.filename().string());
    kept += kUnfinishedMarker;
    kept += std::to_string(::getpid());
    kept += "-former";
    former.Kept = former.Target.parent_path() / kept;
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
