#include "core/export/bodyexport.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include "core/base/filewrite.h"
#include "core/base/nametext.h"
#include "core/base/outputguard.h"
#include "core/export/exportplan.h"
#include "core/format/palettefiles.h"
#include "core/library/libraryinputs.h"
#include "core/picture/bmp.h"
#include "core/render/decoder.h"

namespace velmora {

namespace {

namespace fs = std::filesystem;

constexpr std::int32_t kDirections = 5;

std::string ActionLine(const BodyExportRequest& request, const PlannedAction& planned) {
    std::string line = "[" + std::to_string(planned.Action) + "] -> " + std::to_string(planned.Source);
    if (request.Kind == ExportKind::MulPatcher)
        line += " (" + ActionName(TypeWord(request.Type), planned.Action) + ")";
    return line;
}

// A link left in the export folder under a name the export writes could lead into the
// library; the link itself goes, so the file is written in the export folder.
void WriteExportFile(const fs::path& path, const std::string& bytes, const WriteOptions& write) {
    std::error_code ec;
    if (fs::is_symlink(fs::symlink_status(path, ec))) fs::remove(path, ec);
    WriteFileBytes(path, bytes, write);
}

void SaveExportPicture(const Bitmap32& bitmap, const fs::path& path, const WriteOptions& write) {
    std::error_code ec;
    if (fs::is_symlink(fs::symlink_status(path, ec))) fs::remove(path, ec);
    SaveBitmapAsBmp(bitmap, path, write);
}

std::string PictureName(std::int32_t slot, std::int32_t frameInDirection) {
    return std::to_string(slot) + "_" + std::to_string(frameInDirection) + ".bmp";
}

// One export in progress: the request, what it has told the caller so far, and the
// result it builds.
class BodyExporter {
public:
    BodyExporter(const BodyExportRequest& request, const WorkObserver& observer, const FrameWrittenSink& frameWritten)
        : request_(request), observer_(observer), frameWritten_(frameWritten) {}

    BodyExportResult Run() {
        try {
            Export();
        } catch (const Error& e) {
            result_.Outcome = ExportOutcome::Failed;
            result_.Failure = e;
        }
        return std::move(result_);
    }

private:
    void Export() {
        if (!request_.Source || !request_.Index) throw Error(ErrorCode::Internal, "The export has no library to read");
        const std::int32_t bodyId = BodyIdOf(request_.BodyName);
        result_.Folder = request_.OutputRoot / fs::path(request_.BodyName);
        // Nothing the source reads is written, whatever way the export folder leads there.
        OutputGuard guard;
        GuardLibraryInputs(*request_.Source, guard);
        guard.CheckFolder(result_.Folder, "Cannot export into");
        CheckBodyFolderReadable();
        // A folder that cannot be made shows up as the first file that cannot be
        // created, which names the path.
        std::error_code ignored;
        CreateOutputFolders(result_.Folder, ignored);

        ExportPlan plan = PlanBodyExport(request_, bodyId, observer_.Stop);
        result_.Notes = std::move(plan.Notes);
        if (plan.Cancelled) return Cancel();  // the plan's stop is this one
        result_.Progress.ActionsTotal = std::int32_t(plan.Actions.size());
        result_.Progress.FramesTotal = plan.FramesTotal;
        ReportProgress();

        for (PlannedAction& planned : plan.Actions) {
            if (CancelAsked()) return Cancel();
            Log(ActionLine(request_, planned));
            if (planned.Load.Status == LoadStatus::Loaded && !planned.Kept) {
                result_.LastAnimation.reset();  // not held beside the next one
                LoadAgain(planned);
            }
            switch (planned.Load.Status) {
                case LoadStatus::Loaded:
                    if (!ExportAction(planned)) return Cancel();
                    break;
                case LoadStatus::ReadError:
                    throw LoadFailure(planned.Load, planned.SourceName, {});
                case LoadStatus::NoFile:
                    // The scan lists these for the action; an export reads NN.bin alone.
                    for (const std::string& other : planned.OtherFiles)
                        Log(EscapeControlCharacters(other) + ": not exported; an export reads action " +
                            std::to_string(planned.Source) + " from " + ActionFileName(planned.Source) + " only");
                    if (planned.OtherFiles.empty()) Log(EscapeControlCharacters(planned.SourceName) + ": the file is not there any more");
                    break;
                default:
                    Log(EscapeControlCharacters(planned.SourceName) + ": " + planned.Load.Text());
                    break;
            }
            ++result_.Progress.ActionsDone;
            ReportProgress();
        }
        if (request_.Kind == ExportKind::MulPatcher) WriteExportFile(result_.Folder / "liste.txt", index_, request_.Write);
        Log(kExportRuleLine);
        Log("Done.");
        Log(kExportRuleLine);
        result_.Outcome = ExportOutcome::Done;
    }

