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
#include "librarytree.h"

namespace picturesaver {

namespace {

void CheckOutsideLibrary(const velmora::AnimationSource& library, std::initializer_list<std::filesystem::path> files) {
    velmora::OutputGuard guard;
    velmora::GuardLibraryInputs(library, guard);
    for (const std::filesystem::path& file : files) guard.CheckFile(file);
}

}  // namespace

Saved SaveBmpAndPng(const velmora::Bitmap32& frame, const QString& exeFolder, const velmora::AnimationSource& library) {
    const QString bmp = exeFolder + QStringLiteral("picture.bmp");
    CheckOutsideLibrary(library, {PathFromText(bmp), std::filesystem::path("picture.png")});
    velmora::SaveBitmapAsBmp(frame, PathFromText(bmp));
    // A bare name: the PNG goes to the current working directory. Its failure ends nothing.
    const QString png = QDir::current().absoluteFilePath(QStringLiteral("picture.png"));
    try {
        velmora::WritePngFile(frame, true, 0xFF000000u, "picture.png", 5, 0);
    } catch (const velmora::Error&) {
        return {{bmp}, QDir::toNativeSeparators(png)};
    }
    return {{bmp, png}, {}};
}

QString SaveAs(const velmora::Bitmap32& picture, QString file, bool bmp, const velmora::AnimationSource& library) {
    const QString suffix = QFileInfo(file).suffix().toLower();
    if (suffix == QLatin1String("bmp")) bmp = true;
    else if (suffix == QLatin1String("png")) bmp = false;
    else file += bmp ? QStringLiteral(".bmp") : QStringLiteral(".png");
    CheckOutsideLibrary(library, {PathFromText(file)});
    if (bmp)
        velmora::SaveBitmapAsBmp(picture, PathFromText(file));
    else
        velmora::WritePngFile(picture, true, 0xFF000000u, PathFromText(file), 6, 0);
    return file;
}

QString SaveBodyCanvas(const velmora::Bitmap32& canvas, const QString& exeFolder, const QByteArray& rawBody,
                       const velmora::AnimationSource& library) {
    const std::filesystem::path path = PathFromText(exeFolder + QStringLiteral("export")) / PathFromRawName(rawBody + ".bmp");
    CheckOutsideLibrary(library, {path});
    velmora::SaveBitmapAsBmp(canvas, path);
    return QString::fromStdString(path.string());
}

QString SavePalette(const std::vector<velmora::TBINColor>& palette, const QString& exeFolder,
                    const velmora::AnimationSource& library) {
    const QString file = exeFolder + QStringLiteral("palette.txt");
    CheckOutsideLibrary(library, {PathFromText(file)});
    velmora::WriteFileBytes(PathFromText(file), velmora::UOFiddlerPaletteText(palette));
    return file;
}

QString SavedText(const QStringList& paths) {
    if (paths.isEmpty()) return {};
    QStringList names;
    QString folder;
    bool oneFolder = true;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        const QString here = QDir::toNativeSeparators(info.absolutePath());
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
