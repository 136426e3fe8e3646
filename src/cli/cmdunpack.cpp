// unpack: UOP archives into a folder of extracted BIN files.
#include <array>
#include <filesystem>
#include <vector>

#include "core/base/outputguard.h"
#include "core/base/types.h"
#include "core/library/uoppacking.h"
#include "core/library/uopsource.h"
#include "clicommon.h"
#include "commands.h"
#include "interrupt.h"

namespace velmora::cli {

namespace {


// A folder given in place of archives stands for its AnimationFrame*.uop.
std::vector<std::filesystem::path> ArchivesOf(const std::vector<std::string>& inputs) {
    // The order of the result matters: an entry of a later archive replaces one of the same name
    // from an earlier one. Inputs therefore stay in the order given, and a folder's archives are
    // put in at the folder's place.
    std::vector<std::filesystem::path> archives;
    for (const std::string& input : inputs) {
        // The overloads taking an error code do not throw. A path that cannot be examined counts
        // as no folder and goes on to the exists test.
        std::error_code ec;
        if (std::filesystem::is_directory(input, ec)) {
            const std::vector<std::filesystem::path> found = FindAnimationArchives(input);
            // RunUnpack relies on this refusal: it later takes the first archive of every folder
            // named.
            if (found.empty()) throw Error(ErrorCode::Missing, input + ": the folder holds no AnimationFrame*.uop archive", input);
            archives.insert(archives.end(), found.begin(), found.end());
        } else if (!std::filesystem::exists(input, ec)) {
            throw Error(ErrorCode::Missing, input + ": no such file", input);
        } else {
            // A file is taken whatever its extension; its contents are not looked at here.
            archives.emplace_back(input);
        }
    }
    return archives;
}

// The two flags turn `integer` off and `repeats` on, so the words stay text and ReadCall asks for
// at least one but sets no upper count.
void DeclareUnpack(CLI::App& app) {
    AddPositional(app, "ARCHIVE", false, true);
    AddOutput(app, "DIR", "the folder to write");
}

// Resolves the inputs, checks the output folder against them and only then extracts, so a missing
// input is reported before anything is written.
int RunUnpack(const Call& call) {
    const std::string output = call.Get<std::string>(kOutputOption);
    const std::vector<std::filesystem::path> archives = ArchivesOf(call.Words());
    // A folder named for its archives is the game's folder: nothing is written inside it.
    // (The core refuses the archives and their folders themselves.)
    OutputGuard guard;
    // Goes through the words again instead of `archives`, because the flattened list no longer
    // tells which inputs were folders.
    for (const std::string& input : call.Words()) {
        std::error_code ec;
        // front() needs a folder with at least one archive, which is why ArchivesOf has to run
        // first.
        if (std::filesystem::is_directory(input, ec)) guard.AddArchiveFolder(input, FindAnimationArchives(input).front());
    }
    // Has to stay ahead of UnpackArchives, the step that writes into the folder.
    guard.CheckFolder(output);
    const PackingSummary summary = UnpackArchives(archives, output, {}, InterruptAsCancel::StopWrites());
    for (const std::string& line : summary.Log) PrintLine(line);
    // Only a count of exactly 1 takes the singular: 0 gives "0 files".
    PrintLine("Unpacked " + std::to_string(summary.Files) + (summary.Files == 1 ? " file" : " files") + " into " + output);
    return kExitSuccess;
}

}  // namespace

// There are no Before or After checks: the rules that tie the archives to the output depend on
// what is on the disk, so RunUnpack applies them.
const Command& UnpackCommand() {
    static const Command command = {
        .Name = "unpack",
        .Summary = "extract the animations of UOP archives into a library folder",
        .Usage = {"ARCHIVE... -o DIR"},
        .About = "Writes every animation of the archives as DIR/<body>/<action>.bin (for example\n"
                 "DIR/000400/04.bin), byte for byte as the archive holds it, creating the folders.\n"
                 "An archive named later replaces an entry of the same name from an earlier one; a\n"
                 "folder stands for its AnimationFrame*.uop in their order (AnimationFrame6 over\n"
                 "AnimationFrame1). Files of the same names in DIR are replaced; nothing else in\n"
                 "DIR is touched. Only animations of bodies 0 to 4095, actions 0 to 99 can be named;\n"
                 "other entries are counted and left out. DIR may not be the folder an archive lies\n"
                 "in: body folders there would hide the archives from every later scan.\n",
        .Declare = DeclareUnpack,
        .Run = RunUnpack,
    };
    return command;
}

}  // namespace velmora::cli
