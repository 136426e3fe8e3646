// Choosing and scanning the library root, opening actions and frames from the tree,
// and the tree's context menu.
#include <QAction>
#include <QDir>
#include <QEventLoop>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <future>
#include <system_error>
#include <thread>

#include "core/base/integertext.h"
#include "core/library/animationsource.h"
#include "core/library/libraryscan.h"
#include "librarytree.h"
#include "mainwindow.h"

namespace {

QStringList LinesOf(const std::vector<std::string>& lines) {
    QStringList result;
    result.reserve(qsizetype(lines.size()));
    for (const std::string& line : lines) result.append(QString::fromUtf8(line));
    return result;
}

// A link to a folder counts as a folder.
bool IsFolder(const std::filesystem::path& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::is_directory(path, ec);
}

// A large library (tens of thousands of files or archive entries) takes a while to scan:
// the scan runs on a thread of its own, the window keeps painting, and a busy bar shows
// once the scan has taken longer than a moment. Other handlers stay shut out meanwhile
// (RunHandler), so nothing reads the source or the index while the scan works on them.
velmora::ScanResult ScanWithProgress(QWidget* window, const velmora::AnimationSource& source,
                                     velmora::AnimIndex& index) {
    std::packaged_task<velmora::ScanResult()> task([&source, &index] { return source.Scan(index); });
    std::future<velmora::ScanResult> result = task.get_future();
    std::thread worker(std::move(task));
    if (result.wait_for(std::chrono::milliseconds(300)) != std::future_status::ready) {
        QProgressDialog progress(QStringLiteral("Loading animations ..."), QString(), 0, 0, window);
        progress.setObjectName(QStringLiteral("dlgScanProgress"));
        progress.setWindowTitle(QStringLiteral("Load directory"));
        progress.setWindowModality(Qt::WindowModal);
        progress.setMinimumDuration(0);
        progress.setCancelButton(nullptr);
        progress.setValue(0);
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (result.wait_for(std::chrono::seconds(0)) == std::future_status::ready) loop.quit();
        });
        poll.start(20);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    worker.join();
    return result.get();
}

}  // namespace

velmora::LoadStatus MainWindow::LoadBinFile(const std::filesystem::path& path, bool addFramesToTree,
                                            bool fillFrameList) {
    return TakeLoadResult(velmora::LoadBinFile(path, animation_), addFramesToTree, fillFrameList);
}

velmora::LoadStatus MainWindow::TakeLoadResult(const velmora::LoadResult& result, bool addFramesToTree,
                                               bool fillFrameList) {
    switch (result.Status) {
        case velmora::LoadStatus::NoFile:
            return result.Status;
        case velmora::LoadStatus::NotAnimation:
        case velmora::LoadStatus::Damaged:
            AppendLog({QString::fromUtf8(result.LogLine)});
            return result.Status;
        case velmora::LoadStatus::ReadError:
            throw velmora::Error(result.Message);
        case velmora::LoadStatus::Loaded:
            break;
    }
    if (addFramesToTree && !fillFrameList) {
        if (QTreeWidgetItem* node = tvTree->SelectedNode()) {
            tvTree->setUpdatesEnabled(false);
            node->addChildren(MakeFrameNodes(animation_.FrameCount));
            tvTree->setUpdatesEnabled(true);
        }
    } else if (fillFrameList && !addFramesToTree) {
        tvAnim->setUpdatesEnabled(false);
        tvAnim->addTopLevelItems(MakeFrameNodes(animation_.FrameCount));
        tvAnim->setUpdatesEnabled(true);
    }
    LetPendingEventsThrough();
    return result.Status;
}

