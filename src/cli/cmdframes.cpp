// frames: an action as a folder of PNG pictures, one per frame on a common canvas.
#include "core/export/actionsequence.h"
#include "actionoptions.h"
#include "cliargs.h"
#include "clicommon.h"
#include "commands.h"
#include "interrupt.h"
#include "optiontables.h"

namespace velmora::cli {

namespace {

const std::array<std::string, 1> kPositionals = {"INPUT"};

int RunFrames(std::span<const std::string> args) {
    const ParsedArgs parsed = ParseArgs(args, OptionsOf("frames"));
    if (parsed.Help) {
        PrintOut(kFramesCommand.Help);
        return kExitSuccess;
    }
    RequirePositionals(parsed, kPositionals);
    const std::string file = parsed.Positionals[0];
    const std::string folder = RequireValue(parsed, "-o");
    std::int32_t direction = kAllDirections;
    if (auto text = parsed.Value("--direction")) direction = ParseDirection(*text, true);
    const RenderSettings settings = ReadRenderSettings(parsed);

    GuardOutputs(parsed, file, {}, {folder});
    const ActionInput input = LoadActionInput(parsed, file);
    // Everything about the input is checked before the first file is written.
    RunOnInput(input.Name, [&] { PlanAction(input.Anim, direction); });
    WriteFrameSequence(input.Anim, input.Origin, direction, settings, folder, {}, InterruptAsCancel::StopOnSignal());
    return kExitSuccess;
}

}  // namespace

// The help text; the render options' lines come from the render settings themselves.
const std::string kFramesHelp = std::string(
    "Usage: velmora-cli frames INPUT -o OUTDIR [--direction all|0..4] [--body B --action A]\n"
    "                          [--blend MODE] [--normal-color N] [--scrollbar-color RRGGBB]\n"
    "\n"
    "Draws the frames of the BIN file INPUT as the window draws them and writes each\n"
    "as a PNG (straight alpha) on one canvas that holds them all, into OUTDIR\n"
    "(created when missing), named so that they sort:\n"
    "<body>_<action>_d<direction>_<index>.png, with body and action taken from a\n"
    "library path such as 000400/04.bin or from --body and --action (else the file's\n"
    "name); frames past the five directions are named dx.\n"
    "\n"
    "Options:\n"
    "  -o OUTDIR               the folder to write into\n"
    "  --direction D           all (default) or one direction 0..4\n"
    VELMORA_LIBRARY_INPUT_HELP)
    + RenderOptionsHelp()
    + "  --help                  show this help\n";

const Command kFramesCommand = {
    "frames",
    "write an action's frames as PNG pictures into a folder",
    kFramesHelp,
    RunFrames,
};

}  // namespace velmora::cli
