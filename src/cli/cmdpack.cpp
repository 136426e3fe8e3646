// pack: a folder of extracted BIN files into one UOP archive.
#include <array>
#include <filesystem>

#include "core/base/nametext.h"
#include "core/library/uoppacking.h"
#include "cliargs.h"
#include "clicommon.h"
#include "commands.h"
#include "optiontables.h"

namespace velmora::cli {

namespace {

const std::array<std::string, 1> kPositionals = {"ROOT"};

int RunPack(std::span<const std::string> args) {
    const ParsedArgs parsed = ParseArgs(args, OptionsOf("pack"));
    if (parsed.Help) {
        PrintOut(kPackCommand.Help);
        return kExitSuccess;
    }
    RequirePositionals(parsed, kPositionals);
    const std::string& root = parsed.Positionals[0];
    const std::string output = RequireValue(parsed, "-o");
    std::error_code ec;
    if (!std::filesystem::is_directory(root, ec)) throw Failure(root + ": no such folder");
    const PackingSummary summary =
        PackLibrary(root, output, parsed.HasFlag("--zlib") ? UopCompression::Zlib : UopCompression::Stored);
    std::string text;
    for (const std::string& line : summary.Log) text += EscapeControlCharacters(line) + "\n";
    text += "Packed " + std::to_string(summary.Files) + (summary.Files == 1 ? " file" : " files") + " into " +
            output + "\n";
    PrintOut(text);
    return kExitSuccess;
}

}  // namespace

const Command kPackCommand = {
    "pack",
    "pack a library folder into one UOP archive",
    "Usage: velmora-cli pack ROOT -o ARCHIVE [--zlib]\n"
    "\n"
    "Writes every action file of the library folder ROOT (ROOT/<body>/<NN>.bin, bodies\n"
    "0 to 4095) as an entry of the UOP archive ARCHIVE, stored as it is or, with\n"
    "--zlib, compressed. Files named otherwise are listed and left out. 'unpack' of\n"
    "the archive gives the files back byte for byte. ARCHIVE may not lie inside ROOT.\n"
    "\n"
    "Options:\n"
    "  -o ARCHIVE  the archive to write (replaced when it exists)\n"
    "  --zlib      compress the entries\n"
    "  --help      show this help\n",
    RunPack,
};

}  // namespace velmora::cli