const velmora::AnimationSource& MainWindow::LibrarySource() {
    // The root is read from the field at each use; a source is kept while the field stays.
    const std::filesystem::path root = PathFromText(rootEdit->text());
    if (!source_ || source_->Root() != root) source_ = velmora::OpenAnimationSource(root);
    return *source_;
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

// Scans the field's folder again and selects again the node that was selected, as far
// as the new tree still has it.
void MainWindow::ReloadLibrary() {
    QStringList path;
    for (const QTreeWidgetItem* node = tvTree->SelectedNode(); node; node = node->parent()) path.prepend(node->text(0));
    btnDirectoryClick();
    QTreeWidgetItem* node = nullptr;
    for (const QString& name : path) {
        QTreeWidgetItem* found = nullptr;
        const int count = node ? node->childCount() : tvTree->topLevelItemCount();
        for (int i = 0; i < count && !found; ++i) {
            QTreeWidgetItem* child = node ? node->child(i) : tvTree->topLevelItem(i);
            if (child->text(0) == name) found = child;
        }
        if (!found) break;
        node = found;
        tvTree->setCurrentItem(node);  // opening an action adds the frames the next name looks for
    }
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
        StopPlayback();
        mMemo->clear();
        mFrame->clear();
        tvTree->clear();
        // The folder may have changed kind since it was last opened (archives added or
        // extracted), so every load looks at it afresh.
        source_.reset();
        const velmora::ScanResult scan = ScanWithProgress(this, LibrarySource(), animIndex_);
        AppendLog(LinesOf(scan.Log));
        FillLibraryTree(tvTree, scan.Roots);
        if (!scan.Completed) {
            const QString file = scan.ErrorFile.empty() ? rootEdit->text()
                                                        : QDir::toNativeSeparators(QString::fromStdString(scan.ErrorFile.string()));
            const QString error = file + QStringLiteral(": ") + QString::fromUtf8(scan.Error);
            AppendLog({error});
            throw velmora::Error(error.toStdString());
        }
        libraryLoaded_ = true;
        const int bodies = tvTree->topLevelItemCount();
        ShowStatus(bodies == 1 ? QStringLiteral("Library loaded: 1 body") : QStringLiteral("Library loaded: %1 bodies").arg(bodies));
    });
    UpdateStatusFields();
}

velmora::LoadStatus MainWindow::LoadActionFile(QTreeWidgetItem* actionNode, bool addFramesToTree) {
    const QByteArray key = ActionKey(actionNode);
    currentAnimKey_.clear();  // a load that fails leaves no action on record
    const QTreeWidgetItem* body = actionNode->parent();
    const velmora::LoadResult result = LibrarySource().Load(
        body ? RawNodeName(body).toStdString() : std::string(), RawNodeName(actionNode).toStdString(), animation_);
    const velmora::LoadStatus status = TakeLoadResult(result, addFramesToTree, false);
    // Only a file that was loaded is on record, so a frame of an action that could not
    // be loaded never shows a frame of whatever animation was loaded before.
    if (status == velmora::LoadStatus::Loaded) currentAnimKey_ = key;
    return status;
}

void MainWindow::OpenActionNode(QTreeWidgetItem* actionNode) {
    if (ActionKey(actionNode) != playingKey_) StopPlayback();
    if (actionNode->childCount() > 0) return;
    LoadActionFile(actionNode, true);
}

void MainWindow::ShowFrameNode(QTreeWidgetItem* frameNode) {
    QTreeWidgetItem* actionNode = frameNode->parent();
    const QByteArray key = ActionKey(actionNode);
    if (playing_ && key != playingKey_) StopPlayback();
    if (key != currentAnimKey_ && LoadActionFile(actionNode, false) != velmora::LoadStatus::Loaded) {
        // The views keep the frame shown before; say so rather than let them pass for this one.
        StopPlayback();
        ShowStatus(QStringLiteral("%1 could not be loaded: the views still show the frame shown before.")
                       .arg(QString::fromUtf8(key)));
        return;
    }
    ShowFrame(velmora::StrToInt(frameNode->text(0).toStdString()));
}

void MainWindow::tvTreeChange() {
    if (handlerRunning_) {
        treeChangePending_ = true;
        return;
    }
    RunHandler([this] {
        QTreeWidgetItem* node = tvTree->SelectedNode();
        if (!node || !libraryLoaded_) return;
        switch (NodeLevel(node)) {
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
    UpdateStatusFields();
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
    if (handlerRunning_) return;
    pmExportPopup();
    const QList<QAction*> actions = pmExport->actions();
    const bool anyVisible = std::any_of(actions.begin(), actions.end(), [](const QAction* a) { return a->isVisible(); });
    if (anyVisible) pmExport->popup(tvTree->viewport()->mapToGlobal(pos));
}
