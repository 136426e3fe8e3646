#include "core/export/exportplan.h"

#include "core/base/integertext.h"
#include "core/library/libraryscan.h"

namespace velmora {

namespace {

constexpr std::int32_t kDirections = 5;

// The library action that fills `action`, or -1 when it is absent. A body outside the
// presence table has every action absent.
std::int32_t SourceFor(const BodyExportRequest& request, std::int32_t bodyId, std::int32_t action) {
    if (!AnimIndex::HasCell(bodyId, 0)) return -1;
    if (request.Kind == ExportKind::MulPatcher)
        return ChooseSourceAction(request.Type, bodyId, action, *request.Index);
    // Actions past the table's columns have no cell: their file alone decides.
    if (AnimIndex::HasCell(bodyId, action)) return request.Index->Present(bodyId, action) ? action : -1;
    return action;
}

std::string LeftoverNote(const std::string& sourceName, std::int32_t frameCount, std::int32_t kept) {
    const std::string count = sourceName + ": " + std::to_string(frameCount) + " frames";
    if (kept == 0) return count + ", fewer than the five directions need; nothing of it is exported";
    const std::string dropped = kept + 1 == frameCount
                                    ? "frame " + std::to_string(kept) + " is"
                                    : "frames " + std::to_string(kept) + " to " + std::to_string(frameCount - 1) + " are";
    return count + " do not split into five directions; " + dropped + " left out";
}

}  // namespace

std::int32_t BodyIdOf(const std::string& bodyName) { return StrToInt(bodyName); }

std::uint64_t PlannedLoadLength(const BodyExportRequest& request, std::int32_t bodyId) {
    std::uint64_t total = 0;
    const std::int32_t slots =
        request.Kind == ExportKind::MulPatcher ? ActionSlotCount(bodyId) : kPlainExportSlots;
    for (std::int32_t action = 0; action * kDirections < slots; ++action) {
        const std::int32_t source = SourceFor(request, bodyId, action);
        if (source >= 0) total += request.Source->LoadLength(BodyFolderName(bodyId), ActionFileName(source));
    }
    return total;
}

ExportPlan PlanBodyExport(const BodyExportRequest& request, std::int32_t bodyId, const CancelToken& cancel) {
    ExportPlan plan;
    plan.BodyId = bodyId;
    const std::int32_t slots =
        request.Kind == ExportKind::MulPatcher ? ActionSlotCount(bodyId) : kPlainExportSlots;
    for (std::int32_t action = 0; action * kDirections < slots; ++action) {
        if (cancel.Requested()) {
            plan.Cancelled = true;
            return plan;
        }
        const std::int32_t source = SourceFor(request, bodyId, action);
        if (source < 0) continue;
        PlannedAction planned;
        planned.Action = action;
        planned.Source = source;
        planned.Load = request.Source->Load(bodyId, source, planned.Animation);
        if (planned.Load.Status == LoadStatus::NoFile) continue;  // present in the table, gone from the disk
        planned.SourceName = request.Source->Describe(BodyFolderName(bodyId), ActionFileName(source));
        if (planned.Load.Status == LoadStatus::Loaded) {
            const std::int32_t frames = planned.Animation.FrameCount;
            planned.FramesPerDirection = frames / kDirections;
            const std::int32_t kept = planned.FramesPerDirection * kDirections;
            if (kept != frames)
                plan.Notes.push_back(LeftoverNote(planned.SourceName, frames, kept));
            plan.FramesTotal += kept;
        }
        const bool unreadable = planned.Load.Status == LoadStatus::ReadError;
        plan.Actions.push_back(std::move(planned));
        if (unreadable) break;
    }
    return plan;
}

}  // namespace velmora
