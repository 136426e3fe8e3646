// Velmora's one window: the library tree, the frame list, both image views, the two
// memos, the render settings and the library root, with thin handlers that read the
// controls and call the document or a job. Splitters hold library | information and
// settings | pictures; a menu bar, a tool bar for viewing and playing, and a status bar
// frame them.
//
// The work itself has homes of its own: the document (document.h), what follows it
// (frameviews.h, filmstrip.h, palettepanel.h, and the status bar's fields in
// statusfields.h), the view options and their controls (viewoptions.h,
// viewoptioncontrols.h), the scan (libraryloader.h), the body exports
// (bodyexporter.h), playback (playback.h), saving pictures (picturesaver.h) and the
// action exporter and builder. The window's behaviour (its slots, the handler
// boundary, error reporting, settings, drops) is in mainwindow.cpp; how it is built is
// in windowpanels.cpp (controls and panels) and windowbars.cpp (menu, tool and status
// bars).
#pragma once

#include <QByteArray>
#include <QPointer>
#include <QMainWindow>
#include <QSettings>
#include <QSize>
#include <QWidget>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "core/export/bodyexport.h"
#include "core/format/animdata.h"
#include "core/library/animationsource.h"
#include "core/library/animindex.h"
#include "core/render/decoder.h"
#include "core/render/frameview.h"
#include "core/render/zoom.h"
#include "actionbuildjob.h"
#include "actionexportjob.h"
#include "bodyexporter.h"
#include "bodyexportjob.h"
#include "document.h"
#include "errorreport.h"
#include "job.h"
#include "libraryloader.h"
#include "choosers.h"
#include "frameclock.h"
#include "imageview.h"
#include "messagesink.h"
#include "outputfolder.h"
#include "playback.h"

