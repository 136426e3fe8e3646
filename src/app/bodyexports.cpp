// The folder exports of bodies, run as jobs: the tree's two items export the selected
// body beside the executable with the views following the frames written; File >
// "Export bodies..." exports the selected bodies or all of them into a chosen folder,
// several at a time. A progress row with Cancel stands in for the root row meanwhile.
#include <QAction>
#include <QCloseEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <algorithm>
#include <cstdint>

#include "actionbuilder.h"
#include "actionexporter.h"
#include "bodyexporter.h"
#include "jobprogress.h"
#include "core/base/integertext.h"
#include "frameviews.h"
#include "imageview.h"
#include "librarytree.h"
#include "mainwindow.h"
#include "radiogroup.h"

void MainWindow::BuildExportControls() {
    exportProgress_ = new JobProgressRow(bodyExporter_->ExportJob(), pbExport, btnCancelExport, {rootEdit, btnBrowse, btnDirectory}, this);
    // Last in the tab order, behind every control of the layout.
    QWidget::setTabOrder(rgAType->Item(rgAType->ItemCount() - 1), btnCancelExport);
    connect(bodyExporter_, &BodyExporter::Started, this, [this] {
        StopPlayback();  // the export shows its own frames in the views
        SetWorkRunning(true);
        exportProgress_->Show(true);
    });
    connect(bodyExporter_, &BodyExporter::LogLine, this, [this](const QString& line) { AppendLog({line}); });
    connect(bodyExporter_, &BodyExporter::Finished, this, &MainWindow::ShowExportEnded);
    connect(bodyExporter_, &BodyExporter::Failed, this, [this](const velmora::Error& error) {
        SetWorkRunning(false);
        ReportError(error);
    });
}

BodyExporter::Input MainWindow::ReadExportInput() const {
    // The views draw with the last valid normal colour while the field holds none; a
    // whole export is not written with a colour the field does not show.
    (void)velmora::StrToInt(edtColor->text().toStdString());
    return {.Root = document_.LibraryRoot(),
            .Type = velmora::AnimationType(std::clamp(rgAType->ItemIndex(), 0, 2)),
            .Settings = ReadRenderSettings(),
            .ExeFolder = exeFolder_.Path()};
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
    if (!document_.LibraryLoaded()) {
        ShowStatus(QStringLiteral("Load a library first: File > Open library..."));
        return;
    }
    StopPlayback();
    const BodyExporter::Input input = ReadExportInput();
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
    bodyExporter_->ExportBody(input, RawNodeName(node).toStdString(), kind, std::move(handlers));
}

void MainWindow::btnCancelExportClick() { btnCancelExport->click(); }

void MainWindow::ShowExportEnded(const BodyExporter::Ended& ended) {
    if (ended.OneBody) tvAnim->clear();
    exportProgress_->Show(false);
    SetWorkRunning(false);
    if (ended.LastView) views_->Show(*ended.LastView, document_.Animation(), ended.LastIndex, ended.Settings);
    ShowStatusLink(ended.Status, ended.Folder);
    if (ended.Failure) ReportError(*ended.Failure);
    for (const velmora::Error& error : ended.BodyErrors) AppendLog({QString::fromUtf8(error.what())});
}

QStringList MainWindow::SelectedBodies() const { return tvTree->SelectedBodies(); }

void MainWindow::SetBodiesExportChooser(BodiesExportChooser chooser) { bodyExporter_->SetChooser(std::move(chooser)); }

void MainWindow::ExportBodies() {
    RunHandler([this] {
        if (!document_.LibraryLoaded() || tvTree->topLevelItemCount() == 0) {
            ShowStatus(QStringLiteral("Load a library first: File > Open library..."));
            return;
        }
        const QStringList selected = SelectedBodies();
        const std::optional<BodiesExportChoice> choice =
            bodyExporter_->Choose(exeFolder_.Path(), selected, tvTree->topLevelItemCount());
        if (!choice) return;
        std::vector<std::string> bodies;
        for (int i = 0; i < tvTree->topLevelItemCount(); ++i) bodies.push_back(RawNodeName(tvTree->topLevelItem(i)).toStdString());
        bodyExporter_->ExportBodies(ReadExportInput(), *choice, selected, bodies);
    });
}

void MainWindow::StopExport() {
    if (bodyExporter_) bodyExporter_->Stop();
    if (libraryLoader_) libraryLoader_->Stop();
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
