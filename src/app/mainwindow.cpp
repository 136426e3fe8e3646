#include "mainwindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSettings>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTextBlock>
#include <QTextDocument>
#include <QToolBar>
#include <QTreeWidget>
#include <QUrl>
#include <algorithm>
#include <cstdint>
#include <exception>
#include <functional>
#include <system_error>

#include "core/base/actionlocation.h"
#include "core/base/integertext.h"
#include "core/export/actionframes.h"
#include "core/library/animationsource.h"
#include "core/library/directions.h"
#include "core/render/decoder.h"
#include "core/render/frameview.h"
#include "actionbuilder.h"
#include "actionexporter.h"
#include "bodyexporter.h"
#include "directionsview.h"
#include "filmstrip.h"
#include "frameviews.h"
#include "imageview.h"
#include "jobprogress.h"
#include "librarytree.h"
#include "palettepanel.h"
#include "picturesaver.h"
#include "platformlook.h"
#include "playback.h"
#include "radiogroup.h"
#include "shownnames.h"
#include "statusfields.h"
#include "viewoptions.h"

namespace {

// A link to a folder counts as a folder.
bool IsFolder(const std::filesystem::path& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::is_directory(path, ec);
}

const QString kFolderKey = QStringLiteral("library/folder");
const QString kGeometryKey = QStringLiteral("window/geometry");
const QString kBlendKey = QStringLiteral("render/blendMode");
const QString kColourKey = QStringLiteral("render/normalColor");
const QString kTypeKey = QStringLiteral("render/animationType");
const QString kFpsKey = QStringLiteral("playback/framesPerSecond");
const QString kDirectionKey = QStringLiteral("playback/direction");
const QString kSplitMainKey = QStringLiteral("window/splitMain");
const QString kSplitInfoKey = QStringLiteral("window/splitInfo");
const QString kSplitViewsKey = QStringLiteral("window/splitViews");

QString DefaultLibraryFolder() {
#ifdef _WIN32
    return QStringLiteral("C:\\Ultima Online Enhanced\\build\\animationframe");
#else
    return QDir::toNativeSeparators(QDir::homePath());
#endif
}

// A folder whose name the scan takes for a body's number.
bool InBodyFolder(const QFileInfo& file) {
    return velmora::BodyNumberOf(QFile::encodeName(file.absoluteDir().dirName()).toStdString()).has_value();
}

}  // namespace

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
        // The window manager's frame is not known before the window shows: room is kept
        // for a usual title bar and border, so that the title bar is on the screen.
        const QRect available = screen->availableGeometry();
        const QMargins frame(kFrameAllowance.width(), kFrameAllowance.height(), kFrameAllowance.width(), kFrameAllowance.width());
        start = start.boundedTo(available.size().shrunkBy(frame)).expandedTo(minimumSizeHint());
        resize(start);
        // move() places the frame's corner, resize() sizes the inside.
        const QSize outer = start.grownBy(frame);
        move(available.x() + std::max(0, (available.width() - outer.width()) / 2),
             available.y() + std::max(0, (available.height() - outer.height()) / 2));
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
        actionExporter_->Start(std::move(job), ActionExportDefaults(), outputs_.Path() + QStringLiteral("export"));
    });
}

