// Seeing the frame: zoom, background, outline, drawing again when a setting changes,
// the normal colour's field, and the status bar's fields.
#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QDir>
#include <algorithm>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>

#include "core/base/integertext.h"
#include "core/library/actioncaption.h"
#include "core/render/frameview.h"
#include "core/library/directions.h"
#include "librarytree.h"
#include "mainwindow.h"
#include "radiogroup.h"

// The factor is clamped before it is stored, so what ApplyViewSettings hands to the views lies
// between kMinZoomFactor and kMaxZoomFactor.
void MainWindow::SetZoom(velmora::Zoom zoom) {
    zoom.Factor = std::clamp(zoom.Factor, velmora::kMinZoomFactor, velmora::kMaxZoomFactor);
    zoom_ = zoom;
    ApplyViewSettings();
}

// Only the sign of `steps` counts: 3 calls ZoomIn once, just as 1 does. Both helpers get the scale
// the canvas view reports along with the stored setting.
void MainWindow::ZoomStep(int steps) {
    const double shown = canvasView->Scale();
    SetZoom(steps > 0 ? velmora::ZoomIn(zoom_, shown) : velmora::ZoomOut(zoom_, shown));
}

void MainWindow::SetBackground(const ViewBackground& background) {
    background_ = background;
    ApplyViewSettings();
}

void MainWindow::SetOutlineShown(bool shown) {
    outlineShown_ = shown;
    ApplyViewSettings();
}

// Every way of choosing (menu, tool bar, keys, wheel, settings) ends here, so that the
// views, the menu checks, the tool bar and the status bar agree.
void MainWindow::ApplyViewSettings() {
    // The views take the zoom first, because UpdateStatusFields at the end reads the canvas view's
    // scale for its zoom text.
    for (ImageView* view : {frameView, canvasView}) {
        view->SetZoom(zoom_);
        view->SetBackground(background_);
    }
    const QString zoomKey = QString::fromStdString(velmora::ZoomKey(zoom_));
    // Each zoom action carries its key as data, and the combo box entries are found by the same
    // key, so both must be filled with what ZoomKey returns.
    for (QAction* action : zoomGroup_->actions()) action->setChecked(action->data().toString() == zoomKey);
    // findData gives -1 for a zoom that has no entry, which leaves the box with no current item.
    cbZoom->setCurrentIndex(cbZoom->findData(zoomKey));
    const int backgroundIndex = int(background_.Style);
    // The order must follow the values of background_.Style, since the style's number indexes this
    // list and the combo box alike. A new style needs an entry in both, or the lookup below runs
    // past the end.
    const QList<QAction*> backgrounds = {actBackgroundChecker, actBackgroundBlack, actBackgroundColour};
    backgrounds[backgroundIndex]->setChecked(true);
    cbBackground->setCurrentIndex(backgroundIndex);
    if (actOutline->isChecked() != outlineShown_) actOutline->setChecked(outlineShown_);
    if (!outlineShown_) canvasView->SetOutline({});
    else if (currentFrameIndex_ >= 0 && std::size_t(currentFrameIndex_) < animation_.DrawFrames.size() &&
             !frameView->Bitmap().Empty()) {
        // FramePlace is asked only for an index inside DrawFrames, and the rectangle takes its
        // size from the bitmap in the frame view: a 40 by 60 bitmap placed at (12, 5) gives
        // QRect(12, 5, 40, 60).
        const velmora::CanvasPoint place = velmora::FramePlace(animation_, currentFrameIndex_);
        canvasView->SetOutline(QRect(place.X, place.Y, frameView->Bitmap().Width, frameView->Bitmap().Height));
    }
    UpdateStatusFields();
}

std::int32_t MainWindow::NormalColourForRender() const {
    // This only reads: a text that does not parse yields the last valid colour, and
    // lastValidColour_ itself is not changed here.
    return velmora::TryStrToInt(edtColor->text().toStdString()).value_or(lastValidColour_);
}

