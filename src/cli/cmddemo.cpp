// demo: writes the demo library, a few procedurally drawn creatures to look at.
#include <array>
#include <filesystem>

#include "demo/demolibrary.h"
#include "clicommon.h"
#include "commands.h"
#include "interrupt.h"

namespace velmora::cli {

namespace {

// Shared by the declaration and the lookup in RunDemo, which have to use the same name.
constexpr const char* kUop = "--uop";

void DeclareDemo(CLI::App& app) {
    AddPositional(app, "DIR");
    AddFlag(app, kUop, "write DIR/AnimationFrame1.uop instead of the folders");
}

// Writes one form or the other, never both: --uop returns before the folder form is reached. Both
// writers take DIR itself and return how many items they wrote, which goes into the message. An
// Error from either leaves before anything is printed, so a "Wrote" line means the library is
// complete.
int RunDemo(const Call& call) {
    const std::string& dir = call.Word(0);
    if (call.Has(kUop)) {
        const std::size_t entries = WriteDemoArchive(dir, InterruptAsCancel::StopWrites());
        PrintOut("Wrote the demo library (" + std::to_string(entries) + " entries) as " +
                 (std::filesystem::path(dir) / kDemoArchiveName).string() + "\n");
        return kExitSuccess;
    }
    // The same stop hook as for the archive, so a signal can end either form.
    const std::size_t files = WriteDemoLibrary(dir, InterruptAsCancel::StopWrites());
    PrintOut("Wrote the demo library (" + std::to_string(files) + " files) into " + dir + "\n");
    return kExitSuccess;
}

}  // namespace

// Built once, on the first call, and kept until the program ends. The creatures, body numbers and
// archive name in the About text are plain words, so a change to the demo library has to be
// repeated here.
const Command& DemoCommand() {
    static const Command command = {
        .Name = "demo",
        .Summary = "write the demo library (three animated creatures) into a folder",
        .Usage = {"DIR [--uop]"},
        .About = "Writes a small animation library into DIR, creating DIR and its parents when\n"
                 "missing: a winged drake (body 100, all 22 monster actions), a rooster (body 250,\n"
                 "animal actions with the substitutes 22, 24 and 26) and a sea serpent (body 420,\n"
                 "sea actions with the substitutes 25 and 26). The files are the same on every run.\n"
                 "An earlier demo library in DIR is replaced; nothing else in DIR is touched. A DIR\n"
                 "that holds another library or the game's archives, or lies inside one, is refused\n"
                 "before anything is written.\n"
                 "\n"
                 "With --uop the same files go into one zlib-compressed archive,\n"
                 "DIR/AnimationFrame1.uop, as the game ships them; DIR can then be opened as a\n"
                 "library as it stands.\n",
        .Declare = DeclareDemo,
        .Run = RunDemo,
    };
    return command;
}

}  // namespace velmora::cli