void MainWindow::ConnectActionExporter() {
    // The confirmation replaces whatever the status bar said before the export.
    connect(actionExporter_, &ActionExporter::Written, this,
            [this](const QString& text, const QString& folder) { ShowStatusLink(text, folder, QStringLiteral("Open folder")); });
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
        actionBuilder_->Start(outputs_.Path() + QStringLiteral("build"),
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
    const QString folder = QDir::toNativeSeparators(QFileInfo(result.Output).absolutePath());
    OpenPath(result.Output, [this, summary, folder] { ShowStatusLink(summary, folder, QStringLiteral("Open folder")); });
}

void MainWindow::ShowFileAlone(const QString& file) {
    StopPlayback();
    tvAnim->clear();
    const velmora::LoadResult result = ReadBinFile(PathFromText(file));
    const velmora::LoadStatus status = TakeLoadResult(result, false, true);
    if (status == velmora::LoadStatus::Loaded) {
        document_.ForgetActionKey();
        ShowFrame(0);
        return;
    }
    ShowNotShown(file, status == velmora::LoadStatus::NoFile ? QStringLiteral("the file does not exist") : QString::fromUtf8(result.Text()));
}

void MainWindow::ShowNotShown(const QString& file, const QString& reason) {
    const QString shown = QDir::toNativeSeparators(file);
    document_.ClearShown();
    ClearViews(QStringLiteral("%1 could not be shown: %2").arg(shown, reason));
    ShowStatus(QStringLiteral("%1: %2").arg(shown, reason));
}

// The window's side of saving pictures and the palette: the slots read the views and
// the tree and call picturesaver, which writes; the status bar says what was saved.
void MainWindow::mniSaveBMPClick() {
    RunHandler([this] {
        const picturesaver::Saved saved =
            picturesaver::SaveBmpAndPng(frameView->Bitmap(), outputs_.Path(), outputs_.PngFolder(), LibrarySource());
        ConfirmSaved(saved.Files, saved.PngFailed.isEmpty() ? QString() : QStringLiteral("; %1 could not be written").arg(saved.PngFailed));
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
        const QString saved = picturesaver::SaveBodyCanvas(canvasView->Bitmap(), outputs_.Path(), RawNodeName(body), LibrarySource());
        body->setExpanded(false);
        ConfirmSaved({saved});
    });
}

void MainWindow::mniExportUOFiddlerpaletteClick() {
    RunHandler([this] {
        ConfirmSaved({picturesaver::SavePalette(document_.Animation().BinPalette, outputs_.Path(), LibrarySource())});
    });
}

// "Saved a and b in <folder>", the folder (or each file's) a link that opens it.
void MainWindow::ConfirmSaved(const QStringList& paths, const QString& after) {
    if (paths.isEmpty()) return;
    statusBar()->clearMessage();
    const auto link = [](const QString& folder, const QString& shown) {
        return QStringLiteral("<a href=\"%1\">%2</a>")
            .arg(QUrl::fromLocalFile(folder).toString().toHtmlEscaped(), ShownText(shown).toHtmlEscaped());
    };
    const QString folder = QDir::toNativeSeparators(QFileInfo(paths.front()).absolutePath());
    QString html;
    QStringList names;
    bool oneFolder = true;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        names.append(ShownText(info.fileName()).toHtmlEscaped());
        oneFolder = oneFolder && QDir::toNativeSeparators(info.absolutePath()) == folder;
    }
    if (oneFolder) {
        html = QStringLiteral("Saved ") + names.join(QStringLiteral(" and ")) + QStringLiteral(" in ") + link(folder, folder);
    } else {
        QStringList each;
        for (const QString& path : paths) {
            const QFileInfo info(path);
            each.append(link(info.absolutePath(), QDir::toNativeSeparators(info.absoluteFilePath())));
        }
        html = QStringLiteral("Saved ") + each.join(QStringLiteral(" and "));
    }
    lblStatusMessage->setText(html + ShownText(after).toHtmlEscaped());
    lblStatusMessage->show();
}

// Seeing the frame: zoom, background, outline, drawing again when a setting changes,
// the normal colour's field, and the status bar's message.
velmora::Zoom MainWindow::CurrentZoom() const { return viewOptions_->CurrentZoom(); }

void MainWindow::SetZoom(velmora::Zoom zoom) { viewOptions_->SetZoom(zoom); }

// The steps of fit go from the scale the canvas shows at.
void MainWindow::ZoomStep(int steps) { viewOptions_->StepZoom(steps, canvasView->Scale()); }

const ViewBackground& MainWindow::Background() const { return viewOptions_->Background(); }

void MainWindow::SetBackground(const ViewBackground& background) { viewOptions_->SetBackground(background); }

void MainWindow::SetOutlineShown(bool shown) { viewOptions_->SetOutlineShown(shown); }

std::int32_t MainWindow::NormalColourForRender() const {
    return velmora::TryStrToInt(edtColor->text().toStdString()).value_or(lastValidColour_);
}

void MainWindow::MarkNormalColour(bool valid) {
    if (valid) {
        edtColor->setStyleSheet(QString());
        edtColor->setToolTip(QString());
        // The message about the old value goes with it.
        if (!invalidColourStatus_.isEmpty() && statusBar()->currentMessage() == invalidColourStatus_) statusBar()->clearMessage();
        invalidColourStatus_.clear();
        return;
    }
    edtColor->setStyleSheet(QStringLiteral("QLineEdit { background: #ffd0d0; color: #a00000; }"));
    const QString why = QStringLiteral("'%1' is not a whole number: frames are drawn with the normal color %2 until it is one.")
                            .arg(edtColor->text())
                            .arg(lastValidColour_);
    edtColor->setToolTip(why);
    ShowStatus(why);
    invalidColourStatus_ = why;
}

void MainWindow::RedrawShownFrame() {
    // The document holds what the controls say even with no frame shown: the filmstrip
    // of the next action opened is made with it.
    document_.SetSettings(ReadRenderSettings());
    QTreeWidgetItem* node = tvTree->SelectedNode();
    if (!node || !document_.LibraryLoaded() || NodeLevel(node) != 2) return;
    RunHandler([this, node] { ShowFrameNode(node); });
}

void MainWindow::ShowStatus(const QString& text) {
    lblStatusMessage->clear();
    statusBar()->showMessage(ShownText(text));
}

