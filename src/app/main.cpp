// Velmora's window program. It reads no arguments and stores no settings.
#include <QApplication>

#include "mainwindow.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The display name is left unset on purpose: once set, Qt appends it to every
    // window title, which would turn "Velmora 1.1.1" into "Velmora 1.1.1 - Velmora".
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    MainWindow window;
    window.show();
    return QApplication::exec();
}
