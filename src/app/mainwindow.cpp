#include "mainwindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTextDocument>
#include <QToolBar>
#include <exception>

#include "core/export/actionframes.h"
#include "core/render/decoder.h"
#include "actionbuilder.h"
#include "actionexporter.h"
#include "filmstrip.h"
#include "imageview.h"
#include "librarytree.h"
#include "picturesaver.h"
#include "platformlook.h"
#include "radiogroup.h"
#include "shownnames.h"
#include "statusfields.h"

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent),
      messages_(std::make_unique<MessageBoxSink>(this)),
      choosers_(std::make_unique<DialogChoosers>(this)) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Velmora " VELMORA_VERSION));  // the project's version, set in CMake
    setFont(WindowFont());
    setAcceptDrops(true);
    libraryLoader_ = new LibraryLoader(document_, this);
    playback_ = new Playback(document_, this);
    bodyExporter_ = new BodyExporter(document_, this);
    actionExporter_ = new ActionExporter(this);
    actionBuilder_ = new ActionBuilder(this);
    BuildControls();
    BuildMenus();
    BuildMenuBar();
    BuildToolBar();
    BuildStatusBar();
    BuildPanels();
    SetTabOrder();
    ConnectHandlers();
    ConnectPlayback();
    ConnectFrameViews();
    ConnectLibraryLoader();
    BuildExportControls();
    ConnectActionExporter();
    ConnectActionBuilder();
    QSize start = kStartSize;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        start = start.boundedTo(available.size());
        resize(start);
        setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, start, available));
    } else {
        resize(start);
    }
    FormCreate();
}

MainWindow::~MainWindow() {
    // The frame list's model empties as the widgets go, after this object is no window
    // any more: what follows it must not hear that.
    if (tvAnim) tvAnim->model()->disconnect(this);
    statusFields_->Unfollow();
    StopPlayback();
    StopExport();
}

void MainWindow::SetMessageSink(std::unique_ptr<MessageSink> sink) {
    messages_ = sink ? std::move(sink) : std::make_unique<MessageBoxSink>(this);
}

void MainWindow::SetChoosers(std::unique_ptr<Choosers> choosers) {
    choosers_ = choosers ? std::move(choosers) : std::make_unique<DialogChoosers>(this);
}

void MainWindow::SetFrameClock(std::unique_ptr<FrameClock> clock) {
    playback_->SetClock(std::move(clock));
}

void MainWindow::FormCreate() {
    rgBlend->SetItemIndex(int(velmora::BlendMode::Normal));
}

bool MainWindow::ScanRunning() const { return libraryLoader_->Running(); }

bool MainWindow::ExportRunning() const { return bodyExporter_->Running(); }

bool MainWindow::ActionExportRunning() const { return actionExporter_->Running(); }

bool MainWindow::ActionBuildRunning() const { return actionBuilder_->Running(); }

bool MainWindow::Busy() const {
    return ScanRunning() || ExportRunning() || ActionExportRunning() || ActionBuildRunning() || (filmstrip && filmstrip->Busy());
}

void MainWindow::RunHandler(const std::function<void()>& body) {
    // While a scan or an export works on the library, the controls that would start
    // other work are disabled; a call that comes anyway (a shortcut, a test) is refused.
    if (ScanRunning() || ExportRunning()) return;
    try {
        body();
    } catch (...) {
        StopPlayback();  // a failure must not come back on every tick
        ReportError(CaughtError());
    }
}

void MainWindow::ReportError(const velmora::Error& error, ErrorAlsoShown also) {
    const QString text = QString::fromUtf8(error.what());
    if (also.Log) AppendLog({text});
    if (also.Status) ShowStatus(text);
    try {
        messages_->ShowError(ShownMessage(text));
    } catch (...) {
        // A sink that fails has nowhere left to report to; the program goes on.
    }
}

void MainWindow::AppendLog(const QStringList& lines) {
    // One line each, whatever names they hold: a line end in a name cannot forge a line.
    QStringList shown;
    shown.reserve(lines.size());
    for (const QString& line : lines) shown.append(ShownText(line));
    if (!shown.isEmpty()) mMemo->appendPlainText(shown.join(QLatin1Char('\n')));
}

