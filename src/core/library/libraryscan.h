// The animation library scan: root folder -> body/action tree, AnimIndex and log lines.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/actionlocation.h"
#include "core/base/error.h"
#include "core/base/workobserver.h"
#include "core/library/animindex.h"

namespace velmora {

// A node of the library tree: level 0 body folders, level 1 action files.
struct TreeNode {
    std::string Text;  // the name exactly as listed (raw bytes of the file name)
    std::vector<TreeNode> Children;
};

struct ScanResult {
    std::vector<TreeNode> Roots;
    std::vector<std::string> Log;
    bool Completed = false;  // false when a file name, an archive or a stop ended the scan
    // Why the scan stopped: for a file name, BadValue "'re' is not a valid integer value"
    // with the file as File(); for an archive, the archive's own error; for a stop,
    // Cancelled (kScanCancelledText).
    // Roots and the index then hold what was found before it, each action in both, for
    // a caller that drops them.
    std::optional<velmora::Error> Failure;

    // The stopping error's text, empty when the scan completed.
    std::string Text() const { return Failure ? std::string(Failure->what()) : std::string(); }
};

// The body a scan found under the number `asked` gives ("100", "0100" and "000100" are
// one body), named as the scan names it: the node spelt as asked when there is one,
// else the first of that number. Nothing when `asked` is no number or no such body is there.
std::optional<std::string> FindBodyNode(const std::vector<TreeNode>& roots, std::string_view asked);

// What the caller of a scan hears: a progress report after each body folder walked (a
// folder library: the bodies so far and the folder's name) or each archive opened and
// each body found in the archives (a UOP library: the archives of all of them and the
// archive's name, then the bodies so far and the body's name); a stop ends the scan at
// its next body, file or archive as a ScanResult whose Failure has code Cancelled.

inline constexpr const char* kScanCancelledText = "The scan was cancelled.";

// True when the observer asked to stop: `result` then ends as a stopped scan.
bool ScanStopped(const WorkObserver& observer, ScanResult& result);

// Empties the index and writes its two log lines.
void InitAnimIndex(AnimIndex& index, std::vector<std::string>& log);

// The scan of a library whose root exists: InitAnimIndex,
// "Loading animations ...", the walk, and "Done." when the walk completes.
ScanResult ScanLibrary(const std::filesystem::path& root, AnimIndex& index, const WorkObserver& observer = {});

}  // namespace velmora
