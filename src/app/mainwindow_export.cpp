// The two folder exports of a body, run on a worker thread: a progress row with Cancel
// while they run, the views following the frames written, the log as each action starts.
#include <QAction>
#include <QCloseEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <algorithm>
#include <cstdint>

#include "core/base/integertext.h"
#include "core/library/animationsource.h"
#include "exportpanel.h"
#include "imageview.h"
#include "librarytree.h"
#include "mainwindow.h"
#include "radiogroup.h"

namespace {

QStringList LinesOf(const std::vector<std::string>& lines) {
    QStringList result;
    for (const std::string& line : lines) result.append(QString::fromUtf8(line));
    return result;
}

}  // namespace

ExportPanel::~ExportPanel() = default;

void MainWindow::BuildExportControls() {
    exportPanel_ = std::make_unique<ExportPanel>();
    // The progress row takes the place of the root row, which cannot be used meanwhile.
    exportPanel_->Progress = new QProgressBar(client_);
    exportPanel_->Progress->setObjectName(QStringLiteral("pbExport"));
    exportPanel_->Progress->setFormat(QStringLiteral("%v / %m frames"));
    exportPanel_->Progress->setAlignment(Qt::AlignCenter);
    exportPanel_->Progress->hide();
    anchors_.Add(exportPanel_->Progress, {8, 539, 281, 21}, akLeft | akBottom);
    exportPanel_->Cancel = new QPushButton(QStringLiteral("Cancel"), client_);
    exportPanel_->Cancel->setObjectName(QStringLiteral("btnCancelExport"));
    exportPanel_->Cancel->hide();
    anchors_.Add(exportPanel_->Cancel, {295, 537, 75, 25}, akLeft | akBottom);
    connect(exportPanel_->Cancel, &QPushButton::clicked, this, &MainWindow::btnCancelExportClick);
    // Last in the tab order, behind every control of the layout.
    QWidget::setTabOrder(rgAType->Item(rgAType->ItemCount() - 1), exportPanel_->Cancel);
    exportPanel_->Refresh = new QTimer(this);
    exportPanel_->Refresh->setInterval(16);
    connect(exportPanel_->Refresh, &QTimer::timeout, this, &MainWindow::FollowExport);
}

bool MainWindow::ExportRunning() const { return exportPanel_ && exportPanel_->Job; }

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
    exportPanel_->Settings = request.Settings;

    ExportJob::Handlers handlers;
    handlers.LogLine = [this](const QString& line) { mMemo->appendPlainText(line); };
    handlers.CanvasRefused = [this](const ExportFrameShot& shot, const QString& refusal) {
        FollowExport();  // the progress row is up to date while the message waits
        frameView->SetBitmap(shot.Frame);
        messages_->ShowMessage(refusal);
    };
    handlers.Finished = [this](velmora::BodyExportResult result) { FinishExport(std::move(result)); };

    tvAnim->clear();
    SetExportRunning(true);
    exportPanel_->Job = std::make_unique<ExportJob>(this, velmora::OpenAnimationSource(PathFromText(rootEdit->text())),
                                                    animIndex_, std::move(request), std::move(handlers));
    exportPanel_->Refresh->start();
}

