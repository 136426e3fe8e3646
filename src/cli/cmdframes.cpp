// frames: an action as a folder of PNG pictures, one per frame on a common canvas.
#include "core/export/actionsequence.h"
#include "actionoptions.h"
#include "cliargs.h"
#include "clicommon.h"
#include "commands.h"

namespace velmora::cli {

namespace {

const std::array<std::string, 1> kPositionals = {"FILE"};

const std::vector<OptionSpec>& Options() {
    static const std::vector<OptionSpec> options = WithRenderOptions({
        {"-o", true, "--output"},
        {"--direction", true, ""},
    });
    return options;
}

int RunFrames(std::span<const std::string> args) {
    const ParsedArgs parsed = ParseArgs(args, Options());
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

    const LoadedAnimation anim = LoadAnimation(file);
    // Everything about the input is checked before the first file is written.
    RunOnInput(file, [&] { PlanAction(anim, direction); });
    WriteFrameSequence(anim, ActionOriginOfPath(file), direction, settings, folder);
    return kExitSuccess;
}

}  // namespace

const Command kFramesCommand = {
    "frames",
    "write an action's frames as PNG pictures into a folder",
    "Usage: velmora-cli frames FILE -o OUTDIR [--direction all|0..4] [--blend MODE]\n"
    "                          [--normal-color N] [--scrollbar-color RRGGBB]\n"
    "\n"
    "Draws the frames of FILE as the window draws them and writes each as a PNG\n"
    "(straight alpha) on one canvas that holds them all, into OUTDIR (created when\n"
    "missing), named so that they sort: <body>_<action>_d<direction>_<index>.png,\n"
    "with body and action taken from a library path such as 000400/04.bin (else the\n"
    "file's name); frames past the five directions are named dx.\n"
    "\n"
    "Options:\n"
    "  -o OUTDIR               the folder to write into\n"
    "  --direction D           all (default) or one direction 0..4\n"
    VELMORA_RENDER_OPTIONS_HELP
    "  --help                  show this help\n",
    RunFrames,
};

}  // namespace velmora::cli
