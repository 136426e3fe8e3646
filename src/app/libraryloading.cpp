// Choosing and scanning the library root, opening actions and frames from the tree,
// and the tree's context menu.
#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <algorithm>
#include <system_error>

#include "core/base/integertext.h"
#include "core/library/animationsource.h"
#include "filmstrip.h"
#include "librarytree.h"
#include "palettepanel.h"
#include "mainwindow.h"

namespace {

// A link to a folder counts as a folder.
bool IsFolder(const std::filesystem::path& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::is_directory(path, ec);
}

}  // namespace

velmora::LoadStatus MainWindow::LoadBinFile(const std::filesystem::path& path, bool addFramesToTree,
                                            bool fillFrameList) {
    velmora::LoadedAnimation animation;
    const velmora::LoadResult result = velmora::LoadBinFile(path, animation);
    if (result.Status == velmora::LoadStatus::Loaded) document_.TakeAnimation(std::move(animation), 0);
    return TakeLoadResult(result, addFramesToTree, fillFrameList);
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
        const QString folder = choosers_->ChooseFolder(QStringLiteral("Select directory with extracted UOSA animations:"));
        if (!folder.isEmpty()) rootEdit->setText(folder);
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
    if (status == velmora::LoadStatus::NotAnimation || status == velmora::LoadStatus::Damaged) {
        // The views show nothing of another action while this one is selected.
        const QString file = QString::fromStdString(LibrarySource().Describe(
            body ? RawNodeName(body).toStdString() : std::string(), RawNodeName(actionNode).toStdString()));
        const QString reason = QString::fromUtf8(result.Text());
        document_.ClearShown();
        ClearViews(QStringLiteral("%1 could not be shown: %2").arg(QDir::toNativeSeparators(file), reason));
        ShowStatus(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(file), reason));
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
