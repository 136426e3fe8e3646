/*
 * Builds widgets that dialogs have in common and wires them to the dialog, which is their parent
 * and so deletes them. The caller supplies the object names, the texts and the functions to run,
 * and places the results in its own layout.
 */
#include "dialogrows.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

OutputPathRow MakeOutputPathRow(QDialog* dialog, const QString& text, const char* fieldName, const char* buttonName,
                                std::function<void()> edited, std::function<void()> browse) {
    OutputPathRow row;
    row.Field = new QLineEdit(text, dialog);
    row.Field->setObjectName(QLatin1String(fieldName));
    row.Browse = new QPushButton(QStringLiteral("..."), dialog);
    row.Browse->setObjectName(QLatin1String(buttonName));
    row.Browse->setFixedWidth(32);
    // Made without a parent: the caller has to add it to a layout of the dialog, which then owns
    // it.
    row.Layout = new QHBoxLayout;
    row.Layout->addWidget(row.Field, 1);
    row.Layout->addWidget(row.Browse);
    // Either function may be empty; calling an empty std::function would throw, hence the test
    // before each call.
    QObject::connect(row.Field, &QLineEdit::textEdited, dialog, [edited = std::move(edited)] {
        if (edited) edited();
    });
    QObject::connect(row.Browse, &QPushButton::clicked, dialog, [browse = std::move(browse)] {
        if (browse) browse();
    });
    return row;
}

QDialogButtonBox* MakeOkCancel(QDialog* dialog, const char* name, const QString& okText) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    buttons->setObjectName(QLatin1String(name));
    buttons->button(QDialogButtonBox::Ok)->setText(okText);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}