// A message that names a folder the user may want to open: the folder is a link.
void MainWindow::ShowStatusLink(const QString& text, const QString& folder, const QString& linkText) {
    statusBar()->clearMessage();
    const QString url = QUrl::fromLocalFile(folder).toString();
    const QString shown = linkText.isEmpty() ? folder : linkText;
    lblStatusMessage->setText(ShownText(text).toHtmlEscaped() +
                              QStringLiteral(" <a href=\"%1\">%2</a>").arg(url.toHtmlEscaped(), ShownText(shown).toHtmlEscaped()));
    lblStatusMessage->show();
}

void MainWindow::SetOnionSkin(bool on) {
    views_->SetOnionSkin(on);
    if (actOnionSkin->isChecked() != on) actOnionSkin->setChecked(on);
    if (!frameView->Bitmap().Empty() && document_.FrameValid()) {
        RunHandler([this] { ShowFrame(document_.FrameIndex()); });
    }
}

void MainWindow::SetAllDirectionsShown(bool shown) {
    if (actAllDirections->isChecked() != shown) actAllDirections->setChecked(shown);
    directionsView->setVisible(shown);
    if (shown && !frameView->Bitmap().Empty() && document_.FrameValid()) RunHandler([this] { ShowFrame(document_.FrameIndex()); });
}

void MainWindow::ApplyBodyFilter(const QString& text) {
    const bool none = tvTree->FilterBodies(text) == 0 && !text.trimmed().isEmpty() && tvTree->topLevelItemCount() > 0;
    // An empty tree says why: the filter, not the library.
    edtFilter->setStyleSheet(none ? QStringLiteral("QLineEdit { background: #ffd0d0; color: #a00000; }") : QString());
    if (none) {
        ShowStatus(QStringLiteral("No body number, action file or action name contains \"%1\".").arg(text.trimmed()));
    } else if (statusBar()->currentMessage().startsWith(QStringLiteral("No body number, action file or action name contains"))) {
        statusBar()->clearMessage();
    }
}

void MainWindow::ShowClassicNames() {
    tvTree->ShowClassicNames(velmora::AnimationType(std::clamp(rgAType->ItemIndex(), 0, 2)));
    // The names a filter matches are those of the type chosen.
    if (!edtFilter->text().isEmpty()) ApplyBodyFilter(edtFilter->text());
}

