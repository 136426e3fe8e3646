// animate: one direction of an action as a looping animated GIF or lossless WebP.
#include "core/base/filewrite.h"
#include "core/export/actionanimation.h"
#include "actionoptions.h"
#include "clicommon.h"
#include "commands.h"
#include "interrupt.h"
#include "renderoptions.h"

namespace velmora::cli {

namespace {

constexpr const char* kDirection = "--direction";
constexpr const char* kFps = "--fps";
constexpr const char* kZoom = "--zoom";

// The defaults and upper bounds come from the core's AnimationOptions and ActionLimits, so a
// change there reaches the command line without an edit here.
void DeclareAnimate(CLI::App& app) {
    AddPositional(app, "INPUT");
    // In the order of AnimationFormat.
    AddOutputFile(app, "OUT", {".gif", ".webp"}, "the animation to write",
                  "the output file '{value}' must end in .gif or .webp");
    // False rules out "all": one output file holds one direction.
    AddDirection(app, false, AnimationOptions{}.Direction,
                 "the direction 0 (default) to 4: the five equal parts of the frames");
    AddBounded(app, kFps, "N", 1, ActionLimits{}.MaxFramesPerSecond, AnimationOptions{}.FramesPerSecond,
               "frames per second, {low} to {high} (default {default})");
    AddBounded(app, kZoom, "N", 1, ActionLimits{}.MaxZoom, AnimationOptions{}.Zoom,
               "enlarge every pixel to N x N, {default} (default) to {high}");
    AddLibraryInput(app, LibraryInputRows::Joined);
    AddRenderOptions(app);
}

// The order matters: options are read first, outputs guarded next, then the input is loaded,
// encoded in memory and written. A mistake or failure in an earlier step leaves the output file
// untouched.
int RunAnimate(const Call& call) {
    const std::string& file = call.Word(0);
    const OutputFile output = call.Get<OutputFile>(kOutputOption);
    // A plain cast, right only while the extension list in DeclareAnimate follows the order of
    // AnimationFormat; a new format has to be added at the same place in both.
    const AnimationFormat format = AnimationFormat(output.Format);
    AnimationOptions animation;
    animation.Direction = call.Get<std::int32_t>(kDirection);
    animation.FramesPerSecond = call.Get<std::int32_t>(kFps);
    animation.Zoom = call.Get<std::int32_t>(kZoom);
    const RenderSettings settings = RenderSettingsOf(call);

    GuardOutputs(call, file, {output.Path});
    const ActionInput input = LoadActionInput(call, file);
    AnimationResult result;
    // Only the encoding is wrapped, so its errors name the input, while a failed write below is
    // not blamed on it. The result is declared outside because the step returns nothing.
    RunOnInput(input.Name, [&] {
        result = EncodeActionAnimation(input.Anim, format, animation, settings, {}, InterruptAsCancel::StopOnSignal());
    });
    // The span only views result.Bytes, so result has to live until the write returns.
    WriteWholeFile(output.Path, {std::as_bytes(std::span(result.Bytes.data(), result.Bytes.size()))},
                   InterruptAsCancel::StopWrites());
    // GIF counts frame times in hundredths of a second: 25 frames per second need exactly 4, but
    // 30 would need 3.33. An empty note means there is nothing to tell, and WebP output skips this
    // step.
    if (format == AnimationFormat::Gif) {
        const std::string note = GifRateNote(animation.FramesPerSecond, result.Timing);
        if (!note.empty()) PrintOut(note + "\n");
    }
    return kExitSuccess;
}

}  // namespace

// The entry is built on the first call and lives until the program ends, so callers may keep the
// reference. BodyAndActionGoTogether stands in After because it compares two options and needs
// both to have been read.
const Command& AnimateCommand() {
    static const Command command = {
        .Name = "animate",
        .Summary = "write one direction of an action as an animated GIF or WebP",
        .Usage = {"INPUT -o OUT.gif|OUT.webp [--direction 0..4] [--fps N]",
                  "[--zoom N] [--body B --action A] [--blend MODE]", "[--normal-color N] [--scrollbar-color RRGGBB]"},
        .About = "Draws the frames of one direction of the BIN file INPUT as the window draws\n"
                 "them, on one canvas that holds them all, and writes a looping animation with a\n"
                 "transparent background. The extension chooses the format:\n"
                 "  .gif   colours reduced to a palette (exact while the animation has at most 255),\n"
                 "         pixels with alpha below 128 transparent; GIF times frames in hundredths\n"
                 "         of a second, so when the asked rate cannot be kept the rate used is printed\n"
                 "  .webp  lossless, every pixel and its alpha kept exactly\n",
        .Declare = DeclareAnimate,
        .After = {BodyAndActionGoTogether},
        .Run = RunAnimate,
    };
    return command;
}

}  // namespace velmora::cli