void MainWindow::SetExportRunning(bool running) {
    ExportPanel& panel = *exportPanel_;
    if (running) {
        // Everything that could change the export's inputs or start other work waits
        // for its end; the log and the views stay live.
        const QList<QWidget*> inputs = {tvTree, tvAnim, rgAType, rgBlend, edtColor, btnDark,
                                        rootEdit, btnBrowse, btnDirectory};
        for (QWidget* widget : inputs)
            if (widget->isEnabled()) {
                widget->setEnabled(false);
                panel.DisabledWidgets.emplace_back(widget);
            }
        for (QMenuBar* bar : findChildren<QMenuBar*>())
            if (bar->isEnabled()) {
                bar->setEnabled(false);
                panel.DisabledWidgets.emplace_back(bar);
            }
        for (QAction* action : findChildren<QAction*>())
            if (action->isEnabled()) {
                action->setEnabled(false);
                panel.DisabledActions.emplace_back(action);
            }
        for (QWidget* widget : {static_cast<QWidget*>(rootEdit), static_cast<QWidget*>(btnBrowse),
                                static_cast<QWidget*>(btnDirectory)})
            if (widget->isVisible() || !isVisible()) {
                widget->hide();
                panel.HiddenWidgets.emplace_back(widget);
            }
        panel.Progress->setRange(0, 0);
        panel.Progress->setValue(0);
        panel.Progress->show();
        panel.Cancel->setEnabled(true);
        panel.Cancel->show();
        // The disabled controls lose the focus; Cancel takes it, so Space or Enter stops.
        panel.Cancel->setFocus();
        return;
    }
    panel.Refresh->stop();
    panel.Progress->hide();
    panel.Cancel->hide();
    for (const QPointer<QWidget>& widget : panel.HiddenWidgets)
        if (widget) widget->show();
    for (const QPointer<QWidget>& widget : panel.DisabledWidgets)
        if (widget) widget->setEnabled(true);
    for (const QPointer<QAction>& action : panel.DisabledActions)
        if (action) action->setEnabled(true);
    panel.HiddenWidgets.clear();
    panel.DisabledWidgets.clear();
    panel.DisabledActions.clear();
}

void MainWindow::FollowExport() {
    if (!ExportRunning()) return;
    const velmora::ExportProgress progress = exportPanel_->Job->Progress();
    if (progress.FramesTotal > 0 || progress.ActionsDone > 0) {
        exportPanel_->Progress->setRange(0, int(std::min<std::int64_t>(progress.FramesTotal, INT32_MAX)));
        exportPanel_->Progress->setValue(int(std::min<std::int64_t>(progress.FramesDone, INT32_MAX)));
    }
    if (std::optional<ExportFrameShot> shot = exportPanel_->Job->TakeFrame()) ShowExportFrame(std::move(*shot));
}

void MainWindow::ShowExportFrame(ExportFrameShot shot) {
    frameView->SetBitmap(std::move(shot.Frame));
    if (!shot.CanvasFits) return;
    canvasView->SetBitmap(std::move(shot.Canvas));
    mFrame->setPlainText(LinesOf(shot.InfoLines).join(QLatin1Char('\n')));
}

void MainWindow::btnCancelExportClick() {
    if (!ExportRunning()) return;
    exportPanel_->Cancel->setEnabled(false);
    exportPanel_->Job->Cancel();
}

void MainWindow::FinishExport(velmora::BodyExportResult result) {
    if (!ExportRunning()) return;
    exportPanel_->Job->Wait();
    exportPanel_->Job.reset();
    // The export leaves its last source loaded, its last frame shown and the frame list
    // empty; a frame node selected next loads its own action again.
    if (result.Progress.ActionsTotal > 0) currentAnimKey_.clear();
    if (result.LastAnimation) animation_ = std::move(*result.LastAnimation);
    try {
        if (result.LastFrameIndex >= 0 && std::size_t(result.LastFrameIndex) < animation_.DrawFrames.size()) {
            velmora::FrameView view = velmora::RenderFrameView(animation_, result.LastFrameIndex, exportPanel_->Settings);
            currentFrameIndex_ = result.LastFrameIndex;
            ExportFrameShot shot{std::move(view.Frame), view.CanvasFits, std::move(view.Canvas),
                                 std::move(view.InfoLines), result.LastFrameIndex};
            ShowExportFrame(std::move(shot));
        }
    } catch (const std::exception& error) {
        ReportError(QString::fromUtf8(error.what()));
    }
    tvAnim->clear();
    SetExportRunning(false);
    if (result.Outcome == velmora::ExportOutcome::Failed) ReportError(QString::fromUtf8(result.ErrorText));
}

void MainWindow::StopExport() {
    if (!ExportRunning()) return;
    exportPanel_->Job->Cancel();
    exportPanel_->Job->Wait();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // The export stops between two frames first; no file is left half written.
    StopExport();
    StopPlayback();
    StoreSettings();
    QMainWindow::closeEvent(event);
}