class QAction;
class QKeyEvent;
class QActionGroup;
class QComboBox;
class QLabel;
class QSpinBox;
class QToolBar;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class LibraryTreeWidget;
class NameTreeWidget;
class RadioGroup;
class QSplitter;
class QLabel;
class QProgressBar;
class Filmstrip;
class PalettePanel;
class DirectionsView;
class JobProgressRow;
class FrameViews;
class ActionExporter;
class ActionBuilder;
class ViewOptions;
class StatusFields;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // The size the window opens at when nothing is remembered (within the screen).
    static constexpr QSize kStartSize{1120, 760};
    // Room kept at the first start for the window manager's frame: the border (width)
    // and the title bar (height).
    static constexpr QSize kFrameAllowance{6, 36};
    static constexpr int kDefaultFramesPerSecond = Playback::kDefaultFramesPerSecond;

    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // Seams: where message boxes go, where the user picks files and colours, what
    // drives playback, where settings live, and where the fixed-name outputs go.
    void SetMessageSink(std::unique_ptr<MessageSink> sink);
    void SetChoosers(std::unique_ptr<Choosers> choosers);
    void SetFrameClock(std::unique_ptr<FrameClock> clock);
    // The window stores its settings here when it closes; none without a store.
    void SetSettingsStore(std::unique_ptr<QSettings> store);
    // What "Export action as..." asks the user (by default its dialog); nothing: cancelled.
    using ActionExportChooser = std::function<std::optional<ActionExportRequest>(
        const QString& stem, const QString& folder, std::int32_t frameCount)>;
    void SetActionExportChooser(ActionExportChooser chooser);
    // Where "Export action as..." starts: the tool bar's direction and frame rate, and
    // the kind, zoom and spacing chosen last.
    ActionExportRequest ActionExportDefaults() const;
    // True while an action export writes in the background.
    bool ActionExportRunning() const;
    OutputFolder& Outputs() { return outputs_; }

    // Puts back what the previous run left in the store: folder, size and place, blend
    // mode, normal colour, type, zoom, background, outline, origin marker and playback choices. The
    // first run puts the platform's default folder into the root field.
    void RestoreSettings();
    void StoreSettings() const;
    // Loads `root` when given (a folder, or a BIN file opened as a drop opens it), else
    // the remembered folder when it exists.
    void StartWith(const QString& root);
    // Opens a library folder, or the action of a BIN file inside one, as a drop does;
    // `opened` runs once the library is shown (the action selected, or the line that
    // says why it is not).
    void OpenPath(const QString& path, std::function<void()> opened = {});

    // What "Build action from frames..." asks the user (by default its dialog); nothing: cancelled.
    using ActionBuildChooser =
        std::function<std::optional<ActionBuildRequest>(const ActionBuildRequest& last, const QString& outputFolder)>;
    void SetActionBuildChooser(ActionBuildChooser chooser);
    // True while a build writes in the background.
    bool ActionBuildRunning() const;

    // The area between the bars that holds the panels.
    QWidget* DesignClient() const { return client_; }
    Document& Doc() { return document_; }
    const Document& Doc() const { return document_; }

    // Loads a BIN file into the loaded animation and adds one node per frame:
    // (true, false) under the tree's selected node, (false, true) to tvAnim,
    // otherwise none. A rejected file is logged in mMemo; a file that cannot be read
    // raises velmora::Error. Returns what happened, for callers that care.
    velmora::LoadStatus LoadBinFile(const std::filesystem::path& path, bool addFramesToTree,
                                    bool fillFrameList);
    // Makes frame `index` the document's, drawn with the settings the controls hold;
    // the views follow. An index that names no frame of the loaded animation shows
    // nothing new; a frame that cannot be drawn is reported, not raised.
    void ShowFrame(std::int32_t index);

    const velmora::LoadedAnimation& Animation() const { return document_.Animation(); }
    const velmora::AnimIndex& Index() const { return document_.Index(); }
    bool LibraryLoaded() const { return document_.LibraryLoaded(); }
    const QByteArray& CurrentAnimKey() const { return document_.ActionKey(); }
    std::int32_t CurrentFrameIndex() const { return document_.FrameIndex(); }
    // Empties the record of the loaded action, so that the next frame selection loads
    // its own file: for loads that do not come from the tree.
    void ForgetCurrentAnimKey() { document_.ForgetActionKey(); }
    // True from the start of a folder export until its end has been shown.
    bool ExportRunning() const;
    // True while a scan runs.
    bool ScanRunning() const;
    // True while any job of the window runs (scan, exports, thumbnails).
    bool Busy() const;
    // The status bar's message as text (a link's text without its markup).
    QString StatusText() const;

    // "Export bodies...": what to export and where (by default its dialog); nothing: cancelled.
    using BodiesExportChooser = BodyExporter::Chooser;
    void SetBodiesExportChooser(BodiesExportChooser chooser);
    // The bodies the tree has selected (body nodes, or the bodies of selected nodes).
    QStringList SelectedBodies() const;
    void SetOnionSkin(bool on);
    void SetAllDirectionsShown(bool shown);

    // Viewing.
    velmora::Zoom CurrentZoom() const;
    void SetZoom(velmora::Zoom zoom);
    void ZoomStep(int steps);
    const ViewBackground& Background() const;
    void SetBackground(const ViewBackground& background);
    void SetOutlineShown(bool shown);

    // Playback of the opened action's frames.
    bool Playing() const;
    void PlayPause();
    void StopPlayback();
    void SetFramesPerSecond(int fps);
    // kAllDirections or 0..4.
    void SetPlayDirection(int direction);
    void PlaybackTick();

