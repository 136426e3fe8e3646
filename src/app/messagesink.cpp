/*
 * Shows errors and notices as message boxes that are opened without waiting, so callers go on
 * while the box is still on screen, and a follow-up runs from the box's finished signal.
 */
#include "messagesink.h"

#include <QCoreApplication>
#include <QMessageBox>

namespace {

QMessageBox* OpenBox(QWidget* owner, QMessageBox::Icon icon, const QString& text) {
    auto* box = new QMessageBox(icon, QCoreApplication::applicationName(), text, QMessageBox::Ok, owner);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Without an owner there is no window to block, so the box blocks the whole application.
    box->setWindowModality(owner ? Qt::WindowModal : Qt::ApplicationModal);
    box->open();
    return box;
}

}  // namespace

void MessageBoxSink::ShowError(const QString& text) { OpenBox(owner_, QMessageBox::Critical, text); }

void MessageBoxSink::ShowMessage(const QString& text) { OpenBox(owner_, QMessageBox::Information, text); }

void MessageBoxSink::ShowMessageThen(const QString& text, std::function<void()> dismissed) {
    QMessageBox* box = OpenBox(owner_, QMessageBox::Information, text);
    QObject::connect(box, &QDialog::finished, box, [dismissed = std::move(dismissed)](int) {
        if (dismissed) dismissed();
    });
}