    // A source the plan did not keep, loaded for its turn; what it is now decides, and a
    // file that changed since the plan keeps the plan's count of frames at most.
    void LoadAgain(PlannedAction& planned) const {
        LoadedAnimation again;
        planned.Load = request_.Source->Load(BodyFolderName(BodyIdOf(request_.BodyName)), ActionFileName(planned.Source), again);
        if (planned.Load.Status != LoadStatus::Loaded) return;
        planned.Animation = std::move(again);
        planned.Kept = true;
        planned.FramesPerDirection = std::min(planned.FramesPerDirection, planned.Animation.FrameCount / kDirections);
    }

    // Writes the action's five directions; false when asked to stop between two frames.
    bool ExportAction(PlannedAction& planned) {
        const LoadedAnimation& anim = planned.Animation;
        const std::int32_t n = planned.FramesPerDirection;
        // LastAnimation becomes this file once its frames are written (or the export stops).
        result_.LastAnimation.reset();
        result_.LastFrameIndex = -1;
        const std::string palette =
            request_.Kind == ExportKind::MulPatcher && n > 0 ? MulPatcherPaletteText(anim.BinPalette) : std::string();
        for (std::int32_t direction = 0; direction < kDirections && n > 0; ++direction) {
            const std::int32_t slot = planned.Action * kDirections + direction;
            for (std::int32_t k = 0; k < n; ++k) {
                if (CancelAsked()) {
                    result_.LastAnimation = std::move(planned.Animation);
                    return false;
                }
                WriteFrame(planned, direction * n + k, slot, k);
            }
            if (request_.Kind == ExportKind::MulPatcher) {
                WriteExportFile(result_.Folder / ("palette_" + std::to_string(slot) + ".txt"), palette, request_.Write);
                ++result_.PalettesWritten;
            }
        }
        result_.LastAnimation = std::move(planned.Animation);
        return true;
    }

    void WriteFrame(const PlannedAction& planned, std::int32_t index, std::int32_t slot, std::int32_t k) {
        try {
            DecodeFrame(planned.Animation, index, request_.Settings, frame_, request_.Limits);
        } catch (const Error& e) {
            throw e.Within(planned.SourceName + ": ");
        }
        const fs::path file = result_.Folder / PictureName(slot, k);
        if (request_.Kind == ExportKind::MulPatcher) AppendIndexLines(slot, k, frame_.Width, index_);
        SaveExportPicture(frame_, file, request_.Write);
        result_.LastFrameIndex = index;
        ++result_.Progress.FramesDone;
        if (frameWritten_) frameWritten_(ExportedFrame{planned.Animation, index, frame_, slot, k, file});
        ReportProgress();
    }

    // A body folder that cannot be listed would export as a body without actions, and
    // the export would say it was done.
    void CheckBodyFolderReadable() const {
        const auto* folder = dynamic_cast<const FolderAnimationSource*>(request_.Source);
        if (!folder) return;
        const fs::path path = folder->Root() / fs::path(request_.BodyName);
        std::error_code ec;
        fs::directory_iterator listing(path, ec);
        if (ec && ec != std::errc::no_such_file_or_directory)
            throw Error(ErrorCode::Read, "Cannot read folder \"" + EscapeControlCharacters(FullPathText(path)) + "\". " + ec.message());
    }

    bool CancelAsked() const { return observer_.StopRequested(); }

    void Cancel() {
        Log(kExportCancelledLine);
        result_.Outcome = ExportOutcome::Cancelled;
        result_.Failure = CancelledError(kExportCancelledLine);
    }

    void Log(const std::string& line) {
        result_.Log.push_back(line);
        observer_.Line(line);
    }

    void ReportProgress() {
        const ExportProgress& p = result_.Progress;
        observer_.Report(p.FramesDone, p.FramesTotal,
                         "actions " + std::to_string(p.ActionsDone) + "/" + std::to_string(p.ActionsTotal));
    }

    const BodyExportRequest& request_;
    const WorkObserver& observer_;
    const FrameWrittenSink& frameWritten_;
    BodyExportResult result_;
    Bitmap32 frame_;     // reused: the frames of an action are mostly of one size
    std::string index_;  // liste.txt, built as the pictures are written
};

}  // namespace

void AppendIndexLines(std::int32_t slot, std::int32_t frameInDirection, std::int32_t frameWidth, std::string& out) {
    out += std::to_string(slot);
    out += ':';
    out += std::to_string(frameInDirection);
    out += "\r\nCenterX:";
    out += std::to_string(frameWidth - frameWidth / 2);
    out += "\r\nCenterY:0\r\n";
}

BodyExportResult ExportBody(const BodyExportRequest& request, const WorkObserver& observer,
                            const FrameWrittenSink& frameWritten) {
    return BodyExporter(request, observer, frameWritten).Run();
}

}  // namespace velmora
