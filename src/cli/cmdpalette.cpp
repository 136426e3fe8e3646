// palette: the palette of a BIN file as UOFiddler's palette.txt or MulPatcher's palette_<n>.txt.
#include <array>

#include "core/base/filewrite.h"
#include "core/format/palettefiles.h"
#include "cliargs.h"
#include "clicommon.h"
#include "commands.h"
#include "optiontables.h"

namespace velmora::cli {

namespace {

const std::array<std::string, 1> kPositionals = {"INPUT"};

using PaletteWriter = std::string (*)(const std::vector<TBINColor>&);

PaletteWriter WriterFor(const std::string& format) {
    if (format == "uofiddler") return UOFiddlerPaletteText;
    if (format == "mulpatcher") return MulPatcherPaletteText;
    throw UsageError("unknown palette format '" + format + "' (expected uofiddler or mulpatcher)");
}

int RunPalette(std::span<const std::string> args) {
    const ParsedArgs parsed = ParseArgs(args, OptionsOf("palette"));
    if (parsed.Help) {
        PrintOut(kPaletteCommand.Help);
        return kExitSuccess;
    }
    RequirePositionals(parsed, kPositionals);
    const PaletteWriter writer = WriterFor(RequireValue(parsed, "--format"));
    const std::string output = RequireValue(parsed, "-o");

    GuardOutputs(parsed, parsed.Positionals[0], {output});
    const LoadedAnimation anim = LoadInputAnimation(parsed, parsed.Positionals[0]).Anim;
    WriteFileBytes(output, writer(anim.BinPalette));
    return kExitSuccess;
}

}  // namespace

const Command kPaletteCommand = {
    "palette",
    "write the palette of a BIN file as a palette text file",
    "Usage: velmora-cli palette INPUT [--body B --action A] --format uofiddler|mulpatcher\n"
    "                           -o OUT.txt\n"
    "\n"
    "Writes the palette of the BIN file INPUT as one 15-bit colour number per palette entry, each line ended by CR LF:\n"
    "  uofiddler   the lines of UOFiddler's palette.txt (red high, bit 15 set,\n"
    "              near-white written as 235, 235, 235)\n"
    "  mulpatcher  the lines of MulPatcher's palette_<n>.txt (blue high, bit 15 clear)\n"
    "\n"
    "Options:\n"
    "  --format F  uofiddler or mulpatcher\n"
    "  -o OUT      the text file to write\n"
    "  --body B    with --action A: read action A of body B from the library INPUT, a\n"
    "              folder of extracted files, a folder of AnimationFrame*.uop\n"
    "              archives, or one .uop archive\n"
    "  --action A  see --body\n"
    "  --help      show this help\n",
    RunPalette,
};

}  // namespace velmora::cli
