/*
 * Runs one-body and many-body exports on a single job and reports their course through signals. An
 * export takes the window's input, emits Started and hands the job work with its own library
 * source; when the work ends, FinishBody or FinishBodies turns the outcome into an Ended for
 * Finished. An error the job ends on goes out as Failed instead. The choice for many bodies is
 * asked for separately, and last_ carries it from one question to the next and into the settings.
 */
#include "bodyexporter.h"

#include <QDialog>
#include <QDir>
#include <QSettings>
#include <QWidget>
#include <algorithm>
#include <thread>
#include <utility>

#include "bodiesexportdialog.h"
#include "core/base/outputguard.h"
#include "core/library/animationsource.h"
#include "core/library/libraryinputs.h"
#include "document.h"
#include "opendialog.h"
#include "exportstatus.h"
#include "job.h"
#include "pathtext.h"
#include "outputfolder.h"

namespace {

const QString kBodiesFolderKey = QStringLiteral("export/bodiesFolder");
const QString kBodiesKindKey = QStringLiteral("export/bodiesKind");

}  // namespace

BodyExporter::BodyExporter(Document& document, QWidget* dialogParent)
    : QObject(dialogParent), document_(document), dialogParent_(dialogParent), job_(new Job(this)) {
    // A job that ends without an error is passed over here, since the work's own end function
    // emits Finished.
    connect(job_, &Job::Finished, this, [this](const std::optional<velmora::Error>& error) {
        if (error) emit Failed(*error);
    });
}

void BodyExporter::Restore(const QSettings& store) {
    last_.Folder = store.value(kBodiesFolderKey).toString();
    // Text other than "bmp", a missing value included, gives MulPatcher.
    last_.Kind = store.value(kBodiesKindKey).toString() == QLatin1String("bmp") ? velmora::ExportKind::PlainBmp
                                                                               : velmora::ExportKind::MulPatcher;
}

void BodyExporter::Store(QSettings& store) const {
    // Without a folder the kind is not stored either, and values already in the store stay.
    if (last_.Folder.isEmpty()) return;
    store.setValue(kBodiesFolderKey, last_.Folder);
    store.setValue(kBodiesKindKey, last_.Kind == velmora::ExportKind::PlainBmp ? QStringLiteral("bmp") : QStringLiteral("mulpatcher"));
}

bool BodyExporter::Running() const { return job_->Running(); }

void BodyExporter::Stop() {
    if (!job_->Running()) return;
    // Cancelling comes first; otherwise the wait would last until the whole export was done.
    job_->Cancel();
    job_->Wait();
}

void BodyExporter::ExportBody(const Input& input, const std::string& body, velmora::ExportKind kind,
                              BodyExportHandlers handlers) {
    velmora::BodyExportRequest request;
    request.BodyName = body;
    request.Kind = kind;
    request.Type = input.Type;
    request.Settings = input.Settings;
    // Outputs ends in a separator, so plain joining is enough: "out/" gives "out/export".
    request.OutputRoot = PathFromText(input.Outputs + QStringLiteral("export"));
    emit Started();
    job_->Start(BodyExportWork(velmora::OpenAnimationSource(input.Root), document_.Index(), std::move(request),
                               std::move(handlers), [this, kind, settings = input.Settings](BodyExportOutcome outcome) {
                                   FinishBody(std::move(outcome), kind, settings);
                               }));
}

