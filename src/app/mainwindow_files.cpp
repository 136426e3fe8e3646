// Pictures and the palette written beside the executable.
#include <QAction>

#include "core/base/filewrite.h"
#include "core/format/palettefiles.h"
#include "core/picture/bmp.h"
#include "core/picture/png.h"
#include "imageview.h"
#include "librarytree.h"
#include "mainwindow.h"

// Both files are made from the bitmap in the frame view, not from the canvas, so they hold the
// single frame as it is shown.
void MainWindow::mniSaveBMPClick() {
    RunHandler([this] {
        velmora::SaveBitmapAsBmp(frameView->Bitmap(), PathFromText(exeFolder_.Path() + QStringLiteral("picture.bmp")));
        // A bare name: the PNG goes to the current working directory. Its result is not looked at.
        (void)velmora::SaveBitmapAsPng(frameView->Bitmap(), true, 0xFF000000u, "picture.png", 5, 0);
    });
}

void MainWindow::mniSaveimageClick() {
    RunHandler([this] {
        QTreeWidgetItem* node = tvTree->SelectedNode();
        // The body is looked for two levels up: from a node on level 2 that is the root of its
        // branch, while an action or a body gives null and nothing is saved.
        QTreeWidgetItem* body = node && node->parent() ? node->parent()->parent() : nullptr;
        if (!body) return;
        const std::filesystem::path path =
            PathFromText(exeFolder_.Path() + QStringLiteral("export")) / PathFromRawName(RawNodeName(body) + ".bmp");
        velmora::SaveBitmapAsBmp(canvasView->Bitmap(), path);
        body->setExpanded(false);
    });
}

void MainWindow::mniExportUOFiddlerpaletteClick() {
    RunHandler([this] {
        // The palette comes from animation_, the action loaded last, whichever node is selected
        // now.
        velmora::WriteFileBytes(PathFromText(exeFolder_.Path() + QStringLiteral("palette.txt")),
                                velmora::UOFiddlerPaletteText(animation_.BinPalette));
    });
}
