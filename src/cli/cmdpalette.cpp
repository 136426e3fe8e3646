// palette: the palette of a BIN file as UOFiddler's palette.txt or MulPatcher's palette_<n>.txt.
#include <array>

#include "core/base/filewrite.h"
#include "core/format/palettefiles.h"
#include "clicommon.h"
#include "commands.h"
#include "interrupt.h"

namespace velmora::cli {

namespace {

using PaletteWriter = std::string (*)(const std::vector<PaletteColour>&);

// The positions must match the numbers DeclarePalette gives the format names: 0 picks the
// UOFiddler writer and 1 the MulPatcher one. Reordering one without the other would silently swap
// the formats.
const std::array<PaletteWriter, 2> kWriters = {UOFiddlerPaletteText, MulPatcherPaletteText};

constexpr const char* kFormat = "--format";

void DeclarePalette(CLI::App& app) {
    AddPositional(app, "INPUT");
    // There is no default, and the option is required, so RunPalette can fetch the value without
    // testing for its presence.
    AddChoice(app, kFormat, "F", {{"uofiddler", 0}, {"mulpatcher", 1}}, std::nullopt, "uofiddler or mulpatcher",
              "unknown palette format '{value}' (expected uofiddler or mulpatcher)")
        ->required();
    AddOutput(app, "OUT", "the text file to write");
    AddLibraryInput(app, LibraryInputRows::Separate);
}

int RunPalette(const Call& call) {
    const std::string& input = call.Word(0);
    // The checked access throws if a format number has no writer, so a name added to the choices
    // but not to the table cannot read past its end.
    const PaletteWriter writer = kWriters.at(std::size_t(call.Get<std::int32_t>(kFormat)));
    const std::string output = call.Get<std::string>(kOutputOption);

    // The output is guarded before the input is loaded and well before anything is written.
    GuardOutputs(call, input, {output});
    const LoadedAnimation anim = LoadInputAnimation(call, input).Anim;
    // The whole text is built before WriteFileBytes is entered, so an error while loading or
    // formatting leaves an existing output file as it was.
    WriteFileBytes(output, writer(anim.BinPalette), InterruptAsCancel::StopWrites());
    return kExitSuccess;
}

}  // namespace

const Command& PaletteCommand() {
    static const Command command = {
        .Name = "palette",
        .Summary = "write the palette of a BIN file as a palette text file",
        .Usage = {"INPUT [--body B --action A] --format uofiddler|mulpatcher", "-o OUT.txt"},
        .About = "Writes the palette of the BIN file INPUT as one 15-bit colour number per palette entry, each line ended by CR LF:\n"
                 "  uofiddler   the lines of UOFiddler's palette.txt (red high, bit 15 set,\n"
                 "              near-white written as 235, 235, 235)\n"
                 "  mulpatcher  the lines of MulPatcher's palette_<n>.txt (blue high, bit 15 clear)\n",
        .Declare = DeclarePalette,
        .After = {BodyAndActionGoTogether},
        .Run = RunPalette,
    };
    return command;
}

}  // namespace velmora::cli
