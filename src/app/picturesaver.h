// Writing the shown pictures and the palette: into the output folder where the menu
// items put them, or where the user chose. Nothing the library holds is written,
// whichever way a path leads there; each call raises velmora::Error when the guard
// refuses a path or a write fails, and returns the files it wrote.
#pragma once

#include <QString>
#include <QStringList>
#include <filesystem>
#include <vector>

#include "core/base/types.h"
#include "core/library/animationsource.h"

namespace picturesaver {

// "Save BMP": picture.bmp in `outputFolder`, and picture.png in `pngFolder` unless
// it cannot be written there (then `PngFailed` names it). Missing folders are made.
struct Saved {
    QStringList Files;
    QString PngFailed;
};
Saved SaveBmpAndPng(const velmora::Bitmap32& frame, const QString& outputFolder, const QString& pngFolder,
                    const velmora::AnimationSource& library);

// "Save frame as...": `file` as BMP or PNG, the suffix added when it has neither.
QString SaveAs(const velmora::Bitmap32& picture, QString file, bool bmp, const velmora::AnimationSource& library);

// The canvas as <output>/export/<body>.bmp, the export folder made when missing.
QString SaveBodyCanvas(const velmora::Bitmap32& canvas, const QString& outputFolder, const QByteArray& rawBody,
                       const velmora::AnimationSource& library);

// The palette as <output>/palette.txt, as UOFiddler reads it.
QString SavePalette(const std::vector<velmora::PaletteColour>& palette, const QString& outputFolder,
                    const velmora::AnimationSource& library);

// What the status bar says of files saved: "Saved a and b in <folder>", or each path whole.
QString SavedText(const QStringList& paths);

}  // namespace picturesaver