// Disables what could change the document or start other work while a scan or an
// export runs; the log, the views and Cancel stay live.
void MainWindow::SetWorkRunning(bool running) {
    if (running) {
        statusFields_->HoldItems(true);
        if (!disabledWidgets_.empty() || !disabledActions_.empty()) return;
        const QList<QWidget*> inputs = {tvTree, tvAnim, edtFilter, rgAType, rgBlend, edtColor, btnDark,
                                        rootEdit, btnBrowse, btnDirectory, filmstrip};
        for (QWidget* widget : inputs)
            if (widget && widget->isEnabled()) {
                widget->setEnabled(false);
                disabledWidgets_.emplace_back(widget);
            }
        for (QAction* action : findChildren<QAction*>())
            if (action->isEnabled() && action != actQuit && !action->menu()) {
                action->setEnabled(false);
                disabledActions_.emplace_back(action);
            }
        return;
    }
    for (const QPointer<QWidget>& widget : disabledWidgets_)
        if (widget) widget->setEnabled(true);
    for (const QPointer<QAction>& action : disabledActions_)
        if (action) action->setEnabled(true);
    disabledWidgets_.clear();
    disabledActions_.clear();
    statusFields_->HoldItems(false);
}

QString MainWindow::StatusText() const {
    const QString message = statusBar()->currentMessage();
    if (!message.isEmpty() || lblStatusMessage->text().isEmpty()) return message;
    QTextDocument document;
    document.setHtml(lblStatusMessage->text());
    return document.toPlainText();
}

// "Export action as...": the window's side. The tree names the action and the window
// gives its render settings and the tool bar's direction and frame rate; the
// ActionExporter asks, remembers and writes.
void MainWindow::SetActionExportChooser(ActionExportChooser chooser) { actionExporter_->SetChooser(std::move(chooser)); }

ActionExportRequest MainWindow::ActionExportDefaults() const {
    return actionExporter_->Defaults(playback_->Direction(), playback_->FramesPerSecond());
}

void MainWindow::mniExportActionClick() {
    RunHandler([this] {
        if (ActionExportRunning()) {
            messages_->ShowMessage(QStringLiteral("An action export is still running; wait for it to finish."));
            return;
        }
        QTreeWidgetItem* node = tvTree->SelectedNode();
        if (node && NodeLevel(node) == 2) node = node->parent();
        if (!node || NodeLevel(node) != 1) return;
        if (ActionKey(node) != document_.ActionKey() && LoadActionFile(node, false) != velmora::LoadStatus::Loaded) return;

        ActionExportJob job;
        job.Animation = document_.Animation();
        job.Settings = ReadRenderSettings();
        job.LibraryRoot = LibrarySource().Root();
        const QTreeWidgetItem* body = node->parent();
        job.Origin = velmora::ActionOriginOfPath(LibrarySource().Describe(
            body ? RawNodeName(body).toStdString() : std::string(), RawNodeName(node).toStdString()));
        actionExporter_->Start(std::move(job), ActionExportDefaults(), exeFolder_.Path() + QStringLiteral("export"));
    });
}

void MainWindow::ConnectActionExporter() {
    connect(actionExporter_, &ActionExporter::Written, this, [this](const QString& text) { messages_->ShowMessage(ShownMessage(text)); });
    connect(actionExporter_, &ActionExporter::Failed, this, [this](const velmora::Error& error) { ReportError(error); });
}

// "Build action from frames...": the window's side. The ActionBuilder asks and builds;
// the built file opens as a dropped one does, so that it shows in every blend mode and
// plays at once.
void MainWindow::SetActionBuildChooser(ActionBuildChooser chooser) { actionBuilder_->SetChooser(std::move(chooser)); }

void MainWindow::BuildActionFromFrames() {
    RunHandler([this] {
        if (ActionBuildRunning()) {
            messages_->ShowMessage(QStringLiteral("A build is still running; wait for it to finish."));
            return;
        }
        actionBuilder_->Start(exeFolder_.Path() + QStringLiteral("build"),
                              document_.LibraryLoaded() ? document_.LibraryRoot() : std::filesystem::path());
    });
}

void MainWindow::ConnectActionBuilder() {
    connect(actionBuilder_, &ActionBuilder::Built, this, &MainWindow::FinishActionBuild);
    connect(actionBuilder_, &ActionBuilder::Cancelled, this,
            [this] { ShowStatus(QStringLiteral("Build cancelled: nothing was written.")); });
    connect(actionBuilder_, &ActionBuilder::Failed, this, [this](const velmora::Error& error) {
        ShowStatus(QStringLiteral("The build failed: nothing was written."));
        ReportError(error);
    });
}

