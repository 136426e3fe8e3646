/*
 * Writes pictures and palettes to disk for the window. Every save first settles its full target
 * paths, then checks them against the library's inputs, and makes folders and writes after that,
 * so a refused path leaves nothing behind. SaveAs makes no folder and expects the chosen one to
 * exist. The paths the saves return are what SavedText turns into one sentence.
 */
#include "picturesaver.h"

#include <QDir>
#include <QFileInfo>
#include <initializer_list>

#include "core/base/error.h"
#include "core/base/filewrite.h"
#include "core/base/outputguard.h"
#include "core/format/palettefiles.h"
#include "core/library/libraryinputs.h"
#include "core/picture/bmp.h"
#include "core/picture/png.h"
#include "pathtext.h"

namespace picturesaver {

namespace {

// The guard is filled from the library before the first check and built anew for each save, so it
// matches the library as it is at that moment.
void CheckOutsideLibrary(const velmora::AnimationSource& library, std::initializer_list<std::filesystem::path> files) {
    velmora::OutputGuard guard;
    velmora::GuardLibraryInputs(library, guard);
    for (const std::filesystem::path& file : files) guard.CheckFile(file);
}

// A folder that cannot be made is left to the write, whose error names the file.
void MakeFolderOf(const std::filesystem::path& file) {
    std::error_code ignored;
    std::filesystem::create_directories(file.parent_path(), ignored);
}

}  // namespace

Saved SaveBmpAndPng(const velmora::Bitmap32& frame, const QString& outputFolder, const QString& pngFolder,
                    const velmora::AnimationSource& library) {
    // The folders are joined by plain concatenation and must end with a separator: "/out/" gives
    // "/out/picture.bmp", but "/out" would give "/outpicture.bmp".
    const QString bmp = outputFolder + QStringLiteral("picture.bmp");
    const QString png = pngFolder + QStringLiteral("picture.png");
    // Both paths are checked before either is written, and outside the try below: a refused PNG
    // path ends the whole save instead of counting as a failed PNG.
    CheckOutsideLibrary(library, {PathFromText(bmp), PathFromText(png)});
    MakeFolderOf(PathFromText(bmp));
    velmora::SaveBitmapAsBmp(frame, PathFromText(bmp));
    // The PNG is a courtesy: its failure ends nothing.
    try {
        MakeFolderOf(PathFromText(png));
        velmora::WritePngFile(frame, true, 0xFF000000u, PathFromText(png), 5, 0);
    } catch (const velmora::Error&) {
        return {{bmp}, QDir::toNativeSeparators(png)};
    }
    return {{bmp, png}, {}};
}

// A suffix the user typed wins over `bmp`, in any letter case: "a.PNG" is written as PNG even with
// `bmp` true. Any other suffix stays and gets one added, so "a.jpg" with `bmp` false becomes
// "a.jpg.png".
QString SaveAs(const velmora::Bitmap32& picture, QString file, bool bmp, const velmora::AnimationSource& library) {
    const QString suffix = QFileInfo(file).suffix().toLower();
    if (suffix == QLatin1String("bmp")) bmp = true;
    else if (suffix == QLatin1String("png")) bmp = false;
    else file += bmp ? QStringLiteral(".bmp") : QStringLiteral(".png");
    // Checked after the suffix is settled, so the guard sees the name that is written.
    CheckOutsideLibrary(library, {PathFromText(file)});
    if (bmp)
        velmora::SaveBitmapAsBmp(picture, PathFromText(file));
    else
        velmora::WritePngFile(picture, true, 0xFF000000u, PathFromText(file), 6, 0);
    return file;
}

QString SaveBodyCanvas(const velmora::Bitmap32& canvas, const QString& outputFolder, const QByteArray& rawBody,
                       const velmora::AnimationSource& library) {
    // The suffix joins the raw bytes before the conversion, so off Windows a body name that is not
    // UTF-8 keeps its bytes.
    const std::filesystem::path path = PathFromText(outputFolder + QStringLiteral("export")) / PathFromRawName(rawBody + ".bmp");
    CheckOutsideLibrary(library, {path});
    MakeFolderOf(path);
    velmora::SaveBitmapAsBmp(canvas, path);
    return QString::fromStdString(path.string());
}

QString SavePalette(const std::vector<velmora::PaletteColour>& palette, const QString& outputFolder,
                    const velmora::AnimationSource& library) {
    const QString file = outputFolder + QStringLiteral("palette.txt");
    CheckOutsideLibrary(library, {PathFromText(file)});
    MakeFolderOf(PathFromText(file));
    velmora::WriteFileBytes(PathFromText(file), velmora::UOFiddlerPaletteText(palette));
    return file;
}

// "/out/picture.bmp" and "/out/picture.png" give "Saved picture.bmp and picture.png in /out"; with
// the second in "/b", both paths are written whole.
QString SavedText(const QStringList& paths) {
    if (paths.isEmpty()) return {};
    QStringList names;
    QString folder;
    bool oneFolder = true;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        const QString here = QDir::toNativeSeparators(info.absolutePath());
        // The first path's folder is the one the others are compared with.
        if (folder.isEmpty()) folder = here;
        oneFolder = oneFolder && here == folder;
        names.append(info.fileName());
    }
    QStringList shown;
    for (const QString& path : paths) shown.append(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));
    const QString list = oneFolder ? names.join(QStringLiteral(" and ")) + QStringLiteral(" in ") + folder
                                   : shown.join(QStringLiteral(" and "));
    return QStringLiteral("Saved ") + list;
}

}  // namespace picturesaver
