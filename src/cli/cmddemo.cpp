// demo: writes the demo library, a few procedurally drawn creatures to look at.
#include <array>
#include <filesystem>

#include "demo/demolibrary.h"
#include "cliargs.h"
#include "clicommon.h"
#include "commands.h"

namespace velmora::cli {

namespace {

const std::array<OptionSpec, 0> kOptions = {};
const std::array<std::string, 1> kPositionals = {"DIR"};

int RunDemo(std::span<const std::string> args) {
    const ParsedArgs parsed = ParseArgs(args, kOptions);
    if (parsed.Help) {
        PrintOut(kDemoCommand.Help);
        return kExitSuccess;
    }
    RequirePositionals(parsed, kPositionals);
    const std::string& dir = parsed.Positionals[0];
    const std::size_t files = WriteDemoLibrary(dir);
    PrintOut("Wrote the demo library (" + std::to_string(files) + " files) into " + dir + "\n");
    return kExitSuccess;
}

}  // namespace

const Command kDemoCommand = {
    "demo",
    "write the demo library (three animated creatures) into a folder",
    "Usage: velmora-cli demo DIR\n"
    "\n"
    "Writes a small animation library into DIR, creating DIR and its parents when\n"
    "missing: a winged drake (body 100, all 22 monster actions), a rooster (body 250,\n"
    "animal actions with the substitutes 22, 24 and 26) and a sea serpent (body 420,\n"
    "sea actions with the substitutes 25 and 26). The files are the same on every run.\n"
    "Files of the same names in DIR are replaced; nothing else in DIR is touched.\n"
    "\n"
    "Options:\n"
    "  --help      show this help\n",
    RunDemo,
};

}  // namespace velmora::cli