void MainWindow::MarkNormalColour(bool valid) {
    if (valid) {
        edtColor->setStyleSheet(QString());
        edtColor->setToolTip(QString());
        return;
    }
    edtColor->setStyleSheet(QStringLiteral("QLineEdit { background: #ffd0d0; color: #a00000; }"));
    const QString why = QStringLiteral("'%1' is not a whole number: frames are drawn with the normal color %2 until it is one.")
                            .arg(edtColor->text())
                            .arg(lastValidColour_);
    edtColor->setToolTip(why);
    ShowStatus(why);
}

void MainWindow::RedrawShownFrame() {
    // A redraw asked for while a handler runs is dropped, whereas tvTreeChange notes its call in
    // treeChangePending_.
    if (handlerRunning_) return;
    QTreeWidgetItem* node = tvTree->SelectedNode();
    if (!node || !libraryLoaded_ || NodeLevel(node) != 2) return;
    // Going through ShowFrameNode loads the action's file first when currentAnimKey_ names another
    // action or none.
    RunHandler([this, node] { ShowFrameNode(node); });
}

void MainWindow::ShowStatus(const QString& text) { statusBar()->showMessage(text); }

// Names the files briefly when they share a folder: D:\out\a.bmp and D:\out\b.bmp give "Saved
// a.bmp and b.bmp in D:\out". Otherwise each file is listed with its full path.
void MainWindow::ConfirmSaved(const QStringList& paths) {
    if (paths.isEmpty()) return;
    QStringList names;
    QString folder;
    bool oneFolder = true;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        const QString here = QDir::toNativeSeparators(info.absolutePath());
        if (folder.isEmpty()) folder = here;
        // `folder` stays that of the first path, and one path from elsewhere turns the flag off
        // for good.
        oneFolder = oneFolder && here == folder;
        names.append(info.fileName());
    }
    QStringList shown;
    for (const QString& path : paths) shown.append(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));
    const QString list = oneFolder ? names.join(QStringLiteral(" and ")) + QStringLiteral(" in ") + folder
                                   : shown.join(QStringLiteral(" and "));
    ShowStatus(QStringLiteral("Saved ") + list);
}

void MainWindow::UpdateStatusFields() {
    // The folder comes from the open source, not from the root field, whose text may have been
    // edited since the source was opened.
    lblStatusFolder->setText(libraryLoaded_ && source_ ? QDir::toNativeSeparators(
                                                             QString::fromStdString(source_->Root().string()))
                                                       : QString());
    const QTreeWidgetItem* node = tvTree->SelectedNode();
    // Level 0 is a body, 1 an action and 2 a frame; -1 stands for no selection and leaves all
    // three pointers below null. For a frame, the action is its parent and the body its
    // grandparent.
    const int level = node ? NodeLevel(node) : -1;
    const QTreeWidgetItem* frame = level == 2 ? node : nullptr;
    const QTreeWidgetItem* action = level == 2 ? node->parent() : level == 1 ? node : nullptr;
    const QTreeWidgetItem* body = action ? action->parent() : level == 0 ? node : nullptr;
    lblStatusBody->setText(body ? QStringLiteral("body ") + body->text(0) : QString());
    // The clamp keeps the cast within 0 to 2 even when the group reports an index outside it, such
    // as -1.
    const auto type = velmora::AnimationType(std::clamp(rgAType->ItemIndex(), 0, 2));
    lblStatusAction->setText(action ? QString::fromStdString(velmora::ActionCaption(RawNodeName(action).toStdString(), type))
                                    : QString());
    // `action` is set whenever `frame` is, as both follow from level 2, so its child count can be
    // read here.
    lblStatusFrame->setText(frame ? QString::fromStdString(velmora::FramePositionText(
                                        frame->text(0).toInt(), action->childCount()))
                                  : QString());
    lblStatusZoom->setText(QStringLiteral("zoom ") + QString::fromStdString(velmora::ZoomText(zoom_, canvasView->Scale())));
    for (QLabel* field : {lblStatusFolder, lblStatusBody, lblStatusAction, lblStatusFrame})
        field->setVisible(!field->text().isEmpty());
    // An action shows its frames once it is open: then it, or one of its frames, is
    // selected, and File offers to export it.
    actExportActionAs->setEnabled(level == 2 || (level == 1 && node->childCount() > 0));
}
