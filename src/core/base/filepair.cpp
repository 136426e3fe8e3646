#include "core/base/filepair.h"

#include <unistd.h>

#include <string>

#include "core/base/types.h"

namespace velmora {

namespace fs = std::filesystem;

void CommitPair(AtomicFileWriter& first, AtomicFileWriter& last) {
    first.Flush();
    last.Flush();
    // A device or pipe is written in place: there is no name to give back.
    const bool renamed = first.TemporaryPath() != first.FinalPath();
    // The file `first` replaces keeps a second name until `last` is in place, so that it
    // can come back. The name is an unfinished file's of this process, which a later
    // write into the folder removes should the process die meanwhile.
    const fs::path target = first.FinalPath();
    const fs::path kept = target.parent_path() / ("." + target.filename().string() + kUnfinishedMarker +
                                                  std::to_string(::getpid()) + "-former");
    bool hadFormer = false;
    if (renamed) {
        ::unlink(kept.c_str());
        hadFormer = ::link(target.c_str(), kept.c_str()) == 0;
    }
    bool firstPlaced = false;
    try {
        first.Commit();
        firstPlaced = true;
        last.Commit();
    } catch (const Error&) {
        if (renamed && firstPlaced) {
            if (hadFormer)
                ::rename(kept.c_str(), target.c_str());
            else
                ::unlink(target.c_str());
        }
        if (hadFormer) ::unlink(kept.c_str());
        throw;
    }
    if (hadFormer) ::unlink(kept.c_str());
}

}  // namespace velmora