bool MainWindow::IsWindowShortcut(const QKeyEvent& key) const {
    // Only keys a field has no use for: with Ctrl, or a function key.
    const bool function = key.key() >= Qt::Key_F1 && key.key() <= Qt::Key_F35;
    if (!(key.modifiers() & Qt::ControlModifier) && !function) return false;
    const QKeySequence pressed(key.keyCombination());
    const QKeySequence unshifted(QKeyCombination(key.modifiers() & ~Qt::ShiftModifier, Qt::Key(key.key())));
    for (const QAction* action : findChildren<QAction*>())
        for (const QKeySequence& shortcut : action->shortcuts())
            if (shortcut == pressed || (key.key() == Qt::Key_Plus && shortcut == unshifted)) return true;
    return false;
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    auto* pictureView = qobject_cast<ImageView*>(watched);
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier && !pictureView) {
            // Leaves the field for the picture, where Space plays again.
            canvasView->setFocus(Qt::ShortcutFocusReason);
            return true;
        }
        // On a picture the arrow keys step through the frames, as in the tree and the filmstrip.
        if (pictureView && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            switch (key->key()) {
                case Qt::Key_Left:
                case Qt::Key_Up:
                    StepFrame(-1);
                    return true;
                case Qt::Key_Right:
                case Qt::Key_Down:
                    StepFrame(1);
                    return true;
                default:
                    break;
            }
        }
    }
    if (event->type() == QEvent::ShortcutOverride && !pictureView) {
        auto* key = static_cast<QKeyEvent*>(event);
        // In a text or number field Space is a character, not Play.
        if (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier) {
            event->accept();
            return false;
        }
        // The window's Ctrl and function keys work from a field too (a line edit would
        // take Ctrl+E and Ctrl+B for its cursor); the field keeps every other key.
        if (IsWindowShortcut(*key)) {
            event->ignore();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::StepFrame(int steps) {
    QTreeWidgetItem* node = tvTree->SelectedNode();
    const int level = node ? NodeLevel(node) : -1;
    QTreeWidgetItem* action = level == 2 ? node->parent() : level == 1 ? node : nullptr;
    if (action && action->childCount() > 0) {
        const int count = action->childCount();
        const int from = level == 2 ? action->indexOfChild(node) : (steps > 0 ? -1 : count);
        tvTree->setCurrentItem(action->child(std::clamp(from + steps, 0, count - 1)));
        return;
    }
    // A file shown alone: its frames follow the document.
    if (!action && document_.FrameValid()) {
        const std::int32_t count = std::int32_t(document_.Animation().DrawFrames.size());
        RunHandler([this, steps, count] { ShowFrame(std::clamp(document_.FrameIndex() + steps, 0, count - 1)); });
    }
}

// Showing a frame, darkening the palette, and keeping the normal colour in range.
velmora::RenderSettings MainWindow::ReadRenderSettings() const {
    velmora::RenderSettings settings;
    settings.Mode = velmora::BlendModeFromIndex(rgBlend->ItemIndex()).value_or(velmora::BlendMode::Normal);
    settings.NormalColor = NormalColourForRender();
    settings.ScrollBarColor = ScrollBarColor();
    return settings;
}

void MainWindow::ShowFrame(std::int32_t index) {
    if (index < 0 || std::size_t(index) >= document_.Animation().DrawFrames.size()) return;
    document_.SetSettings(ReadRenderSettings());
    document_.SetFrameIndex(index);  // the views follow
}

void MainWindow::ConnectFrameViews() {
    views_->Follow(document_);
    views_->Follow(*viewOptions_);
    connect(views_, &FrameViews::DrawFailed, this, [this](const velmora::Error& error) {
        StopPlayback();  // a failure must not come back on every tick
        ReportError(error);
    });
    connect(views_, &FrameViews::Refused, this, [this](const QString& refusal) {
        StopPlayback();  // the box would come back on every tick
        messages_->ShowMessage(ShownMessage(refusal));
    });
    // The canvas note is said once, not again on every tick of playback over the same animation.
    connect(views_, &FrameViews::CanvasNoted, this, [this](const QString& note) {
        if (mMemo->document()->lastBlock().text() != note) AppendLog({note});
    });
}

void MainWindow::ClearViews(const QString& placeholder) {
    views_->Clear(placeholder, placeholder.isEmpty() && !document_.LibraryLoaded());
}

void MainWindow::btnDarkClick() {
    RunHandler([this] {
        document_.DarkenPalette();
        ShowFrame(document_.FrameIndex());
    });
}

void MainWindow::ResetPalette() {
    RunHandler([this] {
        if (!document_.PaletteDarkened()) return;
        document_.ResetPalette();
        if (!frameView->Bitmap().Empty()) ShowFrame(document_.FrameIndex());
    });
}

// A text that is no integer is marked at the field, not reported in a box: the frames
// keep the last colour the field held, so the views always show the selected frame.
void MainWindow::edtColorChange() {
    const std::string text = edtColor->text().toStdString();
    const std::optional<std::int32_t> value = velmora::TryStrToInt(text);
    MarkNormalColour(value.has_value());
    if (!value) return;
    if (velmora::IsNumeric(text) && *value > 255) {
        edtColor->setText(QStringLiteral("255"));  // runs this handler once more
        return;
    }
    lastValidColour_ = *value;
    RedrawShownFrame();
}

// The window's side of playback: the tool bar's Play, rate and direction call the
// Playback, which follows the document and names the frame due; the window selects
// that frame's node, so the views show it as a click would.
QTreeWidgetItem* MainWindow::OpenedActionNode() const {
    const QByteArray& key = document_.ActionKey();
    if (key.isEmpty()) return nullptr;
    // While playing, the selection is a frame of the action played: no search.
    QTreeWidgetItem* node = tvTree->SelectedNode();
    if (node && NodeLevel(node) == 2) node = node->parent();
    if (node && NodeLevel(node) == 1 && ActionKey(node) == key) return node;
    for (int i = 0; i < tvTree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* body = tvTree->topLevelItem(i);
        if (!key.startsWith(RawNodeName(body) + '\\')) continue;
        for (int j = 0; j < body->childCount(); ++j)
            if (ActionKey(body->child(j)) == key) return body->child(j);
    }
    return nullptr;
}

void MainWindow::ConnectPlayback() {
    connect(playback_, &Playback::PlayingChanged, this, [this](bool playing) {
        if (btnPlay) btnPlay->setText(playing ? QStringLiteral("Pause") : QStringLiteral("Play"));
    });
    connect(playback_, &Playback::FrameDue, this, [this](int index) {
        QTreeWidgetItem* action = OpenedActionNode();
        if (QTreeWidgetItem* frame = action ? action->child(index) : nullptr) {
            tvTree->setCurrentItem(frame);
        } else {
            ShowFrame(index);  // an action the tree does not list
        }
    });
}

bool MainWindow::Playing() const { return playback_->Playing(); }

void MainWindow::PlayPause() {
    if (playback_->Playing()) {
        playback_->Stop();
        return;
    }
    if (!playback_->Start()) ShowStatus(QStringLiteral("Open an action to play it."));
}

void MainWindow::StopPlayback() {
    if (playback_) playback_->Stop();
}

void MainWindow::PlaybackTick() { playback_->Tick(); }

void MainWindow::SetFramesPerSecond(int fps) {
    playback_->SetFramesPerSecond(fps);
    if (sbFps->value() != playback_->FramesPerSecond()) sbFps->setValue(playback_->FramesPerSecond());
}

void MainWindow::SetPlayDirection(int direction) {
    playback_->SetDirection(direction);
    cbDirection->setCurrentIndex(cbDirection->findData(playback_->Direction()));
}

// Choosing and scanning the library root, opening actions and frames from the tree,
// and the tree's context menu.
velmora::LoadStatus MainWindow::LoadBinFile(const std::filesystem::path& path, bool addFramesToTree,
                                            bool fillFrameList) {
    return TakeLoadResult(ReadBinFile(path), addFramesToTree, fillFrameList);
}

velmora::LoadResult MainWindow::ReadBinFile(const std::filesystem::path& path) {
    velmora::LoadedAnimation animation;
    velmora::LoadResult result = velmora::LoadBinFile(path, animation);
    if (result.Status == velmora::LoadStatus::Loaded) document_.TakeAnimation(std::move(animation), 0);
    return result;
}

velmora::LoadStatus MainWindow::TakeLoadResult(const velmora::LoadResult& result, bool addFramesToTree,
                                               bool fillFrameList) {
    switch (result.Status) {
        case velmora::LoadStatus::NoFile:
            return result.Status;
        case velmora::LoadStatus::NotAnimation:
        case velmora::LoadStatus::Damaged:
            AppendLog({QString::fromUtf8(result.Text())});
            return result.Status;
        case velmora::LoadStatus::ReadError:
            throw velmora::LoadFailure(result, std::string(), std::string());
        case velmora::LoadStatus::Loaded:
            break;
    }
    const std::int32_t frames = document_.Animation().FrameCount;
    if (addFramesToTree && !fillFrameList) {
        if (QTreeWidgetItem* node = tvTree->SelectedNode()) {
            tvTree->setUpdatesEnabled(false);
            node->addChildren(MakeFrameNodes(frames));
            tvTree->setUpdatesEnabled(true);
        }
    } else if (fillFrameList && !addFramesToTree) {
        tvAnim->setUpdatesEnabled(false);
        tvAnim->addTopLevelItems(MakeFrameNodes(frames));
        tvAnim->setUpdatesEnabled(true);
    }
    return result.Status;
}

const velmora::AnimationSource& MainWindow::LibrarySource() {
    if (document_.LibraryLoaded()) return document_.Source();
    // A file shown alone is saved with the folder the field names guarded all the same.
    const std::filesystem::path root = PathFromText(rootEdit->text());
    if (!fieldSource_ || fieldSource_->Root() != root) fieldSource_ = velmora::OpenAnimationSource(root);
    return *fieldSource_;
}

void MainWindow::btnBrowseClick() {
    RunHandler([this] {
        const QString folder = choosers_->ChooseFolder(QStringLiteral("Select directory with extracted UOSA animations:"), rootEdit->text());
        if (!folder.isEmpty()) rootEdit->setText(folder);
    });
}

void MainWindow::OpenFile() {
    RunHandler([this] {
        const QString start = document_.LibraryLoaded() ? QString::fromStdString(document_.LibraryRoot().string()) : rootEdit->text();
        const QString file = choosers_->ChooseOpenFile(QStringLiteral("Open a BIN file"), start,
                                                       {QStringLiteral("BIN animations (*.bin *.BIN)"), QStringLiteral("All files (*)")});
        if (!file.isEmpty()) OpenPath(file);
    });
}

void MainWindow::OpenLibrary() {
    const QString before = rootEdit->text();
    btnBrowseClick();
    if (rootEdit->text() != before) btnDirectoryClick();
}

// Scans the loaded library again (the field's folder while none is loaded) and selects
// again the node that was selected, as far as the new tree still has it.
void MainWindow::ReloadLibrary() {
    const QStringList path = LibraryTreeWidget::PathOf(tvTree->SelectedNode());
    const std::filesystem::path root = document_.LibraryLoaded() ? document_.LibraryRoot() : PathFromText(rootEdit->text());
    RunHandler([this, root, path] { StartScan(root, [this, path] { tvTree->SelectPath(path); }); });
}

void MainWindow::btnDirectoryClick() {
    RunHandler([this] {
        const std::filesystem::path root = PathFromText(rootEdit->text());
        if (!IsFolder(root)) {
            // A wrong path costs nothing: the tree and the views stay as they were.
            const QString line = QStringLiteral("The folder %1 does not exist.").arg(rootEdit->text());
            AppendLog({line});
            ShowStatus(line);
            return;
        }
        StartScan(root, {});
    });
}

// The scan runs as a job (libraryloader): the window keeps painting, Cancel is not
// offered (a scan is quick next to an export), and the controls that would read the
// library wait.
void MainWindow::StartScan(const std::filesystem::path& root, std::function<void()> then) {
    StopPlayback();
    libraryLoader_->Start(root, std::move(then));
}

void MainWindow::ConnectLibraryLoader() {
    connect(libraryLoader_, &LibraryLoader::Started, this, &MainWindow::ShowScanStarted);
    connect(libraryLoader_, &LibraryLoader::Finished, this, &MainWindow::ShowScanFinished);
    // Whatever failed after the scan started, the controls come back.
    connect(libraryLoader_, &LibraryLoader::Failed, this, [this](const velmora::Error& error) {
        SetWorkRunning(false);
        ReportError(error, {.Status = true, .Log = true});
    });
}

void MainWindow::ShowScanStarted() {
    mMemo->clear();
    mFrame->clear();
    tvTree->clear();
    ClearViews(LibraryLoader::LoadingText());
    SetWorkRunning(true);
    ShowStatus(LibraryLoader::LoadingText());
}

void MainWindow::ShowScanFinished(const LibraryLoader::Outcome& outcome) {
    SetWorkRunning(false);
    if (outcome.Stopped) return;
    AppendLog(outcome.Log);
    FillLibraryTree(tvTree, outcome.Roots);
    ShowClassicNames();
    ClearViews(outcome.Placeholder);
    if (outcome.Failure) {
        ReportError(*outcome.Failure, {.Status = true, .Log = true});
        return;
    }
    ShowStatus(outcome.Status);
    if (!edtFilter->text().isEmpty()) ApplyBodyFilter(edtFilter->text());
}

velmora::LoadStatus MainWindow::LoadActionFile(QTreeWidgetItem* actionNode, bool addFramesToTree) {
    const QTreeWidgetItem* body = actionNode->parent();
    // Only a file that was loaded is on record, so a frame of an action that could not
    // be loaded never shows a frame of whatever animation was loaded before.
    const velmora::LoadResult result =
        document_.LoadAction(body ? RawNodeName(body) : QByteArray(), RawNodeName(actionNode));
    const velmora::LoadStatus status = TakeLoadResult(result, addFramesToTree, false);
    const bool vanished = status == velmora::LoadStatus::NoFile && document_.LibraryLoaded();
    if (status == velmora::LoadStatus::NotAnimation || status == velmora::LoadStatus::Damaged || vanished) {
        // The views show nothing of another action while this one is selected.
        const QString file = QString::fromStdString(LibrarySource().Describe(
            body ? RawNodeName(body).toStdString() : std::string(), RawNodeName(actionNode).toStdString()));
        ShowNotShown(file, vanished ? QStringLiteral("the file is not there any more") : QString::fromUtf8(result.Text()));
    }
    return status;
}

void MainWindow::OpenActionNode(QTreeWidgetItem* actionNode) {
    const bool listed = actionNode->childCount() > 0;
    if (listed && ActionKey(actionNode) == document_.ActionKey()) {
        document_.ChooseWholeAction();  // the views keep what they show
        return;
    }
    // An action chosen again after another is the document's again, so that what
    // follows the document (playback among it) follows the tree; its frames are listed once.
    if (LoadActionFile(actionNode, !listed) == velmora::LoadStatus::Loaded)
        ClearViews(QStringLiteral("Click a frame of %1, or press Space to play it").arg(actionNode->text(0)));
    else
        StopPlayback();
}

void MainWindow::ShowFrameNode(QTreeWidgetItem* frameNode) {
    QTreeWidgetItem* actionNode = frameNode->parent();
    const QByteArray key = ActionKey(actionNode);
    if (key != document_.ActionKey() && LoadActionFile(actionNode, false) != velmora::LoadStatus::Loaded) {
        // The views keep the frame shown before; say so rather than let them pass for this one.
        StopPlayback();
        document_.ClearShown();
        ClearViews(QStringLiteral("%1 could not be loaded.").arg(QString::fromUtf8(key)));
        ShowStatus(QStringLiteral("%1 could not be loaded: the views show nothing of it.").arg(QString::fromUtf8(key)));
        return;
    }
    ShowFrame(actionNode->indexOfChild(frameNode));
}

void MainWindow::tvTreeChange() {
    RunHandler([this] {
        QTreeWidgetItem* node = tvTree->SelectedNode();
        if (!node || !document_.LibraryLoaded()) return;
        switch (NodeLevel(node)) {
            case 0:
                StopPlayback();  // the user left the action played
                break;
            case 1:
                OpenActionNode(node);
                break;
            case 2:
                ShowFrameNode(node);
                break;
            default:
                break;
        }
    });
}

void MainWindow::pmExportPopup() {
    RunHandler([this] {
        QTreeWidgetItem* node = tvTree->SelectedNode();
        if (!node) return;
        const int level = NodeLevel(node);
        mniExportDirectory->setVisible(level == 0);
        mniExportBMP->setVisible(level == 0);
        mniSaveimage->setVisible(level == 2);
        // The palette is offered only as freshly read from the selected action's file.
        mniExportUOFiddlerpalette->setVisible(false);
        mniExportAction->setVisible(false);
        if (level == 1 && node->childCount() > 0) {
            const bool loaded = LoadActionFile(node, false) == velmora::LoadStatus::Loaded;
            mniExportUOFiddlerpalette->setVisible(loaded);
            mniExportAction->setVisible(loaded);
        }
    });
}

void MainWindow::tvTreeContextMenu(const QPoint& pos) {
    pmExportPopup();
    const QList<QAction*> actions = pmExport->actions();
    const bool anyVisible = std::any_of(actions.begin(), actions.end(), [](const QAction* a) { return a->isVisible(); });
    if (anyVisible) pmExport->popup(tvTree->viewport()->mapToGlobal(pos));
}

// The folder exports of bodies, run as jobs: the tree's two items export the selected
// body into the output folder with the views following the frames written; File >
// "Export bodies..." exports the selected bodies or all of them into a chosen folder,
// several at a time. A progress row with Cancel stands in for the root row meanwhile.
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
            .Outputs = outputs_.Path()};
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
            bodyExporter_->Choose(outputs_.Path(), selected, tvTree->topLevelItemCount());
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

// Starting and remembering: the settings of the previous run, the library given at
// start, files and folders dropped onto the window, and the Help menu.
// VELMORA_VERSION comes from the project's version in CMake, the one place it is set.

void MainWindow::SetSettingsStore(std::unique_ptr<QSettings> store) { settings_ = std::move(store); }

void MainWindow::RestoreSettings() {
    if (!settings_) {
        rootEdit->setText(DefaultLibraryFolder());
        return;
    }
    QSettings& store = *settings_;
    const QString folder = store.value(kFolderKey).toString();
    rootEdit->setText(folder.isEmpty() ? DefaultLibraryFolder() : folder);
    if (store.contains(kGeometryKey)) restoreGeometry(store.value(kGeometryKey).toByteArray());
    rgBlend->SetItemIndex(std::clamp(store.value(kBlendKey, 0).toInt(), 0, rgBlend->ItemCount() - 1));
    if (store.contains(kColourKey)) edtColor->setText(store.value(kColourKey).toString());
    rgAType->SetItemIndex(std::clamp(store.value(kTypeKey, 0).toInt(), 0, rgAType->ItemCount() - 1));
    viewOptions_->Restore(store);
    SetFramesPerSecond(store.value(kFpsKey, kDefaultFramesPerSecond).toInt());
    SetPlayDirection(store.value(kDirectionKey, velmora::kAllDirections).toInt());
    splMain->restoreState(store.value(kSplitMainKey).toByteArray());
    splInfo->restoreState(store.value(kSplitInfoKey).toByteArray());
    splViews->restoreState(store.value(kSplitViewsKey).toByteArray());
    bodyExporter_->Restore(store);
    actionExporter_->Restore(store);
    outputs_.Restore(store);
}

void MainWindow::StoreSettings() const {
    if (!settings_) return;
    QSettings& store = *settings_;
    store.setValue(kFolderKey, document_.LibraryLoaded() ? QDir::toNativeSeparators(QString::fromStdString(document_.LibraryRoot().string()))
                                                         : rootEdit->text());
    store.setValue(kGeometryKey, saveGeometry());
    store.setValue(kBlendKey, rgBlend->ItemIndex());
    store.setValue(kColourKey, edtColor->text());
    store.setValue(kTypeKey, rgAType->ItemIndex());
    viewOptions_->Store(store);
    store.setValue(kFpsKey, playback_->FramesPerSecond());
    store.setValue(kDirectionKey, playback_->Direction());
    store.setValue(kSplitMainKey, splMain->saveState());
    store.setValue(kSplitInfoKey, splInfo->saveState());
    store.setValue(kSplitViewsKey, splViews->saveState());
    bodyExporter_->Store(store);
    actionExporter_->Store(store);
    outputs_.Store(store);
    store.sync();
}

void MainWindow::StartWith(const QString& root) {
    if (QFileInfo(root).isFile()) {
        OpenPath(root);  // a BIN file given at start (a file manager's "Open with") opens as a drop does
        return;
    }
    if (!root.isEmpty()) {
        rootEdit->setText(QDir::toNativeSeparators(root));
    } else if (!settings_ || !settings_->contains(kFolderKey) || !QFileInfo(rootEdit->text()).isDir()) {
        return;  // nothing remembered to load: the first run waits for the user
    }
    btnDirectoryClick();
}

void MainWindow::OpenPath(const QString& path, std::function<void()> opened) {
    const QFileInfo info(path);
    if (info.isDir()) {
        rootEdit->setText(QDir::toNativeSeparators(info.absoluteFilePath()));
        btnDirectoryClick();
        if (opened) opened();
        return;
    }
    if (!info.isFile()) {
        ShowStatus(QStringLiteral("%1 does not exist.").arg(QDir::toNativeSeparators(path)));
        return;
    }
    // A file in a body folder (<root>/<body>/<action file>) opens the library two
    // folders up. Any other file is shown alone: scanning the folders above a loose
    // file could take a whole home folder for a library.
    if (!InBodyFolder(info)) {
        RunHandler([this, path] { ShowFileAlone(path); });
        if (opened) opened();
        return;
    }
    QDir body = info.absoluteDir();
    QDir root = body;
    if (!root.cdUp()) return;
    rootEdit->setText(QDir::toNativeSeparators(root.absolutePath()));
    const QString bodyName = body.dirName();
    const QString fileName = info.fileName();
    const QString filePath = QDir::toNativeSeparators(info.absoluteFilePath());
    RunHandler([this, root, bodyName, fileName, filePath, opened] {
        StartScan(PathFromText(root.absolutePath()), [this, bodyName, fileName, filePath, opened] {
            if (QTreeWidgetItem* action = tvTree->FindAction(QFile::encodeName(bodyName), QFile::encodeName(fileName))) {
                tvTree->setCurrentItem(action);
                if (action->childCount() > 0) tvTree->setCurrentItem(action->child(0));
                if (opened) opened();
                return;
            }
            const QString line =
                QStringLiteral("%1 is not an action file of a library (<library>/<body>/<action>.bin).").arg(filePath);
            AppendLog({line});
            ShowStatus(line);
            if (opened) opened();
        });
    });
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    if (!urls.isEmpty() && urls.front().isLocalFile()) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty() || !urls.front().isLocalFile()) return;
    event->acceptProposedAction();
    OpenPath(urls.front().toLocalFile());
}

