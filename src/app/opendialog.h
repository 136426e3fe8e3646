// Dialogs are shown without a nested event loop: open() returns at once, the window goes
// on painting and its jobs on reporting, and the answer arrives in a slot.
#pragma once

#include <QColorDialog>
#include <QDialog>
#include <QFileDialog>
#include <QString>
#include <QStringList>
#include <functional>
#include <utility>

// Opens `dialog` (window-modal, deleted once closed) and hands `answer(*dialog)` to
// `then` when the user accepts it; a cancelled dialog calls nothing.
template <typename Dialog, typename Answer, typename Then>
void OpenDialog(Dialog* dialog, Answer answer, Then then) {
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QDialog::accepted, dialog,
                     [dialog, answer = std::move(answer), then = std::move(then)] { then(answer(*dialog)); });
    dialog->open();
}

// What a file dialog asks for.
struct FileQuestion {
    QFileDialog::FileMode Mode = QFileDialog::ExistingFile;
    QFileDialog::AcceptMode Accept = QFileDialog::AcceptOpen;
    QString Title;
    QString Start;        // the folder or file it opens at
    QStringList Filters;  // none for a folder
    QString Filter;       // the filter chosen at first
};

// Opens a file dialog; `chosen` gets the path and the filter chosen, or the empty path
// when the user cancels.
void OpenFileDialog(QWidget* owner, const FileQuestion& question, std::function<void(const QString& path, const QString& filter)> chosen);

// Opens a colour dialog; `chosen` gets the colour, or an invalid one when the user cancels.
void OpenColourDialog(QWidget* owner, const QColor& initial, const QString& title, std::function<void(const QColor&)> chosen);
