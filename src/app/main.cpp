// Velmora's window program: velmora [PATH]. With PATH it opens that library folder or
// BIN file at start; without it the previous run's library and choices come back.
// --help and --version print their text and end without opening a window.
#include <QApplication>
#include <QSettings>
#include <cstdio>

#include "mainwindow.h"
#include "startargs.h"

int main(int argc, char** argv) {
    // The arguments are read before QApplication, which needs a display.
    QStringList args;
    for (int i = 0; i < argc; ++i) args.append(QString::fromLocal8Bit(argv[i]));
    const StartArgs start = ReadStartArgs(args);
    if (start.What != StartArgs::Then::Run) {
        const QByteArray text = start.Text.toLocal8Bit();
        std::FILE* out = start.What == StartArgs::Then::Print ? stdout : stderr;
        std::fwrite(text.constData(), 1, std::size_t(text.size()), out);
        return start.What == StartArgs::Then::Print ? 0 : 2;
    }
    QApplication app(argc, argv);
    // The display name is left unset on purpose: once set, Qt appends it to every
    // window title, which would turn "Velmora 1.1.1" into "Velmora 1.1.1 - Velmora".
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    QApplication::setOrganizationName(QStringLiteral("Velmora"));
    MainWindow window;
    window.SetSettingsStore(std::make_unique<QSettings>());
    window.RestoreSettings();
    window.show();
    window.StartWith(start.Path);
    return QApplication::exec();
}
