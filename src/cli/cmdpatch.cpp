// patch: a copy of the game's archives with built actions in place.
#include <array>

#include "core/authoring/archivepatch.h"
#include "clicommon.h"
#include "commands.h"
#include "interrupt.h"

namespace velmora::cli {

namespace {

// Hands the archive folder, the overlay of built actions and the output folder to PatchArchives
// and prints the lines of its summary. The command itself does no checking of the paths or files;
// that work lies behind the one call, and refusals come back as exceptions. Nothing is printed
// until the patch has finished, so output on standard output means the call returned normally.
constexpr const char* kWith = "--with";

void DeclarePatch(CLI::App& app) {
    AddPositional(app, "ARCHIVE-FOLDER");
    // Marked as required because RunPatch fetches the value directly and has no fallback for a
    // missing overlay.
    AddPath(app, kWith, "OVERLAY", "the folder of built actions")->required();
    AddOutput(app, "OUTDIR", "the folder to write the archives into (created when missing)");
}

int RunPatch(const Call& call) {
    // The order of the three paths matters: archives, overlay, output. They are plain strings, so
    // the compiler would not notice a swap.
    const PatchSummary summary =
        PatchArchives(call.Word(0), call.Get<std::string>(kWith), call.Get<std::string>(kOutputOption), {},
                      InterruptAsCancel::StopWrites());
    // The summary is joined into one string and printed in one call, each line getting its own
    // line end.
    std::string text;
    for (const std::string& line : summary.Lines) text += line + "\n";
    PrintOut(text);
    return kExitSuccess;
}

}  // namespace

const Command& PatchCommand() {
    static const Command command = {
        .Name = "patch",
        .Summary = "write a copy of the archives with built actions in place",
        .Usage = {"ARCHIVE-FOLDER --with OVERLAY -o OUTDIR"},
        .About = "Writes into OUTDIR a copy of every AnimationFrame*.uop of ARCHIVE-FOLDER in which\n"
                 "each action file OVERLAY/<body>/<NN>.bin (the layout 'unpack' writes) replaces the\n"
                 "entry of that body and action, or is added to the last archive when no archive\n"
                 "holds it. Every other entry is copied byte for byte as it is stored; nothing of\n"
                 "a replaced entry is kept, so patching an action again does not grow the archive.\n"
                 "Prints one line per action replaced or added. ARCHIVE-FOLDER and OVERLAY are only\n"
                 "read: OUTDIR may not be or lie in either.\n"
                 "\n"
                 "Every overlay file must load as an action: one that does not (a text file, an\n"
                 "empty or cut-off BIN), or two files for one action (4.bin and 04.bin), are\n"
                 "refused by name before anything is written. The archives take their names\n"
                 "together once all are written: a patch that fails or is stopped leaves the\n"
                 "archives that were in OUTDIR.\n",
        .Declare = DeclarePatch,
        .Run = RunPatch,
    };
    return command;
}

}  // namespace velmora::cli
