// The folder exports of bodies, run as jobs: the tree's two items export the selected
// body beside the executable with the views following the frames written; File >
// "Export bodies..." exports the selected bodies or all of them into a chosen folder,
// several at a time. A progress row with Cancel stands in for the root row meanwhile.
#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <algorithm>
#include <cstdint>
#include <thread>

#include "actionbuilder.h"
#include "actionexporter.h"
#include "bodiesexportdialog.h"
#include "exportstatus.h"
#include "jobprogress.h"
#include "core/base/integertext.h"
#include "core/base/outputguard.h"
#include "core/library/animationsource.h"
#include "core/library/libraryinputs.h"
#include "frameviews.h"
#include "imageview.h"
#include "librarytree.h"
#include "mainwindow.h"
#include "radiogroup.h"

void MainWindow::BuildExportControls() {
    exportProgress_ = new JobProgressRow(exportJob_, pbExport, btnCancelExport, {rootEdit, btnBrowse, btnDirectory}, this);
    // Last in the tab order, behind every control of the layout.
    QWidget::setTabOrder(rgAType->Item(rgAType->ItemCount() - 1), btnCancelExport);
    connect(exportJob_, &Job::Finished, this, [this](const std::optional<velmora::Error>& error) {
        if (!error) return;
        SetWorkRunning(false);
        ReportError(*error);
    });
}

void MainWindow::mniExportDirectoryClick() {
    RunHandler([this] { StartExport(velmora::ExportKind::MulPatcher); });
}

void MainWindow::mniExportBMPClick() {
    RunHandler([this] { StartExport(velmora::ExportKind::PlainBmp); });
}

void MainWindow::StartExport(velmora::ExportKind kind) {
    QTreeWidgetItem* node = tvTree->SelectedNode();
    if (!node || ExportRunning()) return;
    StopPlayback();  // the export shows its own frames in the views
    velmora::BodyExportRequest request;
    request.BodyName = RawNodeName(node).toStdString();
    request.Kind = kind;
    request.Type = velmora::AnimationType(std::clamp(rgAType->ItemIndex(), 0, 2));
    // The views draw with the last valid normal colour while the field holds none; a
    // whole export is not written with a colour the field does not show.
    (void)velmora::StrToInt(edtColor->text().toStdString());
    request.Settings = ReadRenderSettings();
    request.OutputRoot = PathFromText(exeFolder_.Path() + QStringLiteral("export"));
    exportSettings_ = request.Settings;

    BodyExportHandlers handlers;
    handlers.LogLine = [this](const QString& line) { AppendLog({line}); };
    handlers.FrameShown = [this](const velmora::FrameView& view, std::int32_t index, const QRect& box) {
        views_->ShowExported(view, index, box);
    };
    handlers.CanvasRefused = [this](const velmora::FrameView& view, const QString& refusal, std::function<void()> dismissed) {
        views_->ShowRefusedFrame(view.Frame);
        messages_->ShowMessageThen(refusal, std::move(dismissed));
    };

    tvAnim->clear();
    SetWorkRunning(true);
    exportProgress_->Show(true);
    exportJob_->Start(BodyExportWork(velmora::OpenAnimationSource(PathFromText(rootEdit->text())), document_.Index(),
                                     std::move(request), std::move(handlers),
                                     [this, kind](BodyExportOutcome outcome) { FinishExport(std::move(outcome), kind); }));
}

void MainWindow::btnCancelExportClick() { btnCancelExport->click(); }

void MainWindow::FinishExport(BodyExportOutcome outcome, velmora::ExportKind kind) {
    velmora::BodyExportResult& result = outcome.Result;
    tvAnim->clear();
    exportProgress_->Show(false);
    SetWorkRunning(false);
    // The export leaves its last source loaded and its last frame shown, coherently:
    // frame, canvas, outline and lines of that one frame. A frame node selected next
    // loads its own action again.
    if (result.LastAnimation) {
        const std::int32_t index = outcome.LastView ? result.LastFrameIndex : 0;
        document_.TakeAnimation(std::move(*result.LastAnimation), index);
    } else if (result.Progress.ActionsTotal > 0) {
        document_.ForgetActionKey();
    }
    if (outcome.LastView)
        views_->Show(*outcome.LastView, document_.Animation(), result.LastFrameIndex, exportSettings_);
    const QString folder = QDir::toNativeSeparators(QString::fromStdString(result.Folder.string()));
    ShowStatusLink(BodyExportStatus(result, kind), folder);
    if (result.Outcome == velmora::ExportOutcome::Failed && result.Failure) ReportError(*result.Failure);
    UpdateStatusFields();
}

