/*
 * Turns the argument list into one decision for the caller: run, print a text, or refuse. The loop
 * reads from left to right and returns at the first help, version or unknown option, so a path
 * found before it is dropped and whatever follows is not read. Nothing is printed or opened here;
 * the caller acts on the returned value.
 */
#include "startargs.h"

namespace {

QString Usage() {
    return QStringLiteral(
        "Usage: velmora [PATH]\n"
        "\n"
        "Velmora's window: views Ultima Online Enhanced Client animations, exports them, and\n"
        "builds BIN actions from pictures.\n"
        "\n"
        "PATH  a library folder (extracted body folders such as 000400/04.bin, or a folder of\n"
        "      AnimationFrame*.uop archives, or one archive), or one BIN file to show.\n"
        "      Without it the library of the previous run opens again.\n"
        "\n"
        "  -h, --help     print this text and exit\n"
        "  -v, --version  print the version and exit\n"
        "\n"
        "Save BMP, Save image, the palette and the body exports write into the output folder\n"
        "(File > Output folder...): the program's own folder when it can be written there,\n"
        "otherwise a Velmora folder in your pictures folder. velmora-cli does the same work\n"
        "from the shell.\n");
}

}  // namespace

StartArgs ReadStartArgs(const QStringList& args) {
    StartArgs start;
    // Once "--" has been read, every later argument counts as a path, so "-- -h" gives the path
    // "-h" and not the help text.
    bool optionsEnd = false;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        if (!optionsEnd && arg == QLatin1String("--")) {
            optionsEnd = true;
            continue;
        }
        if (!optionsEnd && (arg == QLatin1String("-h") || arg == QLatin1String("--help"))) {
            return {StartArgs::Then::Print, {}, Usage()};
        }
        if (!optionsEnd && (arg == QLatin1String("-v") || arg == QLatin1String("--version"))) {
            // The version is joined to the text by the compiler, so the macro must expand to a
            // plain string literal.
            return {StartArgs::Then::Print, {}, QStringLiteral("velmora " VELMORA_VERSION "\n")};
        }
        // Comes after the known options, which start with a dash too and would be refused here. A
        // lone "-" has size 1 and passes on as a path.
        if (!optionsEnd && arg.startsWith(QLatin1Char('-')) && arg.size() > 1) {
            return {StartArgs::Then::Refuse, {},
                    QStringLiteral("velmora: unknown option %1\nTry 'velmora --help'.\n").arg(arg)};
        }
        // A file manager gives every file dropped on the icon: the first one opens.
        if (start.Path.isEmpty()) start.Path = arg;
    }
    return start;
}
