#include "messagesink.h"

#include <QCoreApplication>
#include <QMessageBox>

void MessageBoxSink::ShowError(const QString& text) {
    QMessageBox::critical(owner_, QCoreApplication::applicationName(), text);
}

void MessageBoxSink::ShowMessage(const QString& text) {
    QMessageBox::information(owner_, QCoreApplication::applicationName(), text);
}
