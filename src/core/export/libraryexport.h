// Exporting every body of a library at once: the bodies run on worker threads, each as
// its own ExportBody call, and the caller hears of them one at a time in body order.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/export/bodyexport.h"

namespace velmora {

struct LibraryExportProgress {
    std::size_t BodiesDone = 0;
    std::size_t BodiesTotal = 0;
    std::int64_t FramesDone = 0;    // pictures written so far, all bodies together
    std::int64_t FramesKnown = 0;   // pictures planned by the bodies that have started
};

// Runs on the calling thread for each body, in the order of `bodies`, as soon as that
// body and every one before it are finished.
using BodyDoneSink = std::function<void(std::size_t body, const BodyExportResult&)>;

struct LibraryExportSummary {
    std::size_t Failed = 0;            // bodies that ended on an error
    std::optional<Error> Cancelled;    // the stop, when bodies were stopped on request
    LibraryExportProgress Progress;
};

// What the bodies exporting side by side may hold of their source files together.
inline constexpr std::uint64_t kDefaultExportMemoryBudget = std::uint64_t(1) << 30;

// Exports the bodies named in `bodies` with `request` (its BodyName is replaced per body)
// on `threads` worker threads (at least one). A body that fails stops only itself.
// Bodies start in order, each once the source files it loads fit `memoryBudget` beside
// those of the bodies under way; one larger than the budget waits until it runs alone.
// So more threads make the export faster, not larger. The observer hears, on the
// calling thread about ten times a second and after each body, the pictures written of
// those planned so far with the bodies as the item ("3 / 12 bodies"); its stop is
// checked between two frames of every body. Its log hears nothing: each body's lines
// come with its result.
LibraryExportSummary ExportLibrary(const BodyExportRequest& request, const std::vector<std::string>& bodies,
                                   std::size_t threads, const WorkObserver& observer = {},
                                   const BodyDoneSink& bodyDone = {},
                                   std::uint64_t memoryBudget = kDefaultExportMemoryBudget);

}  // namespace velmora
