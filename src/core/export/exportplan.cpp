/*
 * Plans a body export by walking the body's actions in slot order and asking one shared rule which
 * library action fills each. The walk exists twice: one adds up source lengths without loading
 * anything and yields a memory bound, the other loads each source, counts its frames and decides
 * whether it stays in memory. Both must pick the same actions, or the bound no longer covers what
 * the plan loads. The loading walk can end early, on a stop request or an unreadable source, and
 * then hands back what it has planned so far.
 */
#include "core/export/exportplan.h"

#include <algorithm>
#include <filesystem>
#include <limits>

#include "core/base/actionlocation.h"
#include "core/base/integertext.h"
#include "core/library/libraryscan.h"

namespace velmora {

namespace {

constexpr std::int32_t kDirections = 5;

// Which actions a body has: the presence table's cells, or, for a body past the
// table's last one, the files its source holds.
class BodyPresence {
public:
    BodyPresence(const BodyExportRequest& request, std::int32_t bodyId) : request_(request), bodyId_(bodyId) {}

    bool Present(std::int32_t action) const {
        // Column 0 answers for the whole row: a body with a cell there is judged by the table
        // alone, without asking the source.
        if (AnimIndex::HasCell(bodyId_, 0)) return request_.Index->Present(bodyId_, action);
        return request_.Source->Holds(BodyFolderName(bodyId_), ActionFileName(action));
    }

