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
#include "libraryfilter.h"
#include "librarymodel.h"
#include "libraryselection.h"
#include "libraryview.h"
#include "normalcolourfield.h"
#include "pathtext.h"
#include "palettepanel.h"
#include "picturesaver.h"
#include "platformlook.h"
#include "playback.h"
#include "radiogroup.h"
#include "shownnames.h"
#include "statusfields.h"
#include "viewoptions.h"
#include "windowwidgets.h"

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
      w_(std::make_unique<WindowWidgets>()),
      messages_(std::make_unique<MessageBoxSink>(this)),
      choosers_(std::make_unique<DialogChoosers>(this)) {
    setObjectName(QStringLiteral("mainWindow"));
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
    ConnectLibraryViews();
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
    w_->blendModeGroup->SetItemIndex(int(velmora::BlendMode::Normal));
}

MainWindow::~MainWindow() {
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

bool MainWindow::ScanRunning() const { return libraryLoader_->Running(); }

bool MainWindow::ExportRunning() const { return bodyExporter_->Running(); }

bool MainWindow::ActionExportRunning() const { return actionExporter_->Running(); }

bool MainWindow::ActionBuildRunning() const { return actionBuilder_->Running(); }

bool MainWindow::Busy() const {
    return ScanRunning() || ExportRunning() || ActionExportRunning() || ActionBuildRunning() || (w_->filmstrip && w_->filmstrip->Busy());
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
    if (!shown.isEmpty()) w_->logView->appendPlainText(shown.join(QLatin1Char('\n')));
}

// Disables what could change the document or start other work while a scan or an
// export runs; the log, the views and Cancel stay live.
void MainWindow::SetWorkRunning(bool running) {
    if (running) {
        statusFields_->HoldItems(true);
        if (!disabledWidgets_.empty() || !disabledActions_.empty()) return;
        const QList<QWidget*> inputs = {w_->libraryView, w_->framesView, w_->filterField, w_->animationTypeGroup, w_->blendModeGroup, w_->normalColourField, w_->darkenButton,
                                        w_->libraryField, w_->browseButton, w_->loadButton, w_->filmstrip};
        for (QWidget* widget : inputs)
            if (widget && widget->isEnabled()) {
                widget->setEnabled(false);
                disabledWidgets_.emplace_back(widget);
            }
        for (QAction* action : findChildren<QAction*>())
            if (action->isEnabled() && action != w_->actQuit && !action->menu()) {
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
    if (!message.isEmpty() || w_->statusMessage->text().isEmpty()) return message;
    QTextDocument document;
    document.setHtml(w_->statusMessage->text());
    return document.toPlainText();
}

// "Export action as...": the window's side. The tree names the action and the window
// gives its render settings and the tool bar's direction and frame rate; the
// ActionExporter asks, remembers and writes.
void MainWindow::SetActionExportChooser(ActionExportChooser chooser) { actionExporter_->SetChooser(std::move(chooser)); }

ActionExportRequest MainWindow::ActionExportDefaults() const {
    return actionExporter_->Defaults(playback_->Direction(), playback_->FramesPerSecond());
}

void MainWindow::ExportActionAs() {
    RunHandler([this] {
        if (ActionExportRunning()) {
            messages_->ShowMessage(QStringLiteral("An action export is still running; wait for it to finish."));
            return;
        }
        const LibraryPlace place = document_.Place();
        if (place.Body.isEmpty() || place.Action.isEmpty()) return;
        if (!document_.IsOpen(place.Body, place.Action) && !OpenAction(place.Body, place.Action)) return;

        ActionExportJob job;
        job.Animation = document_.Animation();
        job.Settings = document_.Settings();
        job.LibraryRoot = LibrarySource().Root();
        job.Origin = velmora::ActionOriginOfPath(LibrarySource().Describe(place.Body.toStdString(), place.Action.toStdString()));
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
    const velmora::LoadResult result = document_.OpenFileAlone(PathFromText(file));
    if (TakeLoadResult(result)) {
        ShowFrame(0);
        return;
    }
    ShowNotShown(file, result.Status == velmora::LoadStatus::NoFile ? QStringLiteral("the file does not exist")
                                                                    : QString::fromUtf8(result.Text()));
}

void MainWindow::ShowNotShown(const QString& file, const QString& reason) {
    const QString shown = QDir::toNativeSeparators(file);
    document_.ClearShown();
    ClearViews(QStringLiteral("%1 could not be shown: %2").arg(shown, reason));
    ShowStatus(QStringLiteral("%1: %2").arg(shown, reason));
}

// The window's side of saving pictures and the palette: the slots read the views and
// the tree and call picturesaver, which writes; the status bar says what was saved.
void MainWindow::SaveCanvasBmp() {
    RunHandler([this] {
        const picturesaver::Saved saved =
            picturesaver::SaveBmpAndPng(w_->frameView->Bitmap(), outputs_.Path(), outputs_.PngFolder(), LibrarySource());
        ConfirmSaved(saved.Files, saved.PngFailed.isEmpty() ? QString() : QStringLiteral("; %1 could not be written").arg(saved.PngFailed));
    });
}

void MainWindow::SaveFrameAs() {
    RunHandler([this] {
        const QString framePng = QStringLiteral("Frame as PNG (*.png)");
        const QString frameBmp = QStringLiteral("Frame as BMP (*.bmp)");
        const QString canvasPng = QStringLiteral("Canvas as PNG (*.png)");
        const QString canvasBmp = QStringLiteral("Canvas as BMP (*.bmp)");
        if (w_->frameView->Bitmap().Empty()) {
            ShowStatus(QStringLiteral("No frame is shown: select a frame first."));
            return;
        }
        choosers_->ChooseSaveFile(
            QStringLiteral("Save frame as"), QDir::current().filePath(QStringLiteral("frame.png")), {framePng, frameBmp, canvasPng, canvasBmp},
            [this, frameBmp, canvasPng, canvasBmp](const QString& file, const QString& filter) {
                if (file.isEmpty()) return;
                RunHandler([&] {
                    const bool canvas = filter == canvasPng || filter == canvasBmp;
                    const bool bmp = filter == frameBmp || filter == canvasBmp;
                    ConfirmSaved({picturesaver::SaveAs(canvas ? w_->canvasView->Bitmap() : w_->frameView->Bitmap(), file, bmp, LibrarySource())});
                });
            });
    });
}

void MainWindow::SaveFrameImage() {
    RunHandler([this] {
        const QModelIndex frame = w_->libraryView->SelectedRow();
        if (LibraryModel::LevelOf(frame) != LibraryModel::Level::Frame) return;
        const QModelIndex body = LibraryModel::BodyOf(frame);
        if (!body.isValid()) return;
        const QString saved =
            picturesaver::SaveBodyCanvas(w_->canvasView->Bitmap(), outputs_.Path(), LibraryModel::RawName(body), LibrarySource());
        w_->libraryView->collapse(libraryFilter_->mapFromSource(body));
        ConfirmSaved({saved});
    });
}

void MainWindow::ExportPalette() {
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
    w_->statusMessage->setText(html + ShownText(after).toHtmlEscaped());
    w_->statusMessage->show();
}

// Seeing the frame: zoom, background, outline, drawing again when a setting changes,
// the normal colour's field, and the status bar's message.
velmora::Zoom MainWindow::CurrentZoom() const { return viewOptions_->CurrentZoom(); }

void MainWindow::SetZoom(velmora::Zoom zoom) { viewOptions_->SetZoom(zoom); }

// The steps of fit go from the scale the canvas shows at.
void MainWindow::ZoomStep(int steps) { viewOptions_->StepZoom(steps, w_->canvasView->Scale()); }

const ViewBackground& MainWindow::Background() const { return viewOptions_->Background(); }

void MainWindow::SetBackground(const ViewBackground& background) { viewOptions_->SetBackground(background); }

void MainWindow::SetOutlineShown(bool shown) { viewOptions_->SetOutlineShown(shown); }

void MainWindow::ShowColourMark(const QString& why) {
    if (!why.isEmpty()) {
        ShowStatus(why);
        invalidColourStatus_ = why;
        return;
    }
    // The message about the old value goes with it.
    if (!invalidColourStatus_.isEmpty() && statusBar()->currentMessage() == invalidColourStatus_) statusBar()->clearMessage();
    invalidColourStatus_.clear();
}

void MainWindow::RedrawShownFrame() {
    if (!document_.FrameShown()) return;
    RunHandler([this] { document_.RedrawFrame(); });
}

void MainWindow::ShowStatus(const QString& text) {
    w_->statusMessage->clear();
    statusBar()->showMessage(ShownText(text));
}

// A message that names a folder the user may want to open: the folder is a link.
void MainWindow::ShowStatusLink(const QString& text, const QString& folder, const QString& linkText) {
    statusBar()->clearMessage();
    const QString url = QUrl::fromLocalFile(folder).toString();
    const QString shown = linkText.isEmpty() ? folder : linkText;
    w_->statusMessage->setText(ShownText(text).toHtmlEscaped() +
                              QStringLiteral(" <a href=\"%1\">%2</a>").arg(url.toHtmlEscaped(), ShownText(shown).toHtmlEscaped()));
    w_->statusMessage->show();
}

void MainWindow::SetOnionSkin(bool on) {
    views_->SetOnionSkin(on);
    if (w_->actOnionSkin->isChecked() != on) w_->actOnionSkin->setChecked(on);
    if (!w_->frameView->Bitmap().Empty() && document_.FrameValid()) {
        RunHandler([this] { document_.RedrawFrame(); });
    }
}

void MainWindow::SetAllDirectionsShown(bool shown) {
    if (w_->actAllDirections->isChecked() != shown) w_->actAllDirections->setChecked(shown);
    w_->directionsView->setVisible(shown);
    if (shown && !w_->frameView->Bitmap().Empty() && document_.FrameValid()) RunHandler([this] { document_.RedrawFrame(); });
}

void MainWindow::ApplyBodyFilter(const QString& text) {
    libraryFilter_->SetText(text);
    // A body listed for its actions is opened to show them.
    for (int row = 0; row < libraryFilter_->BodyCount(); ++row) {
        const QModelIndex body = libraryFilter_->index(row, 0);
        if (libraryFilter_->ListedForActions(body)) w_->libraryView->expand(body);
    }
    const bool none = libraryFilter_->BodyCount() == 0 && !libraryFilter_->Text().isEmpty() && document_.Model().BodyCount() > 0;
    // An empty tree says why: the filter, not the library.
    w_->filterField->setStyleSheet(none ? QStringLiteral("QLineEdit { background: #ffd0d0; color: #a00000; }") : QString());
    if (none) {
        ShowStatus(QStringLiteral("No body number, action file or action name contains \"%1\".").arg(text.trimmed()));
    } else if (statusBar()->currentMessage().startsWith(QStringLiteral("No body number, action file or action name contains"))) {
        statusBar()->clearMessage();
    }
}

void MainWindow::ShowClassicNames() {
    document_.Model().SetAnimationType(velmora::AnimationType(std::clamp(w_->animationTypeGroup->ItemIndex(), 0, 2)));
    // The names a filter matches are those of the type chosen.
    if (!w_->filterField->text().isEmpty()) ApplyBodyFilter(w_->filterField->text());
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
            w_->canvasView->setFocus(Qt::ShortcutFocusReason);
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
    const LibraryPlace& place = document_.Place();
    // A body alone, or an action that could not be opened, has no frames to step through.
    if (!place.Body.isEmpty() && !document_.IsOpen(place.Body, place.Action)) return;
    const auto count = std::int32_t(document_.Animation().DrawFrames.size());
    if (!document_.HasAction() || count == 0) return;
    const std::int32_t from = document_.FrameShown() ? document_.FrameIndex() : (steps > 0 ? -1 : count);
    RunHandler([this, from, steps, count] { ShowFrame(std::clamp(from + steps, 0, count - 1)); });
}

// Showing a frame and darkening the palette.
void MainWindow::ShowFrame(std::int32_t index) { document_.ShowFrame(index); }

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
        if (w_->logView->document()->lastBlock().text() != note) AppendLog({note});
    });
}

void MainWindow::ClearViews(const QString& placeholder) {
    views_->Clear(placeholder, placeholder.isEmpty() && !document_.LibraryLoaded());
}

void MainWindow::DarkenPalette() {
    RunHandler([this] {
        document_.DarkenPalette();
        document_.RedrawFrame();
    });
}

void MainWindow::ResetPalette() {
    RunHandler([this] {
        if (!document_.PaletteDarkened()) return;
        document_.ResetPalette();
        if (!w_->frameView->Bitmap().Empty()) document_.RedrawFrame();
    });
}

// The window's side of playback: the tool bar's Play, rate and direction call the
// Playback, which follows the document and names the frame due; the document moves to
// it, and the views and the tree's selection follow.
void MainWindow::ConnectPlayback() {
    connect(playback_, &Playback::PlayingChanged, this, [this](bool playing) {
        if (w_->btnPlay) w_->btnPlay->setText(playing ? QStringLiteral("Pause") : QStringLiteral("Play"));
    });
    connect(playback_, &Playback::FrameDue, this, [this](int index) { RunHandler([this, index] { ShowFrame(index); }); });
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
    if (w_->sbFps->value() != playback_->FramesPerSecond()) w_->sbFps->setValue(playback_->FramesPerSecond());
}

void MainWindow::SetPlayDirection(int direction) {
    playback_->SetDirection(direction);
    w_->cbDirection->setCurrentIndex(w_->cbDirection->findData(playback_->Direction()));
}

// Choosing and scanning the library root, opening actions and frames from the tree,
// and the tree's context menu.
bool MainWindow::TakeLoadResult(const velmora::LoadResult& result) {
    switch (result.Status) {
        case velmora::LoadStatus::Loaded:
            return true;
        case velmora::LoadStatus::NotAnimation:
        case velmora::LoadStatus::Damaged:
            AppendLog({QString::fromUtf8(result.Text())});
            return false;
        case velmora::LoadStatus::ReadError:
            throw velmora::LoadFailure(result, std::string(), std::string());
        case velmora::LoadStatus::NoFile:
            break;
    }
    return false;
}

const velmora::AnimationSource& MainWindow::LibrarySource() {
    if (document_.LibraryLoaded()) return document_.Source();
    // A file shown alone is saved with the folder the field names guarded all the same.
    const std::filesystem::path root = PathFromText(w_->libraryField->text());
    if (!fieldSource_ || fieldSource_->Root() != root) fieldSource_ = velmora::OpenAnimationSource(root);
    return *fieldSource_;
}

void MainWindow::ChooseLibrary() { ChooseLibraryThen({}); }

void MainWindow::ChooseLibraryThen(std::function<void()> changed) {
    RunHandler([this, changed = std::move(changed)] {
        choosers_->ChooseFolder(QStringLiteral("Select directory with extracted UOSA animations:"), w_->libraryField->text(),
                                [this, changed](const QString& folder) {
                                    if (folder.isEmpty() || folder == w_->libraryField->text()) return;
                                    w_->libraryField->setText(folder);
                                    if (changed) changed();
                                });
    });
}

void MainWindow::OpenFile() {
    RunHandler([this] {
        const QString start = document_.LibraryLoaded() ? QString::fromStdString(document_.LibraryRoot().string()) : w_->libraryField->text();
        choosers_->ChooseOpenFile(QStringLiteral("Open a BIN file"), start,
                                  {QStringLiteral("BIN animations (*.bin *.BIN)"), QStringLiteral("All files (*)")},
                                  [this](const QString& file) {
                                      if (!file.isEmpty()) OpenPath(file);
                                  });
    });
}

void MainWindow::OpenLibrary() {
    ChooseLibraryThen([this] { LoadLibrary(); });
}

// Scans the loaded library again (the field's folder while none is loaded) and chooses
// again what was chosen, as far as the new library still has it.
void MainWindow::ReloadLibrary() {
    const LibraryPlace place = document_.Place();
    const std::filesystem::path root =
        document_.LibraryLoaded() ? document_.LibraryRoot() : PathFromText(w_->libraryField->text());
    RunHandler([this, root, place] { StartScan(root, [this, place] { ChooseAgain(place); }); });
}

void MainWindow::ChooseAgain(const LibraryPlace& place) {
    const LibraryModel& model = document_.Model();
    const QModelIndex body = model.BodyNamed(place.Body);
    if (!body.isValid()) return;
    OpenLibraryRow(body);
    const QModelIndex action = model.ActionNamed(place.Body, place.Action);
    if (!action.isValid()) return;
    OpenLibraryRow(action);
    if (place.Frame >= 0 && place.Frame < model.rowCount(action)) OpenLibraryRow(model.Frame(action, place.Frame));
}

void MainWindow::LoadLibrary() {
    RunHandler([this] {
        const std::filesystem::path root = PathFromText(w_->libraryField->text());
        if (!IsFolder(root)) {
            // A wrong path costs nothing: the tree and the views stay as they were.
            const QString line = QStringLiteral("The folder %1 does not exist.").arg(w_->libraryField->text());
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
    w_->logView->clear();
    w_->frameInfoView->clear();
    document_.ListBodies({});
    ClearViews(LibraryLoader::LoadingText());
    SetWorkRunning(true);
    ShowStatus(LibraryLoader::LoadingText());
}

void MainWindow::ShowScanFinished(const LibraryLoader::Outcome& outcome) {
    SetWorkRunning(false);
    if (outcome.Stopped) return;
    AppendLog(outcome.Log);
    document_.ListBodies(outcome.Roots);
    ShowClassicNames();
    ClearViews(outcome.Placeholder);
    if (outcome.Failure) {
        ReportError(*outcome.Failure, {.Status = true, .Log = true});
        return;
    }
    ShowStatus(outcome.Status);
    if (!w_->filterField->text().isEmpty()) ApplyBodyFilter(w_->filterField->text());
}

bool MainWindow::OpenAction(const QByteArray& body, const QByteArray& action, bool reread) {
    // Only a file that was loaded is on record, so a frame of an action that could not
    // be loaded never shows a frame of whatever animation was loaded before.
    const velmora::LoadResult result = document_.OpenAction(body, action, reread);
    if (TakeLoadResult(result)) return true;
    const bool vanished = result.Status == velmora::LoadStatus::NoFile && document_.LibraryLoaded();
    if (result.Status != velmora::LoadStatus::NoFile || vanished) {
        // The views show nothing of another action while this one is chosen.
        const QString file = QString::fromStdString(LibrarySource().Describe(body.toStdString(), action.toStdString()));
        ShowNotShown(file, vanished ? QStringLiteral("the file is not there any more") : QString::fromUtf8(result.Text()));
    }
    return false;
}

void MainWindow::OpenLibraryRow(const QModelIndex& row) {
    RunHandler([this, row = QPersistentModelIndex(row)] {
        if (!row.isValid() || !document_.LibraryLoaded()) return;
        const QByteArray body = LibraryModel::RawName(LibraryModel::BodyOf(row));
        const QModelIndex actionRow = LibraryModel::ActionOf(row);
        const QByteArray action = LibraryModel::RawName(actionRow);
        switch (LibraryModel::LevelOf(row)) {
            case LibraryModel::Level::Body:
                StopPlayback();  // the user left the action played
                document_.ChooseBody(body);
                break;
            case LibraryModel::Level::Action: {
                if (document_.IsOpen(body, action)) {
                    document_.ChooseWholeAction();  // the views keep what they show
                    break;
                }
                if (OpenAction(body, action))
                    ClearViews(QStringLiteral("Click a frame of %1, or press Space to play it").arg(actionRow.data().toString()));
                else
                    StopPlayback();
                break;
            }
            case LibraryModel::Level::Frame:
                if (!document_.IsOpen(body, action) && !OpenAction(body, action)) {
                    // The views keep the frame shown before; say so rather than let them pass for this one.
                    const QString key = QString::fromUtf8(velmora::ActionKeyOf(body.toStdString(), action.toStdString()));
                    StopPlayback();
                    document_.ClearShown();
                    ClearViews(QStringLiteral("%1 could not be loaded.").arg(key));
                    ShowStatus(QStringLiteral("%1 could not be loaded: the views show nothing of it.").arg(key));
                    return;
                }
                ShowFrame(row.row());
                break;
            default:
                break;
        }
    });
}

void MainWindow::PrepareLibraryMenu() {
    RunHandler([this] {
        const QModelIndex row = w_->libraryView->SelectedRow();
        if (!row.isValid()) return;
        const LibraryModel::Level level = LibraryModel::LevelOf(row);
        w_->exportMulPatcherItem->setVisible(level == LibraryModel::Level::Body);
        w_->exportBmpItem->setVisible(level == LibraryModel::Level::Body);
        w_->saveImageItem->setVisible(level == LibraryModel::Level::Frame);
        // The palette is offered only as freshly read from the selected action's file.
        w_->exportPaletteItem->setVisible(false);
        w_->exportActionItem->setVisible(false);
        if (level == LibraryModel::Level::Action && document_.Model().rowCount(LibraryModel::SourceOf(row)) > 0) {
            const bool loaded = OpenAction(LibraryModel::RawName(LibraryModel::BodyOf(row)), LibraryModel::RawName(row), true);
            w_->exportPaletteItem->setVisible(loaded);
            w_->exportActionItem->setVisible(loaded);
        }
    });
}

void MainWindow::ShowLibraryMenu(const QPoint& pos) {
    PrepareLibraryMenu();
    const QList<QAction*> actions = w_->libraryMenu->actions();
    const bool anyVisible = std::any_of(actions.begin(), actions.end(), [](const QAction* a) { return a->isVisible(); });
    if (anyVisible) w_->libraryMenu->popup(w_->libraryView->viewport()->mapToGlobal(pos));
}

// The folder exports of bodies, run as jobs: the tree's two items export the selected
// body into the output folder with the views following the frames written; File >
// "Export bodies..." exports the selected bodies or all of them into a chosen folder,
// several at a time. A progress row with Cancel stands in for the root row meanwhile.
void MainWindow::BuildExportControls() {
    exportProgress_ = new JobProgressRow(bodyExporter_->ExportJob(), w_->exportProgressBar, w_->cancelExportButton, {w_->libraryField, w_->browseButton, w_->loadButton}, this);
    // Last in the tab order, behind every control of the layout.
    QWidget::setTabOrder(w_->animationTypeGroup->Item(w_->animationTypeGroup->ItemCount() - 1), w_->cancelExportButton);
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
    w_->normalColourField->RequireNumber();
    return {.Root = document_.LibraryRoot(),
            .Type = document_.Model().AnimationType(),
            .Settings = document_.Settings(),
            .Outputs = outputs_.Path()};
}

void MainWindow::ExportBodyMulPatcher() {
    RunHandler([this] { StartExport(velmora::ExportKind::MulPatcher); });
}

void MainWindow::ExportBodyBmp() {
    RunHandler([this] { StartExport(velmora::ExportKind::PlainBmp); });
}

void MainWindow::StartExport(velmora::ExportKind kind) {
    const QModelIndex body = LibraryModel::BodyOf(w_->libraryView->SelectedRow());
    if (!body.isValid() || ExportRunning()) return;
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
    document_.CloseFileAlone();
    bodyExporter_->ExportBody(input, LibraryModel::RawName(body).toStdString(), kind, std::move(handlers));
}

void MainWindow::CancelExport() { w_->cancelExportButton->click(); }

void MainWindow::ShowExportEnded(const BodyExporter::Ended& ended) {
    if (ended.OneBody) document_.CloseFileAlone();
    exportProgress_->Show(false);
    SetWorkRunning(false);
    if (ended.LastView) views_->Show(*ended.LastView, document_.Animation(), ended.LastIndex, ended.Settings);
    ShowStatusLink(ended.Status, ended.Folder);
    if (ended.Failure) ReportError(*ended.Failure);
    for (const velmora::Error& error : ended.BodyErrors) AppendLog({QString::fromUtf8(error.what())});
}

QStringList MainWindow::SelectedBodies() const { return w_->libraryView->SelectedBodies(); }

void MainWindow::SetBodiesExportChooser(BodiesExportChooser chooser) { bodyExporter_->SetChooser(std::move(chooser)); }

void MainWindow::ExportBodies() {
    RunHandler([this] {
        if (!document_.LibraryLoaded() || document_.Model().BodyCount() == 0) {
            ShowStatus(QStringLiteral("Load a library first: File > Open library..."));
            return;
        }
        const QStringList selected = SelectedBodies();
        bodyExporter_->Choose(outputs_.Path(), selected, document_.Model().BodyCount(),
                              [this, selected](const BodiesExportChoice& choice) {
                                  RunHandler([&] {
                                      bodyExporter_->ExportBodies(ReadExportInput(), choice, selected, document_.Model().BodyNames());
                                  });
                              });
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
        w_->libraryField->setText(DefaultLibraryFolder());
        return;
    }
    QSettings& store = *settings_;
    const QString folder = store.value(kFolderKey).toString();
    w_->libraryField->setText(folder.isEmpty() ? DefaultLibraryFolder() : folder);
    if (store.contains(kGeometryKey)) restoreGeometry(store.value(kGeometryKey).toByteArray());
    w_->blendModeGroup->SetItemIndex(std::clamp(store.value(kBlendKey, 0).toInt(), 0, w_->blendModeGroup->ItemCount() - 1));
    if (store.contains(kColourKey)) w_->normalColourField->setText(store.value(kColourKey).toString());
    w_->animationTypeGroup->SetItemIndex(std::clamp(store.value(kTypeKey, 0).toInt(), 0, w_->animationTypeGroup->ItemCount() - 1));
    viewOptions_->Restore(store);
    SetFramesPerSecond(store.value(kFpsKey, kDefaultFramesPerSecond).toInt());
    SetPlayDirection(store.value(kDirectionKey, velmora::kAllDirections).toInt());
    w_->mainSplitter->restoreState(store.value(kSplitMainKey).toByteArray());
    w_->infoSplitter->restoreState(store.value(kSplitInfoKey).toByteArray());
    w_->viewsSplitter->restoreState(store.value(kSplitViewsKey).toByteArray());
    bodyExporter_->Restore(store);
    actionExporter_->Restore(store);
    outputs_.Restore(store);
}

void MainWindow::StoreSettings() const {
    if (!settings_) return;
    QSettings& store = *settings_;
    store.setValue(kFolderKey, document_.LibraryLoaded() ? QDir::toNativeSeparators(QString::fromStdString(document_.LibraryRoot().string()))
                                                         : w_->libraryField->text());
    store.setValue(kGeometryKey, saveGeometry());
    store.setValue(kBlendKey, w_->blendModeGroup->ItemIndex());
    store.setValue(kColourKey, w_->normalColourField->text());
    store.setValue(kTypeKey, w_->animationTypeGroup->ItemIndex());
    viewOptions_->Store(store);
    store.setValue(kFpsKey, playback_->FramesPerSecond());
    store.setValue(kDirectionKey, playback_->Direction());
    store.setValue(kSplitMainKey, w_->mainSplitter->saveState());
    store.setValue(kSplitInfoKey, w_->infoSplitter->saveState());
    store.setValue(kSplitViewsKey, w_->viewsSplitter->saveState());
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
        w_->libraryField->setText(QDir::toNativeSeparators(root));
    } else if (!settings_ || !settings_->contains(kFolderKey) || !QFileInfo(w_->libraryField->text()).isDir()) {
        return;  // nothing remembered to load: the first run waits for the user
    }
    LoadLibrary();
}

void MainWindow::OpenPath(const QString& path, std::function<void()> opened) {
    const QFileInfo info(path);
    if (info.isDir()) {
        w_->libraryField->setText(QDir::toNativeSeparators(info.absoluteFilePath()));
        LoadLibrary();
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
    w_->libraryField->setText(QDir::toNativeSeparators(root.absolutePath()));
    const QString bodyName = body.dirName();
    const QString fileName = info.fileName();
    const QString filePath = QDir::toNativeSeparators(info.absoluteFilePath());
    RunHandler([this, root, bodyName, fileName, filePath, opened] {
        StartScan(PathFromText(root.absolutePath()), [this, bodyName, fileName, filePath, opened] {
            const QModelIndex action = document_.Model().ActionNamed(QFile::encodeName(bodyName), QFile::encodeName(fileName));
            if (action.isValid()) {
                ChooseAgain({.Body = QFile::encodeName(bodyName), .Action = QFile::encodeName(fileName), .Frame = 0});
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
        choosers_->ChooseFolder(QStringLiteral("Output folder (now %1)").arg(now), now, [this, now](const QString& folder) {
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
    for (const QMenu* menu : {w_->mnuFile, w_->mnuView, w_->mnuHelp}) addMenu(menu);
    rows.append({QStringLiteral("Up, Down"), QStringLiteral("In the tree: previous, next node (the frames of an opened action)")});
    rows.append({QStringLiteral("Left, Right, Up, Down"), QStringLiteral("On a picture or the w_->filmstrip: previous, next frame")});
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
