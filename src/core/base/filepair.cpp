#include "core/base/filepair.h"

#include <unistd.h>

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
    former.Kept = former.Target.parent_path() / ("." + former.Target.filename().string() + kUnfinishedMarker +
                                                 std::to_string(::getpid()) + "-former");
    if (former.Renamed) {
        ::unlink(former.Kept.c_str());
        former.Had = ::link(former.Target.c_str(), former.Kept.c_str()) == 0;
    }
    return former;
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
