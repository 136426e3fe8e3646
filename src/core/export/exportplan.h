// What a body export will do, worked out before any file is written: which source
// action fills which classic action, every source checked, and the totals. The sources
// stay loaded while together they are small; past that each is loaded again at its
// turn, so a body of large actions holds one of them at a time.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/export/bodyexport.h"

namespace velmora {

struct PlannedAction {
    std::int32_t Action = 0;  // its slots are Action x 5 to Action x 5 + 4
    std::int32_t Source = 0;  // the library action loaded for it
    std::string SourceName;   // the source as messages name it
    LoadResult Load;
    LoadedAnimation Animation;          // when Load.Status is Loaded and Kept
    bool Kept = false;                  // false: load it again before its frames are written
    std::int32_t FramesPerDirection = 0;  // 0: nothing of it is exported
    // NoFile: the files of the body folder that the scan took for this action but that are
    // not its file (04foo.bin beside no 04.bin), for the log.
    std::vector<std::string> OtherFiles;
};

struct ExportPlan {
    std::int32_t BodyId = 0;
    std::vector<PlannedAction> Actions;  // only those that get a log line, in slot order
    std::int64_t FramesTotal = 0;
    std::vector<std::string> Notes;
    std::optional<Error> Cancelled;  // the stop asked while loading, code Cancelled
};

// The body id of a body folder name; throws Error "'<name>' is not a valid integer value".
std::int32_t BodyIdOf(const std::string& bodyName);

// The most the export of the body holds of its sources at once (those the plan keeps,
// up to the request's KeptSourceBytes, and the largest other one), found without
// reading them.
std::uint64_t PlannedLoadLength(const BodyExportRequest& request, std::int32_t bodyId);

// Loads every source the export will take, keeping them while they fit KeptSourceBytes.
// A source that cannot be read ends the plan there: it is the last action, and the
// export stops on it. A body the presence table has no cells for (past its last body)
// takes the actions its source holds files for, by the same rules.
ExportPlan PlanBodyExport(const BodyExportRequest& request, std::int32_t bodyId, const std::stop_token& stop);

}  // namespace velmora
