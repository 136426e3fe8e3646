// Starting and remembering: the settings of the previous run, the library given at
// start, files and folders dropped onto the window, and the Help menu.
#include <QDir>
#include <algorithm>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QSettings>
#include <QSplitter>
#include <QUrl>

#include "actionexporter.h"
#include "core/library/directions.h"
#include "librarytree.h"
#include "core/base/integertext.h"
#include "mainwindow.h"
#include "radiogroup.h"
#include "viewoptions.h"

// VELMORA_VERSION comes from the project's version in CMake, the one place it is set.

namespace {

// RestoreSettings and StoreSettings share these keys; a renamed key loses the value users have
// stored under the old one.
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
    // "/lib/400/a.bin" passes, as its folder "400" reads as a number; "/home/pictures/a.bin" does
    // not. The absolute folder is used so that a bare file name is judged by the folder it lies
    // in.
    return velmora::TryStrToInt(QFile::encodeName(file.absoluteDir().dirName()).toStdString()).has_value();
}

}  // namespace

// Takes ownership. With no store, RestoreSettings fills in just the default folder and
// StoreSettings does nothing.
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
    // A stored index may not fit the group: with three items, 7 becomes 2 and -1 becomes 0. Text
    // that is no number reads as 0.
    rgBlend->SetItemIndex(std::clamp(store.value(kBlendKey, 0).toInt(), 0, rgBlend->ItemCount() - 1));
    // Without a stored colour the field keeps the text it already has.
    if (store.contains(kColourKey)) edtColor->setText(store.value(kColourKey).toString());
    rgAType->SetItemIndex(std::clamp(store.value(kTypeKey, 0).toInt(), 0, rgAType->ItemCount() - 1));
    viewOptions_->Restore(store);
    // Rate and direction go through the window's setters, which let Playback correct a stray value
    // and then bring the tool bar's controls in line with it.
    SetFramesPerSecond(store.value(kFpsKey, kDefaultFramesPerSecond).toInt());
    SetPlayDirection(store.value(kDirectionKey, velmora::kAllDirections).toInt());
    // A missing key gives an empty array, which restoreState refuses, leaving the splitter as it
    // is.
    splMain->restoreState(store.value(kSplitMainKey).toByteArray());
    splInfo->restoreState(store.value(kSplitInfoKey).toByteArray());
    splViews->restoreState(store.value(kSplitViewsKey).toByteArray());
    bodyExporter_->Restore(store);
    actionExporter_->Restore(store);
}

void MainWindow::StoreSettings() const {
    if (!settings_) return;
    QSettings& store = *settings_;
    // A loaded library's root is preferred to the field, which may hold a path typed but not
    // loaded.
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
    // Writes to disk now instead of waiting for the event loop or the store's destructor.
    store.sync();
}

// Call after RestoreSettings: with no `root` given, the folder it put in the field is the one
// tested and loaded.
void MainWindow::StartWith(const QString& root) {
    if (!root.isEmpty()) {
        rootEdit->setText(QDir::toNativeSeparators(root));
    } else if (!settings_ || !settings_->contains(kFolderKey) || !QFileInfo(rootEdit->text()).isDir()) {
        return;  // nothing remembered to load: the first run waits for the user
    }
    btnDirectoryClick();
}

// `opened` may be empty. For a folder it runs as soon as btnDirectoryClick returns, for a loose
// file after ShowFileAlone, and for a file in a body folder from the scan's callback, whether or
// not the action was found. It does not run when the path does not exist.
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
    // `root` is a copy, so moving it up leaves `body` in place: "/lib/400/a.bin" gives root
    // "/lib", body name "400" and file name "a.bin".
    QDir body = info.absoluteDir();
    QDir root = body;
    if (!root.cdUp()) return;
    rootEdit->setText(QDir::toNativeSeparators(root.absolutePath()));
    const QString bodyName = body.dirName();
    const QString fileName = info.fileName();
    const QString filePath = QDir::toNativeSeparators(info.absoluteFilePath());
    RunHandler([this, root, bodyName, fileName, filePath, opened] {
        // Everything is captured by value, since the callback may run after OpenPath has returned.
        StartScan(PathFromText(root.absolutePath()), [this, bodyName, fileName, filePath, opened] {
            // The tree is searched by names as the file system has them, so both texts are encoded
            // back to bytes.
            if (QTreeWidgetItem* action = tvTree->FindAction(QFile::encodeName(bodyName), QFile::encodeName(fileName))) {
                tvTree->setCurrentItem(action);
                // The children are counted after the action is selected, so any that selecting it
                // adds are included. The first frame then becomes the selection.
                if (action->childCount() > 0) tvTree->setCurrentItem(action->child(0));
                if (opened) opened();
                return;
            }
            // The scan went through but lists no such action: the library stays open, and both log
            // and status bar say why nothing is selected.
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
    // Looks at the first item alone, as dropEvent does: of several files dragged together, that
    // one is opened.
    if (!urls.isEmpty() && urls.front().isLocalFile()) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    // The empty test has to come first, since front() on an empty list is undefined.
    if (urls.isEmpty() || !urls.front().isLocalFile()) return;
    event->acceptProposedAction();
    OpenPath(urls.front().toLocalFile());
}

void MainWindow::ShowShortcuts() {
    // A tab parts each key from what it does, so a new entry needs one as well.
    messages_->ShowMessage(QStringLiteral(
        "Keyboard shortcuts\n\n"
        "Ctrl+O\tOpen library...\n"
        "F5\tReload the library\n"
        "Enter\tLoad the folder typed in the path field\n"
        "Ctrl+S\tSave frame as...\n"
        "Ctrl+E\tExport action as... (sheet, GIF, WebP, PNG frames)\n"
        "Ctrl+B\tBuild action from frames... (a sprite sheet or PNG frames into a BIN file)\n"
        "Ctrl+Q\tQuit\n"
        "Up, Down\tPrevious, next node of the tree (frames while paused)\n"
        "Space\tPlay / pause the opened action\n"
        "Ctrl++, Ctrl+-\tZoom in, out (also Ctrl + mouse wheel)\n"
        "Ctrl+0\tActual size (1x)\n"
        "Ctrl+9\tFit the views\n"
        "Menu key\tThe tree's menu for the selected node"));
}

void MainWindow::ShowAbout() {
    // QStringLiteral accepts nothing but a string literal, so the build has to define
    // VELMORA_VERSION with its quotes.
    messages_->ShowMessage(QStringLiteral("Velmora %1\n\nViews the creature animations of Ultima Online's Enhanced Client "
                                          "and converts them for the classic client's tools.")
                               .arg(QStringLiteral(VELMORA_VERSION)));
}
