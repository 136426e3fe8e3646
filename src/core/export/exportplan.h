// What a body export will do, worked out before any file is written: which source
// action fills which classic action, every source loaded, and the totals.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "core/export/bodyexport.h"

namespace velmora {

struct PlannedAction {
    std::int32_t Action = 0;  // its slots are Action x 5 to Action x 5 + 4
    std::int32_t Source = 0;  // the library action loaded for it
    std::string SourceName;   // the source as messages name it
    LoadResult Load;
    LoadedAnimation Animation;          // when Load.Status is Loaded
    std::int32_t FramesPerDirection = 0;  // 0: nothing of it is exported
};

struct ExportPlan {
    std::int32_t BodyId = 0;
    std::vector<PlannedAction> Actions;  // only those that get a log line, in slot order
    std::int64_t FramesTotal = 0;
    std::vector<std::string> Notes;
    bool Cancelled = false;  // asked to stop while loading
};

// The body id of a body folder name; throws Error "'<name>' is not a valid integer value".
std::int32_t BodyIdOf(const std::string& bodyName);

// The bytes PlanBodyExport will read into memory for the body (the sum of its sources'
// lengths, a source taken twice counted twice), found without reading them.
std::uint64_t PlannedLoadLength(const BodyExportRequest& request, std::int32_t bodyId);

// Loads every source the export will take. A source that cannot be read ends the plan
// there: it is the last action, and the export stops on it.
ExportPlan PlanBodyExport(const BodyExportRequest& request, std::int32_t bodyId, const CancelToken& cancel);

}  // namespace velmora