void MainWindow::FinishActionBuild(const ActionBuildResult& result) {
    AppendLog(result.Warnings);
    // An action of a library opens there, with its frames in the tree; a file anywhere
    // else is shown alone.
    const QString summary = result.Summary;
    OpenPath(result.Output, [this, summary] { ShowStatus(summary); });
}

void MainWindow::ShowFileAlone(const QString& file) {
    StopPlayback();
    tvAnim->clear();
    try {
        const std::filesystem::path path = PathFromText(file);
        velmora::LoadedAnimation animation;
        const velmora::LoadResult result = velmora::LoadBinFile(path, animation);
        if (result.Status == velmora::LoadStatus::Loaded) document_.TakeAnimation(std::move(animation), 0);
        const velmora::LoadStatus status = TakeLoadResult(result, false, true);
        if (status == velmora::LoadStatus::Loaded) {
            document_.ForgetActionKey();
            ShowFrame(0);
            return;
        }
        // Nothing of the animation shown before passes for this file.
        const QString shown = QDir::toNativeSeparators(file);
        const QString reason = status == velmora::LoadStatus::NoFile ? QStringLiteral("the file does not exist")
                                                                     : QString::fromUtf8(result.Text());
        document_.ClearShown();
        ClearViews(QStringLiteral("%1 could not be shown: %2").arg(shown, reason));
        ShowStatus(QStringLiteral("%1: %2").arg(shown, reason));
    } catch (...) {
        ReportError(CaughtError());
    }
}

// The window's side of saving pictures and the palette: the slots read the views and
// the tree and call picturesaver, which writes; the status bar says what was saved.
void MainWindow::mniSaveBMPClick() {
    RunHandler([this] {
        const picturesaver::Saved saved = picturesaver::SaveBmpAndPng(frameView->Bitmap(), exeFolder_.Path(), LibrarySource());
        ConfirmSaved(saved.Files);
        if (!saved.PngFailed.isEmpty())
            ShowStatus(statusBar()->currentMessage() + QStringLiteral("; %1 could not be written").arg(saved.PngFailed));
    });
}

void MainWindow::SaveFrameAs() {
    RunHandler([this] {
        const QString framePng = QStringLiteral("Frame as PNG (*.png)");
        const QString frameBmp = QStringLiteral("Frame as BMP (*.bmp)");
        const QString canvasPng = QStringLiteral("Canvas as PNG (*.png)");
        const QString canvasBmp = QStringLiteral("Canvas as BMP (*.bmp)");
        if (frameView->Bitmap().Empty()) {
            ShowStatus(QStringLiteral("No frame is shown: select a frame first."));
            return;
        }
        QString filter = framePng;
        const QString file = choosers_->ChooseSaveFile(QStringLiteral("Save frame as"), QDir::current().filePath(QStringLiteral("frame.png")),
                                                       {framePng, frameBmp, canvasPng, canvasBmp}, filter);
        if (file.isEmpty()) return;
        const bool canvas = filter == canvasPng || filter == canvasBmp;
        const bool bmp = filter == frameBmp || filter == canvasBmp;
        ConfirmSaved({picturesaver::SaveAs(canvas ? canvasView->Bitmap() : frameView->Bitmap(), file, bmp, LibrarySource())});
    });
}

void MainWindow::mniSaveimageClick() {
    RunHandler([this] {
        QTreeWidgetItem* node = tvTree->SelectedNode();
        QTreeWidgetItem* body = node && node->parent() ? node->parent()->parent() : nullptr;
        if (!body) return;
        const QString saved = picturesaver::SaveBodyCanvas(canvasView->Bitmap(), exeFolder_.Path(), RawNodeName(body), LibrarySource());
        body->setExpanded(false);
        ConfirmSaved({saved});
    });
}

void MainWindow::mniExportUOFiddlerpaletteClick() {
    RunHandler([this] {
        ConfirmSaved({picturesaver::SavePalette(document_.Animation().BinPalette, exeFolder_.Path(), LibrarySource())});
    });
}

void MainWindow::ConfirmSaved(const QStringList& paths) {
    if (!paths.isEmpty()) ShowStatus(picturesaver::SavedText(paths));
}