void BodyExporter::FinishBody(BodyExportOutcome outcome, velmora::ExportKind kind, const velmora::RenderSettings& settings) {
    velmora::BodyExportResult& result = outcome.Result;
    Ended ended;
    ended.OneBody = true;
    ended.Settings = settings;
    // The export leaves its last source loaded and its last frame shown, coherently:
    // frame, canvas, outline and lines of that one frame. A frame node selected next
    // loads its own action again.
    if (result.LastAnimation) {
        // Without a last view there is no frame to match, so the animation is taken at its first
        // frame.
        const std::int32_t index = outcome.LastView ? result.LastFrameIndex : 0;
        document_.TakeAnimation(std::move(*result.LastAnimation), index);
    } else if (result.Progress.ActionsTotal > 0) {
        // Actions were counted but no animation was left behind, so the document's key no longer
        // vouches for what it holds.
        document_.ForgetActionKey();
    }
    if (outcome.LastView) {
        ended.LastView = std::move(outcome.LastView);
        // LastIndex stays -1 unless a view goes with it.
        ended.LastIndex = result.LastFrameIndex;
    }
    ended.Folder = QDir::toNativeSeparators(QString::fromStdString(result.Folder.string()));
    ended.Status = BodyExportStatus(result, kind);
    if (result.Outcome == velmora::ExportOutcome::Failed && result.Failure) ended.Failure = *result.Failure;
    emit Finished(ended);
}

void BodyExporter::Choose(const QString& outputFolder, const QStringList& selected, int bodyCount,
                          std::function<void(const BodiesExportChoice&)> chosen) {
    // Working on a copy keeps the remembered choice untouched when the user cancels.
    BodiesExportChoice last = last_;
    // The folder chosen last while it can still be written, else the output folder's.
    last.Folder = OutputFolder::WritableOr(last.Folder, outputFolder + QStringLiteral("export"));
    // The thread count is worked out anew each time instead of being remembered: 16 hardware
    // threads offer 8, and an unknown count, reported as 0, offers 1.
    last.Threads = std::clamp(int(std::thread::hardware_concurrency()), 1, 8);
    // The choice is stored before it is handed on, so it is remembered even if the export then
    // refuses the folder.
    const auto remember = [this, chosen = std::move(chosen)](const BodiesExportChoice& choice) {
        last_ = choice;
        chosen(choice);
    };
    if (chooser_) {
        if (const std::optional<BodiesExportChoice> choice = chooser_(selected, bodyCount, last)) remember(*choice);
        return;
    }
    OpenDialog(new BodiesExportDialog(selected, bodyCount, last, dialogParent_),
               [](const BodiesExportDialog& dialog) { return dialog.Choice(); }, remember);
}

void BodyExporter::ExportBodies(const Input& input, const BodiesExportChoice& choice, const QStringList& selected,
                                const std::vector<std::string>& allBodies) {
    // Nothing Velmora reads is ever written: not the library, not a folder inside it.
    velmora::OutputGuard guard;
    velmora::GuardLibraryInputs(document_.LibraryRoot(), guard);
    guard.CheckFolder(PathFromText(choice.Folder), "Cannot export into");
    std::vector<std::string> bodies;
    // Asking for the selected bodies with nothing selected exports all of them.
    if (choice.SelectedOnly && !selected.isEmpty()) {
        for (const QString& body : selected) bodies.push_back(body.toStdString());
    } else {
        bodies = allBodies;
    }
    velmora::BodyExportRequest request;
    request.Kind = choice.Kind;
    request.Type = input.Type;
    request.Settings = input.Settings;
    request.OutputRoot = PathFromText(choice.Folder);
    emit Started();
    // The folder is kept apart for the end, because the request is moved into the work.
    const QString folder = QDir::toNativeSeparators(choice.Folder);
    const velmora::ExportKind kind = choice.Kind;
    job_->Start(BodiesExportWork(
        velmora::OpenAnimationSource(input.Root), document_.Index(), std::move(request), std::move(bodies),
        std::size_t(std::max(1, choice.Threads)), [this](const QString& line) { emit LogLine(line); },
        [this, folder, kind](BodiesExportOutcome outcome) { FinishBodies(std::move(outcome), folder, kind); }));
}

void BodyExporter::FinishBodies(BodiesExportOutcome outcome, const QString& folder, velmora::ExportKind kind) {
    Ended ended;
    // The status is made from the whole outcome, so it has to come before the errors are moved out
    // of it.
    ended.Status = BodiesExportStatus(outcome, kind);
    ended.Folder = folder;
    ended.BodyErrors = std::move(outcome.Errors);
    emit Finished(ended);
}