void MainWindow::ChooseOutputFolder() {
    RunHandler([this] {
        const QString now = QDir::toNativeSeparators(outputs_.Path());
        const QString folder = choosers_->ChooseFolder(QStringLiteral("Output folder (now %1)").arg(now), now);
        if (folder.isEmpty()) {
            ShowStatusLink(QStringLiteral("Outputs go to"), now);
            return;
        }
        if (!OutputFolder::CanWriteIn(folder)) {
            messages_->ShowMessage(ShownMessage(
                QStringLiteral("Cannot write into %1: outputs still go to %2.").arg(QDir::toNativeSeparators(folder), now)));
            return;
        }
        outputs_.Choose(folder);
        ShowStatusLink(QStringLiteral("Outputs go to"), QDir::toNativeSeparators(outputs_.Path()));
    });
}

// Every menu item's keys, as the menus hold them, then the keys no menu shows; one row
// each in a table, so that the keys and what they do line up.
QString MainWindow::ShortcutsText() const {
    QList<QPair<QString, QString>> rows;
    std::function<void(const QMenu*)> addMenu = [&](const QMenu* menu) {
        for (const QAction* action : menu->actions()) {
            if (action->menu()) {
                addMenu(action->menu());
                continue;
            }
            QStringList keys;
            for (const QKeySequence& shortcut : action->shortcuts()) keys.append(shortcut.toString(QKeySequence::NativeText));
            if (!keys.isEmpty()) rows.append({keys.join(QStringLiteral(", ")), QString(action->text()).remove(QLatin1Char('&'))});
        }
    };
    for (const QMenu* menu : {mnuFile, mnuView, mnuHelp}) addMenu(menu);
    rows.append({QStringLiteral("Up, Down"), QStringLiteral("In the tree: previous, next node (the frames of an opened action)")});
    rows.append({QStringLiteral("Left, Right, Up, Down"), QStringLiteral("On a picture or the filmstrip: previous, next frame")});
    rows.append({QStringLiteral("Left, Right"), QStringLiteral("In the tree: close, open a node")});
    rows.append({QStringLiteral("Enter"), QStringLiteral("In the library field: load the folder typed")});
    rows.append({QStringLiteral("Escape"), QStringLiteral("Leave a text field for the picture (Space plays again)")});
    rows.append({QStringLiteral("Ctrl + mouse wheel"), QStringLiteral("Zoom in, out")});
    rows.append({QStringLiteral("Menu key"), QStringLiteral("The tree's menu for the selected node")});
    QString html = QStringLiteral("<p><b>Keyboard shortcuts</b></p><table cellspacing=\"0\" cellpadding=\"2\">");
    for (const auto& [keys, what] : rows)
        html += QStringLiteral("<tr><td style=\"padding-right:18px; white-space:nowrap\"><b>%1</b></td><td>%2</td></tr>")
                    .arg(keys.toHtmlEscaped(), what.toHtmlEscaped());
    html += QStringLiteral("</table><p>Ctrl and function keys work from the text fields too; there Space and the "
                           "arrow keys are the field's.</p>");
    return html;
}

void MainWindow::ShowShortcuts() { messages_->ShowMessage(ShortcutsText()); }

void MainWindow::ShowAbout() {
    messages_->ShowMessage(QStringLiteral("Velmora %1\n\nViews the creature animations of Ultima Online's Enhanced Client "
                                          "and converts them for the classic client's tools.")
                               .arg(QStringLiteral(VELMORA_VERSION)));
}
