// Velmora's window program: velmora [ROOT]. With ROOT it loads that library at start;
// without it the previous run's library and choices come back.
#include <QApplication>
#include <QSettings>

#include "mainwindow.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The display name is left unset on purpose: once set, Qt appends it to every
    // window title, which would turn "Velmora 1.1.1" into "Velmora 1.1.1 - Velmora".
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    QApplication::setOrganizationName(QStringLiteral("Velmora"));
    MainWindow window;
    window.SetSettingsStore(std::make_unique<QSettings>());
    window.RestoreSettings();
    window.show();
    const QStringList args = QApplication::arguments();
    window.StartWith(args.size() > 1 ? args.at(1) : QString());
    return QApplication::exec();
}
