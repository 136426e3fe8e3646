// Pictures and the palette written beside the executable.
#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QStatusBar>

#include "core/base/filewrite.h"
#include "core/base/outputguard.h"
#include "core/format/palettefiles.h"
#include "core/library/libraryinputs.h"
#include "core/picture/bmp.h"
#include "core/picture/png.h"
#include "imageview.h"
#include "librarytree.h"
#include "mainwindow.h"

namespace {

// Nothing the library holds is written, whichever way a path leads there.
void CheckOutsideLibrary(const velmora::AnimationSource& library, std::initializer_list<std::filesystem::path> files) {
    velmora::OutputGuard guard;
    velmora::GuardLibraryInputs(library, guard);
    for (const std::filesystem::path& file : files) guard.CheckFile(file);
}

}  // namespace

void MainWindow::mniSaveBMPClick() {
    RunHandler([this] {
        const QString bmp = exeFolder_.Path() + QStringLiteral("picture.bmp");
        CheckOutsideLibrary(LibrarySource(), {PathFromText(bmp), std::filesystem::path("picture.png")});
        velmora::SaveBitmapAsBmp(frameView->Bitmap(), PathFromText(bmp));
        // A bare name: the PNG goes to the current working directory. Its failure ends nothing.
        const QString png = QDir::current().absoluteFilePath(QStringLiteral("picture.png"));
        try {
            velmora::WritePngFile(frameView->Bitmap(), true, 0xFF000000u, "picture.png", 5, 0);
        } catch (const velmora::Error&) {
            ConfirmSaved({bmp});
            ShowStatus(statusBar()->currentMessage() + QStringLiteral("; %1 could not be written").arg(QDir::toNativeSeparators(png)));
            return;
        }
        ConfirmSaved({bmp, png});
    });
}

void MainWindow::SaveFrameAs() {
    RunHandler([this] {
        const QString framePng = QStringLiteral("Frame as PNG (*.png)");
        const QString frameBmp = QStringLiteral("Frame as BMP (*.bmp)");
        const QString canvasPng = QStringLiteral("Canvas as PNG (*.png)");
        const QString canvasBmp = QStringLiteral("Canvas as BMP (*.bmp)");
        if (frameView->Bitmap().Empty()) {
            ShowStatus(QStringLiteral("No frame is shown: select a frame first."));
            return;
        }
        QString filter = framePng;
        QString file = choosers_->ChooseSaveFile(QStringLiteral("Save frame as"), QDir::current().filePath(QStringLiteral("frame.png")),
                                                 {framePng, frameBmp, canvasPng, canvasBmp}, filter);
        if (file.isEmpty()) return;
        const bool canvas = filter == canvasPng || filter == canvasBmp;
        const QString suffix = QFileInfo(file).suffix().toLower();
        bool bmp = filter == frameBmp || filter == canvasBmp;
        if (suffix == QLatin1String("bmp")) bmp = true;
        else if (suffix == QLatin1String("png")) bmp = false;
        else file += bmp ? QStringLiteral(".bmp") : QStringLiteral(".png");
        const velmora::Bitmap32& picture = canvas ? canvasView->Bitmap() : frameView->Bitmap();
        CheckOutsideLibrary(LibrarySource(), {PathFromText(file)});
        if (bmp)
            velmora::SaveBitmapAsBmp(picture, PathFromText(file));
        else
            velmora::WritePngFile(picture, true, 0xFF000000u, PathFromText(file), 6, 0);
        ConfirmSaved({file});
    });
}

void MainWindow::mniSaveimageClick() {
    RunHandler([this] {
        QTreeWidgetItem* node = tvTree->SelectedNode();
        QTreeWidgetItem* body = node && node->parent() ? node->parent()->parent() : nullptr;
        if (!body) return;
        const std::filesystem::path path =
            PathFromText(exeFolder_.Path() + QStringLiteral("export")) / PathFromRawName(RawNodeName(body) + ".bmp");
        CheckOutsideLibrary(LibrarySource(), {path});
        velmora::SaveBitmapAsBmp(canvasView->Bitmap(), path);
        body->setExpanded(false);
        ConfirmSaved({QString::fromStdString(path.string())});
    });
}

void MainWindow::mniExportUOFiddlerpaletteClick() {
    RunHandler([this] {
        const QString file = exeFolder_.Path() + QStringLiteral("palette.txt");
        CheckOutsideLibrary(LibrarySource(), {PathFromText(file)});
        velmora::WriteFileBytes(PathFromText(file), velmora::UOFiddlerPaletteText(document_.Animation().BinPalette));
        ConfirmSaved({file});
    });
}
