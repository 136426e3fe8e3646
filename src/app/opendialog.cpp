/*
 * Builds file and colour dialogs that delete themselves once closed, and passes the answer to a
 * callback from the finished signal. Each function returns as soon as the dialog is open.
 */
#include "opendialog.h"

void OpenFileDialog(QWidget* owner, const FileQuestion& question, std::function<void(const QString&, const QString&)> chosen) {
    auto* dialog = new QFileDialog(owner, question.Title, question.Start);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(question.Mode);
    dialog->setAcceptMode(question.Accept);
    if (question.Mode == QFileDialog::Directory) dialog->setOption(QFileDialog::ShowDirsOnly);
    if (!question.Filters.isEmpty()) dialog->setNameFilters(question.Filters);
    // The filter is selected after the list is set, because it is picked from among the dialog's
    // name filters.
    if (!question.Filter.isEmpty()) dialog->selectNameFilter(question.Filter);
    // `finished` arrives for accepting and cancelling alike, so the callback hears of both. The
    // dialog can still be read here, since deletion on close waits for the event loop.
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, chosen = std::move(chosen)](int result) {
        const QStringList files = dialog->selectedFiles();
        if (result == QDialog::Accepted && !files.isEmpty())
            chosen(files.front(), dialog->selectedNameFilter());
        else
            chosen(QString(), QString());
    });
    dialog->open();
}

void OpenColourDialog(QWidget* owner, const QColor& initial, const QString& title, std::function<void(const QColor&)> chosen) {
    auto* dialog = new QColorDialog(initial, owner);
    dialog->setWindowTitle(title);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, chosen = std::move(chosen)](int result) {
        chosen(result == QDialog::Accepted ? dialog->selectedColor() : QColor());
    });
    dialog->open();
}
