// build: pictures an author drew (a sprite sheet and its JSON, or a folder of frames)
// back into one BIN action file.
#include <array>
#include <filesystem>

#include "core/authoring/actioninput.h"
#include "core/base/filewrite.h"
#include "core/base/outputguard.h"
#include "core/picture/actionbin.h"
#include "call.h"
#include "cliargs.h"
#include "clicommon.h"
#include "commands.h"

namespace velmora::cli {

namespace {

const Option kOutput = OutputOption("OUT.bin", "the BIN file to write (replaced when it exists)");
const Option kAnchor = [] {
    Option option = TextOption("--anchor", "X,Y", "where the origin lies in each frame: required for a\n"
                                                  "folder without its JSON and for an Aseprite sheet\n"
                                                  "without a slice named origin; wins over the input's");
    option.Kind = ValueKind::Point;
    option.Read = [](const std::string& word) -> OptionValue {
        try {
            return ParseAnchor(word);
        } catch (const Error& e) {
            throw UsageError(e.what());
        }
    };
    return option;
}();
const Option kEdges = FlagOption("--edges", "pixels of alpha 1 to 254 become edge pixels weighted\nby their alpha");
const Option kDither = FlagOption("--dither", "dither when the colours are quantized");
const Option kAllowPartial = FlagOption("--allow-partial-directions",
                                        "build a frame count that is not five directions of\n"
                                        "equal length (the exports drop the frames past them)");

int RunBuild(const Call& call) {
    const std::string& input = call.Word(0);
    const std::string output = call.Get<std::string>(kOutput);
    BuildInputOptions inputOptions;
    inputOptions.Anchor = call.Find<AnchorPoint>(kAnchor);
    ActionBuildOptions options;
    options.Edges = call.Get<bool>(kEdges);
    options.Dither = call.Get<bool>(kDither);
    options.AllowPartialDirections = call.Get<bool>(kAllowPartial);

    const velmora::BuildInput read = ReadBuildInput(input, inputOptions);
    OutputGuard guard;
    GuardBuildInputs(read, guard);
    guard.CheckFile(output);
    options.Box = read.Box;
    const BuiltAction built = BuildActionBin(read.Frames, options);
    for (const std::string& warning : built.Warnings) PrintError("warning: " + warning);
    WriteWholeFile(output, {std::as_bytes(std::span(built.File.data(), built.File.size()))});
    PrintOut("Built " + output + " from the " + read.Kind + " " + input + ": " + std::to_string(read.Frames.size()) +
             (read.Frames.size() == 1 ? " frame, " : " frames, ") + ColourReport(built) + "\n");
    return kExitSuccess;
}

}  // namespace

const Command& BuildCommand() {
    static const Command command = {
        .Name = "build",
        .Summary = "build a BIN action from a sprite sheet or a folder of frames",
        .Usage = {"INPUT -o OUT.bin [--anchor X,Y] [--edges] [--dither]", "[--allow-partial-directions]"},
        .About = "Builds one BIN action file from pictures with straight alpha. INPUT is the JSON of\n"
                 "a sprite sheet written by 'sheet' or exported by Aseprite (hash or array form, five\n"
                 "frame tags or tags d0 to d4 for the directions), or a folder of PNG frames as\n"
                 "'frames' writes them (names sort into file order, dx frames last; the JSON beside\n"
                 "them gives the anchor and the animation's box). Each frame is cropped to its\n"
                 "pixels and placed by the anchor, the point where the animation's origin lies.\n"
                 "Pixels of alpha 128 and more are kept, the rest left out. Up to 256 colours are\n"
                 "kept exactly; more are quantized to one palette, and the quality is reported.\n"
                 "The same input always gives the same file.\n",
        .Positionals = {{"INPUT"}},
        .Options = {kOutput, kAnchor, kEdges, kDither, kAllowPartial},
        .HelpColumn = 30,
        .Run = RunBuild,
    };
    return command;
}

}  // namespace velmora::cli
