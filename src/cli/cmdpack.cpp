// pack: a folder of extracted BIN files into one UOP archive.
#include <array>
#include <filesystem>

#include "core/library/uoppacking.h"
#include "clicommon.h"
#include "commands.h"
#include "interrupt.h"

namespace velmora::cli {

namespace {

// Packs a library folder into one archive through a single call to PackLibrary, with the
// compression chosen by a flag. RunPack checks the folder first and prints the packer's log and a
// closing count afterwards, so a packing that throws prints neither.
constexpr const char* kZlib = "--zlib";

void DeclarePack(CLI::App& app) {
    AddPositional(app, "ROOT");
    AddOutput(app, "ARCHIVE", "the archive to write (replaced when it exists)");
    AddFlag(app, kZlib, "compress the entries");
}

int RunPack(const Call& call) {
    const std::string& root = call.Word(0);
    const std::string output = call.Get<std::string>(kOutputOption);
    std::error_code ec;
    // With an error_code this test returns false instead of throwing, so an absent folder, a plain
    // file and a path that cannot be queried all end in the same error.
    if (!std::filesystem::is_directory(root, ec)) throw Error(ErrorCode::Missing, root + ": no such folder", root);
    const PackingSummary summary =
        PackLibrary(root, output, call.Has(kZlib) ? UopCompression::Zlib : UopCompression::Stored, {},
                    InterruptAsCancel::StopWrites());
    for (const std::string& line : summary.Log) PrintLine(line);
    // Only a count of exactly 1 takes the singular; 0 reads as "0 files".
    PrintLine("Packed " + std::to_string(summary.Files) + (summary.Files == 1 ? " file" : " files") + " into " + output);
    return kExitSuccess;
}

}  // namespace

const Command& PackCommand() {
    static const Command command = {
        .Name = "pack",
        .Summary = "pack a library folder into one UOP archive",
        .Usage = {"ROOT -o ARCHIVE [--zlib]"},
        .About = "Writes every action file of the library folder ROOT (ROOT/<body>/<NN>.bin, bodies\n"
                 "0 to 4095) as an entry of the UOP archive ARCHIVE, stored as it is or, with\n"
                 "--zlib, compressed. Files named otherwise are listed and left out. 'unpack' of\n"
                 "the archive gives the files back byte for byte. ARCHIVE may not lie inside ROOT.\n",
        .Declare = DeclarePack,
        .Run = RunPack,
    };
    return command;
}

}  // namespace velmora::cli