QStringList MainWindow::SelectedBodies() const { return tvTree->SelectedBodies(); }

void MainWindow::ExportBodies() {
    RunHandler([this] {
        if (!document_.LibraryLoaded() || tvTree->topLevelItemCount() == 0) {
            ShowStatus(QStringLiteral("Load a library first: File > Open library..."));
            return;
        }
        const QStringList selected = SelectedBodies();
        BodiesExportChoice last = lastBodiesExport_;
        if (last.Folder.isEmpty()) last.Folder = exeFolder_.Path() + QStringLiteral("export");
        last.Threads = std::clamp(int(std::thread::hardware_concurrency()), 1, 8);
        std::optional<BodiesExportChoice> choice;
        if (chooseBodiesExport_) {
            choice = chooseBodiesExport_(selected, tvTree->topLevelItemCount(), last);
        } else {
            BodiesExportDialog dialog(selected, tvTree->topLevelItemCount(), last, this);
            if (dialog.exec() == QDialog::Accepted) choice = dialog.Choice();
        }
        if (!choice) return;
        lastBodiesExport_ = *choice;
        const std::filesystem::path root = PathFromText(rootEdit->text());
        const std::filesystem::path output = PathFromText(choice->Folder);
        // Nothing Velmora reads is ever written: not the library, not a folder inside it.
        velmora::OutputGuard guard;
        velmora::GuardLibraryInputs(document_.LibraryRoot(), guard);
        guard.CheckFolder(output, "Cannot export into");

        std::vector<std::string> bodies;
        if (choice->SelectedOnly && !selected.isEmpty()) {
            for (const QString& body : selected) bodies.push_back(body.toStdString());
        } else {
            for (int i = 0; i < tvTree->topLevelItemCount(); ++i) bodies.push_back(RawNodeName(tvTree->topLevelItem(i)).toStdString());
        }
        velmora::BodyExportRequest request;
        request.Kind = choice->Kind;
        request.Type = velmora::AnimationType(std::clamp(rgAType->ItemIndex(), 0, 2));
        (void)velmora::StrToInt(edtColor->text().toStdString());
        request.Settings = ReadRenderSettings();
        request.OutputRoot = output;
        StopPlayback();
        SetWorkRunning(true);
        exportProgress_->Show(true);
        const QString folder = QDir::toNativeSeparators(choice->Folder);
        exportJob_->Start(BodiesExportWork(
            velmora::OpenAnimationSource(root), document_.Index(), std::move(request), std::move(bodies),
            std::size_t(std::max(1, choice->Threads)), [this](const QString& line) { AppendLog({line}); },
            [this, folder](BodiesExportOutcome outcome) { FinishBodiesExport(std::move(outcome), folder); }));
    });
}

void MainWindow::FinishBodiesExport(BodiesExportOutcome outcome, const QString& folder) {
    exportProgress_->Show(false);
    SetWorkRunning(false);
    ShowStatusLink(BodiesExportStatus(outcome, lastBodiesExport_.Kind), folder);
    for (const std::string& error : outcome.Errors) AppendLog({QString::fromUtf8(error)});
    UpdateStatusFields();
}

void MainWindow::StopExport() {
    for (Job* job : {exportJob_, scanJob_}) {
        if (!job || !job->Running()) continue;
        job->Cancel();
        job->Wait();
    }
    if (actionExporter_) actionExporter_->Stop();
    if (actionBuilder_) actionBuilder_->Stop();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // The export stops between two frames first; no file is left half written.
    StopExport();
    StopPlayback();
    StoreSettings();
    QMainWindow::closeEvent(event);
}