    // The library action that fills `action`, or -1 when it is absent.
    std::int32_t SourceFor(std::int32_t action) const {
        if (request_.Kind == ExportKind::MulPatcher)
            return ChooseSourceAction(request_.Type, action, [this](std::int32_t a) { return Present(a); });
        // Actions past the table's columns have no cell: their file alone decides.
        if (AnimIndex::HasCell(bodyId_, 0) && !AnimIndex::HasCell(bodyId_, action)) return action;
        return Present(action) ? action : -1;
    }

private:
    // Held by reference, so the request must outlive this object.
    const BodyExportRequest& request_;
    std::int32_t bodyId_;
};

// The files of the body folder that the scan took for `action` (their first two
// characters give it) but that are not its file: an export reads NN.bin only.
std::vector<std::string> OtherFilesOf(const BodyExportRequest& request, std::int32_t bodyId, std::int32_t action) {
    std::vector<std::string> names;
    const auto* folder = dynamic_cast<const FolderAnimationSource*>(request.Source);
    if (!folder) return names;
    const std::filesystem::path body = folder->Root() / BodyFolderName(bodyId);
    std::error_code ec;
    // The error_code forms end the loop when the folder is missing or unreadable, leaving the list
    // empty or partial instead of throwing out of the plan.
    for (std::filesystem::directory_iterator it(body, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.empty() || name.front() == '.' || name == ActionFileName(action)) continue;
        std::error_code typeError;
        if (it->is_directory(typeError)) continue;
        if (ActionOfFileName(name) == action) names.push_back((body / name).string());
    }
    // Directory order is unspecified; sorting keeps the list the same from run to run.
    std::sort(names.begin(), names.end());
    return names;
}

// Expects kept below frameCount. Frames count from 0: 52 with 50 kept gives "frames 50 to 51 are",
// 51 gives "frame 50 is", and 3 keeps none at all.
std::string LeftoverNote(const std::string& sourceName, std::int32_t frameCount, std::int32_t kept) {
    const std::string count = sourceName + ": " + std::to_string(frameCount) + " frames";
    if (kept == 0) return count + ", fewer than the five directions need; nothing of it is exported";
    const std::string dropped = kept + 1 == frameCount
                                    ? "frame " + std::to_string(kept) + " is"
                                    : "frames " + std::to_string(kept) + " to " + std::to_string(frameCount - 1) + " are";
    return count + " do not split into five directions; " + dropped + " left out";
}

}  // namespace

std::int32_t BodyIdOf(const std::string& bodyName) {
    if (const std::optional<std::int32_t> bodyId = BodyNumberOf(bodyName)) return *bodyId;
    throw Error(ErrorCode::BadValue, NotAnIntegerMessage(bodyName));
}

std::uint64_t PlannedLoadLength(const BodyExportRequest& request, std::int32_t bodyId) {
    std::uint64_t total = 0, largest = 0;
    const BodyPresence presence(request, bodyId);
    const std::int32_t slots =
        request.Kind == ExportKind::MulPatcher ? ActionSlotCount(bodyId) : kPlainExportSlots;
    // With 500 slots the last action is 99, as 99 x 5 = 495 is still below 500.
    for (std::int32_t action = 0; action * kDirections < slots; ++action) {
        const std::int32_t source = presence.SourceFor(action);
        if (source < 0) continue;
        const std::uint64_t length = request.Source->LoadLength(BodyFolderName(bodyId), ActionFileName(source));
        total += length;
        largest = std::max(largest, length);
    }
    const std::uint64_t most = std::numeric_limits<std::uint64_t>::max();
    // With 64 MB to keep and sources of 50, 40 and 10 MB, the total of 100 is below 64 + 50 and is
    // the answer. Comparing before adding stops the sum from wrapping when KeptSourceBytes is near
    // the top of its range.
    return std::min(total, largest > most - request.KeptSourceBytes ? most : request.KeptSourceBytes + largest);
}

ExportPlan PlanBodyExport(const BodyExportRequest& request, std::int32_t bodyId, const std::stop_token& stop) {
    ExportPlan plan;
    plan.BodyId = bodyId;
    const BodyPresence presence(request, bodyId);
    std::uint64_t keptBytes = 0;
    const std::int32_t slots =
        request.Kind == ExportKind::MulPatcher ? ActionSlotCount(bodyId) : kPlainExportSlots;
    for (std::int32_t action = 0; action * kDirections < slots; ++action) {
        if (stop.stop_requested()) {
            // The actions and FramesTotal gathered so far stay in the plan but are incomplete, so
            // Cancelled has to be looked at first.
            plan.Cancelled = CancelledError(kExportCancelledLine);
            return plan;
        }
        const std::int32_t source = presence.SourceFor(action);
        if (source < 0) continue;
        PlannedAction planned;
        planned.Action = action;
        planned.Source = source;
        planned.Load = request.Source->Load(bodyId, source, planned.Animation);
        planned.SourceName = request.Source->Describe(BodyFolderName(bodyId), ActionFileName(source));
        if (planned.Load.Status == LoadStatus::NoFile) {
            // Present in the table, gone from the disk; or the scan took another file for it.
            if (AnimIndex::HasCell(bodyId, source)) planned.OtherFiles = OtherFilesOf(request, bodyId, source);
            // With no such files to name, the action is dropped and gets no log line.
            if (!planned.OtherFiles.empty()) plan.Actions.push_back(std::move(planned));
            continue;
        }
        if (planned.Load.Status == LoadStatus::Loaded) {
            const std::int32_t frames = planned.Animation.FrameCount;
            planned.FramesPerDirection = frames / kDirections;
            const std::int32_t kept = planned.FramesPerDirection * kDirections;
            if (kept != frames)
                plan.Notes.push_back(LeftoverNote(planned.SourceName, frames, kept));
            // Counted whether or not the source stays loaded, since a released one is loaded again
            // and written too.
            plan.FramesTotal += kept;
            const std::uint64_t size = planned.Animation.PixelData.size();
            // keptBytes never passes KeptSourceBytes, so the subtraction cannot wrap. A source
            // that does not fit does not end the keeping: with 64 MB to spend, sizes of 50, 40 and
            // 10 keep the first and the third.
            planned.Kept = size <= request.KeptSourceBytes - keptBytes;
            if (planned.Kept)
                keptBytes += size;
            else
                planned.Animation = LoadedAnimation();  // loaded again at its turn
        }
        // Read before the move below, after which planned no longer holds a dependable status.
        const bool unreadable = planned.Load.Status == LoadStatus::ReadError;
        plan.Actions.push_back(std::move(planned));
        if (unreadable) break;
    }
    return plan;
}

}  // namespace velmora
