// The rows the window's dialogs share: where to write (a path field and its "..."
// button) and the OK/Cancel buttons, made and wired the same way in each dialog.
#pragma once

#include <QString>
#include <functional>

class QDialog;
class QDialogButtonBox;
class QHBoxLayout;
class QLineEdit;
class QPushButton;

struct OutputPathRow {
    QLineEdit* Field = nullptr;
    QPushButton* Browse = nullptr;
    QHBoxLayout* Layout = nullptr;
};

// A path field holding `text` and its "..." button. `edited` runs when the user types in
// the field (not when the dialog sets its text); `browse` runs on the button.
OutputPathRow MakeOutputPathRow(QDialog* dialog, const QString& text, const char* fieldName, const char* buttonName,
                                std::function<void()> edited, std::function<void()> browse);

// OK and Cancel, OK captioned `okText`, accepting and rejecting `dialog`.
QDialogButtonBox* MakeOkCancel(QDialog* dialog, const char* name, const QString& okText);
