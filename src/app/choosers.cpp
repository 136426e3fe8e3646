/*
 * Passes the questions for a folder, a file or a colour on to OpenFileDialog and OpenColourDialog,
 * with owner_ as the window they belong to. The file questions differ only in the mode, accept
 * role, title, start and filters they fill in, and the answer travels back through the function
 * handed over, not through a return value.
 */
#include "choosers.h"

#include "opendialog.h"

void DialogChoosers::ChooseFolder(const QString& title, const QString& start, Chosen chosen) {
    // The dialog answers with a path and a filter; a folder has no filter, so the lambda drops the
    // second value.
    OpenFileDialog(owner_, {.Mode = QFileDialog::Directory, .Accept = QFileDialog::AcceptOpen, .Title = title, .Start = start, .Filters = {}, .Filter = {}},
                   [chosen = std::move(chosen)](const QString& folder, const QString&) { chosen(folder); });
}

void DialogChoosers::ChooseOpenFile(const QString& title, const QString& start, const QStringList& filters, Chosen chosen) {
    OpenFileDialog(owner_,
                   {.Mode = QFileDialog::ExistingFile, .Accept = QFileDialog::AcceptOpen, .Title = title, .Start = start, .Filters = filters, .Filter = {}},
                   [chosen = std::move(chosen)](const QString& file, const QString&) { chosen(file); });
}

void DialogChoosers::ChooseSaveFile(const QString& title, const QString& suggested, const QStringList& filters,
                                    std::function<void(const QString&, const QString&)> chosen) {
    // value(0) gives an empty string for an empty filter list, where indexing the list would be
    // out of range.
    OpenFileDialog(owner_,
                   {.Mode = QFileDialog::AnyFile,
                    .Accept = QFileDialog::AcceptSave,
                    .Title = title,
                    .Start = suggested,
                    .Filters = filters,
                    .Filter = filters.value(0)},
                   std::move(chosen));
}

void DialogChoosers::ChooseColour(const QColor& initial, std::function<void(const QColor&)> chosen) {
    OpenColourDialog(owner_, initial, QStringLiteral("Background colour"), std::move(chosen));
}
