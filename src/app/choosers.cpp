#include "choosers.h"

#include <QColorDialog>
#include <QDir>
#include <QFileDialog>

QString DialogChoosers::ChooseFolder(const QString& title) {
    const QString folder = QFileDialog::getExistingDirectory(owner_, title, QString(), QFileDialog::ShowDirsOnly);
    return folder.isEmpty() ? folder : QDir::toNativeSeparators(folder);
}

QString DialogChoosers::ChooseSaveFile(const QString& title, const QString& suggested, const QStringList& filters,
                                       QString& filter) {
    const QString file = QFileDialog::getSaveFileName(owner_, title, suggested, filters.join(QStringLiteral(";;")), &filter);
    return file.isEmpty() ? file : QDir::toNativeSeparators(file);
}

QColor DialogChoosers::ChooseColour(const QColor& initial) {
    return QColorDialog::getColor(initial, owner_, QStringLiteral("Background colour"));
}
