// Velmora's one window: the library tree, the frame list, both image views, the two
// memos, the render settings and the library root, with the handlers that tie the
// user's actions to velmora_core.
#pragma once

#include <QByteArray>
#include <QSize>
#include <QWidget>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>

#include "core/export/bodyexport.h"
#include "core/format/animdata.h"
#include "core/library/animationsource.h"
#include "core/library/animindex.h"
#include "core/render/decoder.h"
#include "anchors.h"
#include "executablefolder.h"
#include "messagesink.h"

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class ImageView;
class LibraryTreeWidget;
class NameTreeWidget;
class RadioGroup;
struct ExportFrameShot;
struct ExportPanel;

class MainWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize kDesignClient{840, 570};
    static constexpr QSize kMinimumOuter{856, 608};

    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // Seams: where message boxes go, and the folder that stands for the executable's.
    void SetMessageSink(std::unique_ptr<MessageSink> sink);
    ExecutableFolder& ExeFolder() { return exeFolder_; }

    // Loads a BIN file into the loaded animation and adds one node per frame:
    // (true, false) under the tree's selected node, (false, true) to tvAnim,
    // otherwise none. A rejected file is logged in mMemo; a file that cannot be read
    // raises velmora::Error. Returns what happened, for callers that care.
    velmora::LoadStatus LoadBinFile(const std::filesystem::path& path, bool addFramesToTree,
                                    bool fillFrameList);
    // Shows frame `index` in both views with its information lines. Raises
    // velmora::Error for a normal colour that is not an integer; an index that names
    // no frame of the loaded animation shows nothing new.
    void ShowFrame(std::int32_t index);

    const velmora::LoadedAnimation& Animation() const { return animation_; }
    const velmora::AnimIndex& Index() const { return animIndex_; }
    bool LibraryLoaded() const { return libraryLoaded_; }
    const QByteArray& CurrentAnimKey() const { return currentAnimKey_; }
    std::int32_t CurrentFrameIndex() const { return currentFrameIndex_; }
    // Empties the record of the loaded action, so that the next frame selection loads
    // its own file: for loads that do not come from the tree.
    void ForgetCurrentAnimKey() { currentAnimKey_.clear(); }
    // The minimum client size in force, which keeps the outer size at kMinimumOuter.
    QSize MinimumClientSize() const;
    // True from the start of a folder export until its end has been shown.
    bool ExportRunning() const;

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

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Builds every control at its design place (mainwindow_layout.cpp).
    void BuildControls();
    void BuildMenus();
    void SetTabOrder();
    void ConnectHandlers();
    void FormCreate();
    void FormResize();

    // Runs a handler as a boundary: an exception ends it and is shown in the error
    // box; a handler started while another one runs is ignored.
    void RunHandler(const std::function<void()>& body);
    void ReportError(const QString& text);
    // Lets pending paint and timer events through; user input waits for the handler's end.
    void LetPendingEventsThrough();

    void AppendLog(const QStringList& lines);
    velmora::RenderSettings ReadRenderSettings() const;
    void OpenActionNode(QTreeWidgetItem* actionNode);
    void ShowFrameNode(QTreeWidgetItem* frameNode);
    velmora::LoadStatus LoadActionFile(QTreeWidgetItem* actionNode, bool addFramesToTree);
    // Logs a rejected file, raises a read error, or adds the frame nodes of a loaded one.
    velmora::LoadStatus TakeLoadResult(const velmora::LoadResult& result, bool addFramesToTree, bool fillFrameList);
    // The library as the root field names it now.
    const velmora::AnimationSource& LibrarySource();

    // The folder exports (mainwindow_export.cpp).
    void BuildExportControls();
    void StartExport(velmora::ExportKind kind);
    void SetExportRunning(bool running);
    void FollowExport();
    void ShowExportFrame(ExportFrameShot shot);
    void FinishExport(velmora::BodyExportResult result);
    void StopExport();

    // Controls, named as the window's layout names them.
    LibraryTreeWidget* tvTree = nullptr;
    NameTreeWidget* tvAnim = nullptr;
    QPlainTextEdit* mFrame = nullptr;
    RadioGroup* rgAType = nullptr;
    RadioGroup* rgBlend = nullptr;
    QLabel* lblColor = nullptr;
    QLineEdit* edtColor = nullptr;
    QPushButton* btnDark = nullptr;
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
    QMenu* pmImage = nullptr;
    QAction* mniSaveBMP = nullptr;

    AnchorLayout anchors_{kDesignClient};
    std::unique_ptr<MessageSink> messages_;
    ExecutableFolder exeFolder_;

    // State the window owns for its lifetime.
    velmora::LoadedAnimation animation_;
    velmora::AnimIndex animIndex_;
    std::unique_ptr<velmora::AnimationSource> source_;
    bool libraryLoaded_ = false;
    QByteArray currentAnimKey_;
    std::int32_t currentFrameIndex_ = 0;

    std::unique_ptr<ExportPanel> exportPanel_;
    bool handlerRunning_ = false;
    bool treeChangePending_ = false;
    QSize frameExtra_;  // outer size minus client size, once the platform tells it
};
