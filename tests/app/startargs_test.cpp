// The window program's command line: --help and --version print and end (without a
// display), a folder or a BIN file is what opens at start.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

#include "startargs.h"

namespace {

// Checks the command line twice: first by calling ReadStartArgs on lists of arguments, then by
// running the built program as a child process. The table pairs a list, led by the program's name,
// with the decision to run, print or refuse, the path to open and the start of the text. The
// second test looks at what a process alone can show: its exit code and the stream its text goes
// to.
TEST(StartArgs, ReadsHelpVersionAndThePathToOpen) {
    struct Case {
        QStringList Args;
        StartArgs::Then What;
        QString Path;
        QString TextStart;
    };
    const std::vector<Case> cases = {
        {{"velmora"}, StartArgs::Then::Run, {}, {}},
        {{"velmora", "/lib"}, StartArgs::Then::Run, "/lib", {}},
        {{"velmora", "/a/04.bin", "/b/05.bin"}, StartArgs::Then::Run, "/a/04.bin", {}},  // %F: the first
        {{"velmora", "--", "--help"}, StartArgs::Then::Run, "--help", {}},  // a folder named so
        {{"velmora", "-"}, StartArgs::Then::Run, "-", {}},
        {{"velmora", "--help"}, StartArgs::Then::Print, {}, "Usage: velmora [PATH]\n"},
        {{"velmora", "/lib", "-h"}, StartArgs::Then::Print, {}, "Usage: velmora [PATH]\n"},
        {{"velmora", "--version"}, StartArgs::Then::Print, {}, "velmora " VELMORA_VERSION "\n"},
        {{"velmora", "-v"}, StartArgs::Then::Print, {}, "velmora " VELMORA_VERSION "\n"},
        {{"velmora", "--frobnicate"}, StartArgs::Then::Refuse, {}, "velmora: unknown option --frobnicate\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Args.join(' ').toStdString());
        const StartArgs start = ReadStartArgs(c.Args);
        EXPECT_EQ(start.What, c.What);
        EXPECT_EQ(start.Path.toStdString(), c.Path.toStdString());
        // An expected start that is empty matches whatever Text holds, so a row that gives none
        // checks What and Path alone.
        EXPECT_TRUE(start.Text.startsWith(c.TextStart)) << start.Text.toStdString();
    }
    const QString help = ReadStartArgs({"velmora", "--help"}).Text;
    for (const char* named : {"PATH", "BIN file", "--version", "Output folder"})
        EXPECT_TRUE(help.contains(QLatin1String(named))) << named;
}

// The program itself, with no display at all: it prints and ends instead of opening a
// window on a folder named "--help".
TEST(StartArgs, TheProgramPrintsAndEndsWithoutADisplay) {
    struct Case {
        const char* Arg;
        int Exit;
        QByteArray Out, Err;
    };
    const std::vector<Case> cases = {
        {"--help", 0, "Usage: velmora [PATH]\n", ""},
        {"--version", 0, "velmora " VELMORA_VERSION "\n", ""},
        {"--bogus", 2, "", "velmora: unknown option --bogus\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Arg);
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The child takes over this process's environment, and a QT_QPA_PLATFORM of offscreen, as
        // test_main.cpp sets, would let it open a window without a display.
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(QLatin1String(name));
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(VELMORA_APP_PATH), {QLatin1String(c.Arg)});
        // False when the program could not start or still runs after 30 seconds; the assertion
        // then leaves the whole test, as there is no exit code to read.
        ASSERT_TRUE(program.waitForFinished(30000));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), c.Exit);
        const QByteArray out = program.readAllStandardOutput();
        const QByteArray err = program.readAllStandardError();
        EXPECT_TRUE(out.startsWith(c.Out)) << out.toStdString();
        EXPECT_TRUE(err.startsWith(c.Err)) << err.toStdString();
        // startsWith accepts any output when nothing is expected, so emptiness is compared too:
        // text on the wrong stream fails here.
        EXPECT_EQ(out.isEmpty(), c.Out.isEmpty());
        EXPECT_EQ(err.isEmpty(), c.Err.isEmpty());
    }
}

}  // namespace
