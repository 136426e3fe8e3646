// What the window program's command line asks: velmora [PATH], or --help / --version,
// which print their text and end before any window (or display) is needed.
#pragma once

#include <QString>
#include <QStringList>

struct StartArgs {
    enum class Then { Run, Print, Refuse };
    Then What = Then::Run;
    // Run: the folder or BIN file to open at start, the first of those given (empty:
    // the library remembered).
    QString Path;
    // Print: the text for the standard output; Refuse: the text for the standard error.
    QString Text;
};

// `args` as QCoreApplication::arguments() gives them, the program first.
StartArgs ReadStartArgs(const QStringList& args);
