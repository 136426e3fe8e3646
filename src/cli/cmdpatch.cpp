// patch: a copy of the game's archives with built actions in place.
#include <array>

#include "core/authoring/archivepatch.h"
#include "cliargs.h"
#include "clicommon.h"
#include "commands.h"
#include "optiontables.h"

namespace velmora::cli {

namespace {

const std::array<std::string, 1> kPositionals = {"ARCHIVE-FOLDER"};

int RunPatch(std::span<const std::string> args) {
    const ParsedArgs parsed = ParseArgs(args, OptionsOf("patch"));
    if (parsed.Help) {
        PrintOut(kPatchCommand.Help);
        return kExitSuccess;
    }
    RequirePositionals(parsed, kPositionals);
    const std::string& folder = parsed.Positionals[0];
    const std::string overlay = RequireValue(parsed, "--with");
    const std::string output = RequireValue(parsed, "-o");
    const PatchSummary summary = PatchArchives(folder, overlay, output);
    std::string text;
    for (const std::string& line : summary.Lines) text += line + "\n";
    PrintOut(text);
    return kExitSuccess;
}

}  // namespace

const Command kPatchCommand = {
    "patch",
    "write a copy of the archives with built actions in place",
    "Usage: velmora-cli patch ARCHIVE-FOLDER --with OVERLAY -o OUTDIR\n"
    "\n"
    "Writes into OUTDIR a copy of every AnimationFrame*.uop of ARCHIVE-FOLDER in which\n"
    "each action file OVERLAY/<body>/<NN>.bin (the layout 'unpack' writes) replaces the\n"
    "entry of that body and action, or is added to the last archive when no archive\n"
    "holds it. Every other entry is copied byte for byte as it is stored. Prints one\n"
    "line per action replaced or added. ARCHIVE-FOLDER and OVERLAY are only read:\n"
    "OUTDIR may not be or lie in either.\n"
    "\n"
    "Options:\n"
    "  --with OVERLAY  the folder of built actions\n"
    "  -o OUTDIR       the folder to write the archives into (created when missing)\n"
    "  --help          show this help\n",
    RunPatch,
};

}  // namespace velmora::cli
