/*
 * Carries an export from the user's choices to a written file and remembers those choices between
 * exports and sessions. Start gets a request from the chooser or the dialog and hands it with the
 * job to Export, which records it and runs the work behind a progress dialog. The outcome comes
 * back through Job::Finished as Written or Failed, and a cancelled export ends without either. The
 * flag chosen_ says whether there is anything to remember; it governs the defaults, the starting
 * folder and what Store saves.
 */
#include "actionexporter.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <algorithm>
#include <memory>

#include "actionexportdialog.h"
#include "job.h"
#include "jobprogress.h"
#include "opendialog.h"
#include "outputfolder.h"

namespace {

// Restore and Store share these keys; changing one makes choices saved under the old key go
// unread. The folder's key also marks that anything was saved at all.
const QString kKindKey = QStringLiteral("export/actionKind");
const QString kZoomKey = QStringLiteral("export/actionZoom");
const QString kSpacingKey = QStringLiteral("export/actionSpacing");
const QString kFolderKey = QStringLiteral("export/actionFolder");

}  // namespace

ActionExporter::ActionExporter(QWidget* window) : QObject(window), window_(window), job_(new Job(this)) {}

bool ActionExporter::Running() const { return job_->Running(); }

// Cancel first, so that Wait lasts only until the work notices the stop, not until the export is
// complete.
void ActionExporter::Stop() {
    if (!job_->Running()) return;
    job_->Cancel();
    job_->Wait();
}

ActionExportRequest ActionExporter::Defaults(std::int32_t direction, std::int32_t framesPerSecond) const {
    ActionExportRequest defaults = last_;
    defaults.Direction = direction;
    defaults.FramesPerSecond = framesPerSecond;
    if (!chosen_) defaults.Output.clear();
    return defaults;
}

void ActionExporter::Start(ActionExportJob job, const ActionExportRequest& defaults, const QString& folder) {
    const QString stem = QString::fromStdString(velmora::OutputNameStem(job.Origin));
    // The remembered folder is used only after an export was chosen or restored, and gives way to
    // the caller's folder when it cannot be written to.
    const QString startFolder = chosen_ ? OutputFolder::WritableOr(lastFolder_, folder) : folder;
    if (chooser_) {
        if (const std::optional<ActionExportRequest> request = chooser_(stem, startFolder, job.Animation.FrameCount))
            Export(std::move(job), *request);
        return;
    }
    auto* dialog = new ActionExportDialog(stem, startFolder, job.Animation.FrameCount, window_);
    dialog->StartFrom(defaults);
    // The job is held in shared storage until the dialog is answered, which can be after this
    // function has returned. It is moved from here, so the stem and frame count had to be read
    // above, and moved out again on the answer, so it serves one answer only.
    auto waiting = std::make_shared<ActionExportJob>(std::move(job));
    OpenDialog(dialog, [](const ActionExportDialog& d) { return d.Request(); },
               [this, waiting](const ActionExportRequest& request) { Export(std::move(*waiting), request); });
}

void ActionExporter::Export(ActionExportJob job, const ActionExportRequest& request) {
    job.Request = request;
    last_ = request;
    chosen_ = true;
    // The folder that holds what was written (for PNG frames the one above their own
    // folder), so that the next export is offered beside it, not nested inside it.
    lastFolder_ = QFileInfo(request.Output).absolutePath();

    auto* progress = new JobProgressDialog(job_, QStringLiteral("dlgActionExportProgress"), QStringLiteral("Export action"),
                                           QStringLiteral("Exporting the action..."), window_);
    // Shared by the work, which fills it, and the Finished handler, which reads it once the work
    // is over.
    auto text = std::make_shared<QString>();
    // Names the folder that holds the result: for PNG frames the output itself, for a single file
    // the folder around it.
    const QString written = QDir::toNativeSeparators(request.Kind == ActionOutputKind::PngFrames ? request.Output : lastFolder_);
    connect(job_, &Job::Finished, progress, [this, text, written](const std::optional<velmora::Error>& error) {
        if (error)
            emit Failed(*error);
        else if (!text->isEmpty())  // empty: cancelled, nothing to say
            emit Written(*text, written);
    }, Qt::SingleShotConnection);
    // Shared so that copying the work function copies a pointer and not the animation's frames.
    auto work = std::make_shared<ActionExportJob>(std::move(job));
    job_->Start([work, text](JobControl& control) -> std::function<void()> {
        velmora::WorkObserver observer;
        observer.Progress = [&control](const velmora::WorkProgress& p) { control.Progress(p.Done, p.Total); };
        observer.Stop = control.StopToken();
        try {
            *text = RunActionExport(*work, observer);
        } catch (const velmora::Error& e) {
            // A cancel must not leave as an exception, or it would be announced as Failed; the
            // empty text tells the handler to stay silent.
            if (e.Code() != velmora::ErrorCode::Cancelled) throw;
            text->clear();
        }
        return {};
    });
}

void ActionExporter::Restore(const QSettings& store) {
    // Without a saved folder nothing is restored and chosen_ stays false, so the first export
    // starts from the caller's folder.
    if (!store.contains(kFolderKey)) return;
    chosen_ = true;
    lastFolder_ = store.value(kFolderKey).toString();
    // Keeps an edited or damaged setting within the four kinds: a stored 7 becomes 3, a stored -1
    // becomes 0.
    last_.Kind = ActionOutputKind(std::clamp(store.value(kKindKey, 0).toInt(), 0, 3));
    // Text that is not a number reads as 0 and so becomes zoom 1. Only the lower end is held here;
    // the dialog's spin boxes hold the upper one.
    last_.Zoom = std::max(1, store.value(kZoomKey, 1).toInt());
    last_.Spacing = std::max(0, store.value(kSpacingKey, 0).toInt());
}

void ActionExporter::Store(QSettings& store) const {
    // Nothing is written before the first choice, so Restore does not take plain defaults for
    // remembered ones. Direction, frame rate and the output's name are not saved.
    if (!chosen_) return;
    store.setValue(kFolderKey, lastFolder_);
    store.setValue(kKindKey, int(last_.Kind));
    store.setValue(kZoomKey, last_.Zoom);
    store.setValue(kSpacingKey, last_.Spacing);
}
