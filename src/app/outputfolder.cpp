/*
 * Works out where output files go by testing folders in turn when a path is asked for, so the
 * answer follows changes on disk. A chosen folder comes first, then the executable's folder, then
 * the user's own folders. Only the choice is kept in the settings.
 */
#include "outputfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace {

const QString kOutputKey = QStringLiteral("output/folder");

QString WithSeparator(QString folder) {
    folder = QDir::toNativeSeparators(QDir::cleanPath(QDir(folder).absolutePath()));
    if (!folder.endsWith(QDir::separator())) folder += QDir::separator();
    return folder;
}

bool WritableFolder(const QString& folder) {
    const QFileInfo info(folder);
    return info.isDir() && info.isWritable();
}

}  // namespace

bool OutputFolder::CanWriteIn(const QString& folder) {
    if (folder.isEmpty()) return false;
    QFileInfo info(QDir::cleanPath(QDir(folder).absolutePath()));
    // A missing folder is made when the first file goes in: what counts is the nearest
    // folder above it, and that nothing in between is a file.
    while (!info.exists()) {
        // Climbs one level at a time: for a missing /a/b/c with only /a present it tries /a/b,
        // then /a. A root is its own parent, so a missing root ends the loop.
        const QString parent = info.absolutePath();
        if (parent == info.absoluteFilePath()) return false;
        info = QFileInfo(parent);
    }
    return WritableFolder(info.absoluteFilePath());
}

QString OutputFolder::WritableOr(const QString& folder, const QString& fallback) {
    return CanWriteIn(folder) ? folder : fallback;
}

QString OutputFolder::Default() const {
    const QString executable = executable_.isEmpty() ? QCoreApplication::applicationDirPath() : executable_;
    // The executable's own folder only when it exists: a missing one is no portable copy.
    if (WritableFolder(executable)) return WithSeparator(executable);
    QString base = userFiles_;
    if (base.isEmpty()) base = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (base.isEmpty() || !CanWriteIn(base)) base = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The home folder is the last resort and is taken without a test.
    if (base.isEmpty() || !CanWriteIn(base)) base = QDir::homePath();
    return WithSeparator(QDir(base).filePath(QStringLiteral("Velmora")));
}

QString OutputFolder::Path() const {
    // An unwritable choice is passed over but not forgotten, so it counts again once it can be
    // written.
    if (!chosen_.isEmpty() && CanWriteIn(chosen_)) return WithSeparator(chosen_);
    return Default();
}

void OutputFolder::Choose(const QString& folder) {
    chosen_ = folder.isEmpty() ? QString() : QDir::toNativeSeparators(QDir::cleanPath(folder));
}

QString OutputFolder::PngFolder() const {
    const QString current = QDir::currentPath();
    // The working folder has to exist already, hence WritableFolder and not CanWriteIn.
    return WritableFolder(current) ? WithSeparator(current) : Path();
}

void OutputFolder::Make() const { QDir().mkpath(Path()); }

// A missing key reads as an empty text, which Choose takes as no choice.
void OutputFolder::Restore(const QSettings& store) { Choose(store.value(kOutputKey).toString()); }

void OutputFolder::Store(QSettings& store) const {
    if (chosen_.isEmpty())
        store.remove(kOutputKey);
    else
        store.setValue(kOutputKey, chosen_);
}
