// The window's side of saving pictures and the palette: the slots read the views and
// the tree and call picturesaver, which writes; the status bar says what was saved.
#include <QDir>
#include <QStatusBar>

#include "imageview.h"
#include "librarytree.h"
#include "mainwindow.h"
#include "picturesaver.h"

// A failed BMP raises out of SaveBmpAndPng and skips the status lines; a failed PNG comes back in
// PngFailed, with the BMP still confirmed.
void MainWindow::mniSaveBMPClick() {
    RunHandler([this] {
        const picturesaver::Saved saved = picturesaver::SaveBmpAndPng(frameView->Bitmap(), exeFolder_.Path(), LibrarySource());
        ConfirmSaved(saved.Files);
        // Appends to the message ConfirmSaved has just shown, so it has to come after that call.
        if (!saved.PngFailed.isEmpty())
            ShowStatus(statusBar()->currentMessage() + QStringLiteral("; %1 could not be written").arg(saved.PngFailed));
    });
}

void MainWindow::SaveFrameAs() {
    RunHandler([this] {
        const QString framePng = QStringLiteral("Frame as PNG (*.png)");
        const QString frameBmp = QStringLiteral("Frame as BMP (*.bmp)");
        const QString canvasPng = QStringLiteral("Canvas as PNG (*.png)");
        const QString canvasBmp = QStringLiteral("Canvas as BMP (*.bmp)");
        // Tested before the chooser opens; an empty frame view turns away the canvas choices too.
        if (frameView->Bitmap().Empty()) {
            ShowStatus(QStringLiteral("No frame is shown: select a frame first."));
            return;
        }
        // Goes in as the first choice and is read again after the call to learn which of the four
        // was picked.
        QString filter = framePng;
        const QString file = choosers_->ChooseSaveFile(QStringLiteral("Save frame as"), QDir::current().filePath(QStringLiteral("frame.png")),
                                                       {framePng, frameBmp, canvasPng, canvasBmp}, filter);
        if (file.isEmpty()) return;
        const bool canvas = filter == canvasPng || filter == canvasBmp;
        const bool bmp = filter == frameBmp || filter == canvasBmp;
        // The filter decides between frame and canvas, but its BMP or PNG part counts just when
        // the file name has neither suffix.
        ConfirmSaved({picturesaver::SaveAs(canvas ? canvasView->Bitmap() : frameView->Bitmap(), file, bmp, LibrarySource())});
    });
}

void MainWindow::mniSaveimageClick() {
    RunHandler([this] {
        QTreeWidgetItem* node = tvTree->SelectedNode();
        // Two levels up from a frame is its body. With a body or an action selected this is null,
        // and nothing is saved.
        QTreeWidgetItem* body = node && node->parent() ? node->parent()->parent() : nullptr;
        if (!body) return;
        const QString saved = picturesaver::SaveBodyCanvas(canvasView->Bitmap(), exeFolder_.Path(), RawNodeName(body), LibrarySource());
        // Comes after the save, so the body stays open when the save raises an error.
        body->setExpanded(false);
        ConfirmSaved({saved});
    });
}

void MainWindow::mniExportUOFiddlerpaletteClick() {
    RunHandler([this] {
        ConfirmSaved({picturesaver::SavePalette(document_.Animation().BinPalette, exeFolder_.Path(), LibrarySource())});
    });
}

void MainWindow::ConfirmSaved(const QStringList& paths) {
    if (!paths.isEmpty()) ShowStatus(picturesaver::SavedText(paths));
}
