// Seeing the frame: zoom, background, outline, drawing again when a setting changes,
// the normal colour's field, and the status bar's message.
#include <QAction>
#include <QDir>
#include <algorithm>
#include <QKeyEvent>
#include <QTreeWidget>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QUrl>

#include "core/base/integertext.h"
#include "core/render/frameview.h"
#include "directionsview.h"
#include "frameviews.h"
#include "imageview.h"
#include "librarytree.h"
#include "mainwindow.h"
#include "radiogroup.h"
#include "shownnames.h"
#include "viewoptions.h"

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
void MainWindow::ShowStatusLink(const QString& text, const QString& folder) {
    statusBar()->clearMessage();
    const QString url = QUrl::fromLocalFile(folder).toString();
    lblStatusMessage->setText(ShownText(text).toHtmlEscaped() +
                              QStringLiteral(" <a href=\"%1\">%2</a>").arg(url.toHtmlEscaped(), ShownText(folder).toHtmlEscaped()));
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

void MainWindow::ApplyBodyFilter(const QString& text) { tvTree->FilterBodies(text); }

void MainWindow::ShowClassicNames() { tvTree->ShowClassicNames(velmora::AnimationType(std::clamp(rgAType->ItemIndex(), 0, 2))); }

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            // Leaves the field for the picture, where Space plays again.
            canvasView->setFocus(Qt::ShortcutFocusReason);
            return true;
        }
    }
    if (event->type() == QEvent::ShortcutOverride) {
        // In a text or number field Space is a character, not Play.
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier) {
            event->accept();
            return false;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}