public slots:
    void btnBrowseClick();
    void btnDirectoryClick();
    void edtColorChange();
    void tvTreeChange();
    // Opens the tree's menu at `pos` (viewport coordinates) after pmExportPopup.
    void tvTreeContextMenu(const QPoint& pos);
    void pmExportPopup();
    void btnDarkClick();
    void mniExportUOFiddlerpaletteClick();
    void mniExportDirectoryClick();
    void mniSaveimageClick();
    void mniExportBMPClick();
    void mniSaveBMPClick();
    void btnCancelExportClick();
    // "Save frame as...": the frame or the canvas, as PNG or BMP, where the user chooses.
    void SaveFrameAs();
    void ReloadLibrary();
    void OpenLibrary();
    // File > "Open file...": one BIN file, opened as a drop opens it.
    void OpenFile();
    // File > "Output folder...": shows where the fixed-name outputs go and lets the user
    // choose another folder, which is remembered.
    void ChooseOutputFolder();
    void ShowShortcuts();
    // Help > Keyboard shortcuts as rich text: a table of every key.
    QString ShortcutsText() const;
    void ShowAbout();
    void mniExportActionClick();
    void ExportBodies();
    void ResetPalette();
    // File > "Build action from frames...": the dialog, the build as a job, then the
    // built file opened as a dropped one is.
    void BuildActionFromFrames();

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Builds every control and the panels that hold them (windowpanels.cpp).
    void BuildControls();
    void BuildPanels();
    void BuildMenus();
    void BuildMenuBar();
    void BuildToolBar();
    void BuildStatusBar();
    void SetTabOrder();
    void ConnectHandlers();
    void FormCreate();
    // Library loads: the scan runs as a job; `then` runs after a completed scan.
    void StartScan(const std::filesystem::path& root, std::function<void()> then);
    void ConnectLibraryLoader();
    void ShowScanStarted();
    void ShowScanFinished(const LibraryLoader::Outcome& outcome);
    // Every view of the document shows nothing of an old library or a rejected file.
    void ClearViews(const QString& placeholder);
    // Shows the bodies whose number contains `text` (all for the empty text).
    void ApplyBodyFilter(const QString& text);
    void ShowClassicNames();
    void SetWorkRunning(bool running);
    // True for a key with Ctrl, or a function key, that one of the window's items takes.
    bool IsWindowShortcut(const QKeyEvent& key) const;
    // The frame `steps` after the one shown (clamped to the action's), as the arrow keys
    // step from a picture.
    void StepFrame(int steps);
    // `text`, then a link that opens `folder` in the file manager, showing `linkText`
    // (the folder itself when empty).
    void ShowStatusLink(const QString& text, const QString& folder, const QString& linkText = {});

    // Runs a handler as a boundary: an exception ends it and is shown in the error
    // box; a handler started while another one runs is ignored.
    void RunHandler(const std::function<void()>& body);
    // The one place where an Error becomes what the user reads: the error box, and
    // where asked the status bar and a log line, all with the Error's own text.
    void ReportError(const velmora::Error& error, ErrorAlsoShown also = {});

    void AppendLog(const QStringList& lines);
    velmora::RenderSettings ReadRenderSettings() const;
    void OpenActionNode(QTreeWidgetItem* actionNode);
    void ShowFrameNode(QTreeWidgetItem* frameNode);
    velmora::LoadStatus LoadActionFile(QTreeWidgetItem* actionNode, bool addFramesToTree);
    // Logs a rejected file, raises a read error, or adds the frame nodes of a loaded one.
    velmora::LoadStatus TakeLoadResult(const velmora::LoadResult& result, bool addFramesToTree, bool fillFrameList);
    // Reads a BIN file into the document when it loads; what the loader said either way.
    velmora::LoadResult ReadBinFile(const std::filesystem::path& path);
    // The loaded library; while none is loaded, the folder the root field names.
    const velmora::AnimationSource& LibrarySource();

    // The folder exports of bodies.
    void BuildExportControls();
    BodyExporter::Input ReadExportInput() const;
    void StartExport(velmora::ExportKind kind);
    void ShowExportEnded(const BodyExporter::Ended& ended);
    void FinishActionBuild(const ActionBuildResult& result);
    // A BIN file outside a library: its frames listed beside the tree, its first frame
    // shown; the library stays. A file the loader rejects clears the views and says why.
    void ShowFileAlone(const QString& file);
    // A file that cannot be shown: nothing of the animation shown before passes for it,
    // and the views and the status bar name it and why.
    void ShowNotShown(const QString& file, const QString& reason);
    // What the window does when an action export or a build ends.
    void ConnectActionExporter();
    void ConnectActionBuilder();
    void StopExport();

    // Status bar: a passing message on the left, where-you-are fields on the right.
    void ShowStatus(const QString& text);
    // Names what was written with a link that opens its folder; `after` follows as text.
    void ConfirmSaved(const QStringList& paths, const QString& after = {});
    // The normal colour the renderer takes: the field's value, or while the field holds
    // no integer the last one it held (the field is marked meanwhile).
    std::int32_t NormalColourForRender() const;
    void MarkNormalColour(bool valid);
    // Draws the shown frame again with the current settings.
    void RedrawShownFrame();
    // The tree's node of the document's opened action, if the tree lists it.
    QTreeWidgetItem* OpenedActionNode() const;
    void ConnectPlayback();
    void ConnectFrameViews();

    // Controls, named as the window's layout names them.
    LibraryTreeWidget* tvTree = nullptr;
    NameTreeWidget* tvAnim = nullptr;
    QPlainTextEdit* mFrame = nullptr;
    RadioGroup* rgAType = nullptr;
    RadioGroup* rgBlend = nullptr;
    QLabel* lblColor = nullptr;
    QLineEdit* edtColor = nullptr;
    QPushButton* btnDark = nullptr;
    QPushButton* btnResetPalette = nullptr;
    QPlainTextEdit* mMemo = nullptr;
    QLineEdit* rootEdit = nullptr;
    QPushButton* btnBrowse = nullptr;
    QPushButton* btnDirectory = nullptr;
    ImageView* frameView = nullptr;
    ImageView* canvasView = nullptr;
    QMenu* pmExport = nullptr;
    QAction* mniExportUOFiddlerpalette = nullptr;
    QAction* mniExportDirectory = nullptr;
    QAction* mniSaveimage = nullptr;
    QAction* mniExportBMP = nullptr;
    QAction* mniExportAction = nullptr;
    QMenu* pmImage = nullptr;
    QAction* mniSaveBMP = nullptr;
    QLineEdit* edtFilter = nullptr;
    Filmstrip* filmstrip = nullptr;
    PalettePanel* palettePanel = nullptr;
    DirectionsView* directionsView = nullptr;
    QSplitter* splMain = nullptr;
    QSplitter* splInfo = nullptr;
    QSplitter* splViews = nullptr;
    QProgressBar* pbExport = nullptr;
    QPushButton* btnCancelExport = nullptr;
    QLabel* lblStatusMessage = nullptr;

    // Menu bar. Exports of one action go into the File menu before fileExportsEnd_.
    QMenu* mnuFile = nullptr;
    QMenu* mnuView = nullptr;
    QMenu* mnuHelp = nullptr;
    QAction* actOpenLibrary = nullptr;
    QAction* actOpenFile = nullptr;
    QAction* actReload = nullptr;
    QAction* actSaveFrameAs = nullptr;
    QAction* actExportActionAs = nullptr;
    QAction* actExportBodies = nullptr;
    QAction* actBuildAction = nullptr;
    QAction* actOutputFolder = nullptr;
    QAction* actResetPalette = nullptr;
    QAction* actOnionSkin = nullptr;
    QAction* actAllDirections = nullptr;
    QAction* fileExportsEnd_ = nullptr;
    QAction* actQuit = nullptr;
    QAction* actZoomIn = nullptr;
    QAction* actZoomOut = nullptr;
    QAction* actZoomActual = nullptr;
    QAction* actZoomFit = nullptr;
    QActionGroup* zoomGroup_ = nullptr;
    QActionGroup* backgroundGroup_ = nullptr;
    QAction* actBackgroundChecker = nullptr;
    QAction* actBackgroundBlack = nullptr;
    QAction* actBackgroundColour = nullptr;
    QAction* actOutline = nullptr;
    QAction* actOrigin = nullptr;
    QAction* actPlay = nullptr;
    QAction* actShortcuts = nullptr;
    QAction* actAbout = nullptr;
    // Tool bar.
    QToolBar* tbView = nullptr;
    QPushButton* btnPlay = nullptr;
    QComboBox* cbDirection = nullptr;
    QSpinBox* sbFps = nullptr;
    QComboBox* cbZoom = nullptr;
    QComboBox* cbBackground = nullptr;
    // Status bar fields.
    QLabel* lblStatusFolder = nullptr;
    QLabel* lblStatusBody = nullptr;
    QLabel* lblStatusAction = nullptr;
    QLabel* lblStatusFrame = nullptr;
    QLabel* lblStatusZoom = nullptr;
    QLabel* lblStatusPixel = nullptr;

    QWidget* client_ = nullptr;
    std::unique_ptr<MessageSink> messages_;
    std::unique_ptr<Choosers> choosers_;
    std::unique_ptr<QSettings> settings_;
    OutputFolder outputs_;

    Document document_;
    // What LibrarySource() opened on the field's folder while no library is loaded.
    std::unique_ptr<velmora::AnimationSource> fieldSource_;
    // The long work of the window, one job each.
    LibraryLoader* libraryLoader_ = nullptr;
    BodyExporter* bodyExporter_ = nullptr;
    ActionExporter* actionExporter_ = nullptr;
    ActionBuilder* actionBuilder_ = nullptr;
    JobProgressRow* exportProgress_ = nullptr;
    // Controls disabled while a job that changes the document runs.
    std::vector<QPointer<QWidget>> disabledWidgets_;
    std::vector<QPointer<QAction>> disabledActions_;
    // Frame, canvas, lines and the views beside them, shown together.
    FrameViews* views_ = nullptr;

    // Viewing and playback.
    ViewOptions* viewOptions_ = nullptr;
    // The status bar's where-you-are fields and the items that depend on them.
    StatusFields* statusFields_ = nullptr;
    std::int32_t lastValidColour_ = 235;
    Playback* playback_ = nullptr;
    QString invalidColourStatus_;  // the status message about the colour field, while it shows
};
