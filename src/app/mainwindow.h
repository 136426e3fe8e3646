// Velmora's one window: the library tree and the frames list (views of the document's
// library model), both image views, the frame's lines and the log, the render settings
// and the library field, with thin handlers that call the document or a job. Splitters
// hold library | information and settings | pictures; a menu bar, a tool bar for viewing
// and playing, and a status bar frame them.
//
// The work itself has homes of its own: the document (document.h) with its library
// model (librarymodel.h), what follows it (frameviews.h, filmstrip.h, palettepanel.h,
// the tree's selection in libraryselection.h, and the status bar's fields in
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

class ActionBuilder;
class ActionExporter;
class Filmstrip;
class FrameViews;
class JobProgressRow;
class LibraryFilter;
class LibrarySelection;
class QKeyEvent;
class StatusFields;
class ViewOptions;
struct WindowWidgets;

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

    // Makes frame `index` of the loaded action the document's; the views follow. An index
    // that names no frame of it shows nothing new; a frame that cannot be drawn is
    // reported, not raised.
    void ShowFrame(std::int32_t index);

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
    // The bodies the tree has selected (body rows, or the bodies of selected rows).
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
    // The library's field: a folder chosen, or the one typed loaded.
    void ChooseLibrary();
    void LoadLibrary();
    // Opens the tree's menu at `pos` (viewport coordinates), with the items that suit
    // the selected row.
    void ShowLibraryMenu(const QPoint& pos);
    void DarkenPalette();
    void ExportPalette();
    void ExportBodyMulPatcher();
    void SaveFrameImage();
    void ExportBodyBmp();
    void SaveCanvasBmp();
    void CancelExport();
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
    void ExportActionAs();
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
    void ConnectLibraryViews();
    // Library loads: the scan runs as a job; `then` runs after a completed scan.
    void StartScan(const std::filesystem::path& root, std::function<void()> then);
    void ConnectLibraryLoader();
    void ShowScanStarted();
    void ShowScanFinished(const LibraryLoader::Outcome& outcome);
    // Every view of the document shows nothing of an old library or a rejected file.
    void ClearViews(const QString& placeholder);
    // Asks for a library folder and puts it into the field; `changed` runs when it is another.
    void ChooseLibraryThen(std::function<void()> changed);
    // Shows the bodies whose number contains `text` (all for the empty text).
    void ApplyBodyFilter(const QString& text);
    void ShowClassicNames();
    void PrepareLibraryMenu();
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
    // A row of the library the user chose: a body, an action to open, a frame to show.
    void OpenLibraryRow(const QModelIndex& row);
    // Opens body/action in the document (read again from its file when `reread`); a file
    // it refuses is logged, named in the views and the status bar, and a read error is
    // raised. True once the action is loaded.
    bool OpenAction(const QByteArray& body, const QByteArray& action, bool reread = false);
    // Chooses `place` again in a library scanned anew, as far as it still has it.
    void ChooseAgain(const LibraryPlace& place);
    // Logs a rejected file and raises a read error; true for a loaded one.
    bool TakeLoadResult(const velmora::LoadResult& result);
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
    // Says why the frames keep the last normal colour (nothing once the field holds one).
    void ShowColourMark(const QString& why);
    // Draws the shown frame again with the current settings.
    void RedrawShownFrame();
    void ConnectPlayback();
    void ConnectFrameViews();

    // The controls, the menus and the bars (windowwidgets.h).
    std::unique_ptr<WindowWidgets> w_;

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
    // What the tree lists of the document's model, and its selection.
    LibraryFilter* libraryFilter_ = nullptr;
    LibrarySelection* librarySelection_ = nullptr;

    // Viewing and playback.
    ViewOptions* viewOptions_ = nullptr;
    // The status bar's where-you-are fields and the items that depend on them.
    StatusFields* statusFields_ = nullptr;
    Playback* playback_ = nullptr;
    QString invalidColourStatus_;  // the status message about the colour field, while it shows
};
