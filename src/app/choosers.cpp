#include "choosers.h"

#include <QColorDialog>
#include <QDir>
#include <QFileDialog>

QString DialogChoosers::ChooseFolder(const QString& title, const QString& start) {
    const QString folder = QFileDialog::getExistingDirectory(owner_, title, start, QFileDialog::ShowDirsOnly);
    return folder.isEmpty() ? folder : QDir::toNativeSeparators(folder);
}

QString DialogChoosers::ChooseOpenFile(const QString& title, const QString& start, const QStringList& filters) {
    const QString file = QFileDialog::getOpenFileName(owner_, title, start, filters.join(QStringLiteral(";;")));
    return file.isEmpty() ? file : QDir::toNativeSeparators(file);
}

QString DialogChoosers::ChooseSaveFile(const QString& title, const QString& suggested, const QStringList& filters,
                                       QString& filter) {
    const QString file = QFileDialog::getSaveFileName(owner_, title, suggested, filters.join(QStringLiteral(";;")), &filter);
    return file.isEmpty() ? file : QDir::toNativeSeparators(file);
}

QColor DialogChoosers::ChooseColour(const QColor& initial) {
    return QColorDialog::getColor(initial, owner_, QStringLiteral("Background colour"));
}
