/*
 * Picks the override or the application's folder, converting separators first so that the ending
 * check compares the native one.
 */
#include "executablefolder.h"

#include <QCoreApplication>
#include <QDir>

QString ExecutableFolder::Path() const {
    QString folder = override_.isEmpty() ? QCoreApplication::applicationDirPath() : override_;
    folder = QDir::toNativeSeparators(folder);
    if (!folder.endsWith(QDir::separator())) folder += QDir::separator();
    return folder;
}
