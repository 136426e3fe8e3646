// frames: an action as a folder of PNG pictures, one per frame on a common canvas.
#include "core/export/actionsequence.h"
#include "actionoptions.h"
#include "clicommon.h"
#include "commands.h"
#include "interrupt.h"
#include "renderoptions.h"

namespace velmora::cli {

namespace {

// Turns one action file into a folder of PNG pictures, one per frame. RunFrames reads the options,
// guards the output folder, loads the action and plans it, and only then starts writing. The
// plan's result is not kept: it is made for the errors it can raise while the folder is still
// untouched. Failures leave as exceptions, so reaching the end means success.
constexpr const char* kDirection = "--direction";

void DeclareFrames(CLI::App& app) {
    AddPositional(app, "INPUT");
    AddOutput(app, "OUTDIR", "the folder to write into");
    // No name is passed here, so the option this adds has to be the one kDirection spells, with a
    // 32-bit integer value, or the lookup in RunFrames does not find it.
    AddDirection(app, true, kAllDirections, "all (default) or one direction 0..4");
    AddLibraryInput(app, LibraryInputRows::Joined);
    AddRenderOptions(app);
}

int RunFrames(const Call& call) {
    const std::string& file = call.Word(0);
    const std::string folder = call.Get<std::string>(kOutputOption);
    const std::int32_t direction = call.Get<std::int32_t>(kDirection);
    // The options are all read before the input is loaded, so a bad one is reported without
    // touching the file.
    const RenderSettings settings = RenderSettingsOf(call);

    // The empty list is the place for single output files; this command has a folder to declare
    // instead.
    GuardOutputs(call, file, {}, {folder});
    const ActionInput input = LoadActionInput(call, file);
    // Everything about the input is checked before the first file is written.
    RunOnInput(input.Name, [&] { PlanAction(input.Anim, direction); });
    // Takes the same direction the plan was made with, so what was checked is what gets written.
    WriteFrameSequence(input.Anim, input.Origin, direction, settings, folder, {}, InterruptAsCancel::StopOnSignal(),
                       kPngCompression, InterruptAsCancel::StopWrites());
    return kExitSuccess;
}

}  // namespace

const Command& FramesCommand() {
    static const Command command = {
        .Name = "frames",
        .Summary = "write an action's frames as PNG pictures into a folder",
        .Usage = {"INPUT -o OUTDIR [--direction all|0..4] [--body B --action A]",
                  "[--blend MODE] [--normal-color N] [--scrollbar-color RRGGBB]"},
        .About = "Draws the frames of the BIN file INPUT as the window draws them and writes each\n"
                 "as a PNG (straight alpha) on one canvas that holds them all, into OUTDIR\n"
                 "(created when missing), named so that they sort:\n"
                 "<body>_<action>_d<direction>_<index>.png, with body and action taken from a\n"
                 "library path such as 000400/04.bin or from --body and --action (else the file's\n"
                 "name); frames past the five directions are named dx.\n",
        .Declare = DeclareFrames,
        .After = {BodyAndActionGoTogether},
        .Run = RunFrames,
    };
    return command;
}

}  // namespace velmora::cli
