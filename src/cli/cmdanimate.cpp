// animate: one direction of an action as a looping animated GIF or lossless WebP.
#include "core/base/filewrite.h"
#include "core/export/actionanimation.h"
#include "actionoptions.h"
#include "cliargs.h"
#include "clicommon.h"
#include "commands.h"
#include "interrupt.h"
#include "optiontables.h"

namespace velmora::cli {

namespace {

const std::array<std::string, 1> kPositionals = {"INPUT"};

struct AnimateRequest {
    std::string File;
    std::string Output;
    AnimationFormat Format = AnimationFormat::Gif;
    AnimationOptions Animation;
    RenderSettings Settings;
};

AnimateRequest ReadRequest(const ParsedArgs& parsed) {
    RequirePositionals(parsed, kPositionals);
    AnimateRequest request;
    request.File = parsed.Positionals[0];
    request.Output = RequireValue(parsed, "-o");
    if (HasExtension(request.Output, ".gif"))
        request.Format = AnimationFormat::Gif;
    else if (HasExtension(request.Output, ".webp"))
        request.Format = AnimationFormat::Webp;
    else
        throw UsageError("the output file '" + request.Output + "' must end in .gif or .webp");
    const ActionLimits limits;
    if (auto direction = parsed.Value("--direction")) request.Animation.Direction = ParseDirection(*direction, false);
    if (auto fps = parsed.Value("--fps"))
        request.Animation.FramesPerSecond = ParseBoundedInteger("--fps", *fps, 1, limits.MaxFramesPerSecond);
    if (auto zoom = parsed.Value("--zoom")) request.Animation.Zoom = ParseBoundedInteger("--zoom", *zoom, 1, limits.MaxZoom);
    request.Settings = ReadRenderSettings(parsed);
    return request;
}

int RunAnimate(std::span<const std::string> args) {
    const ParsedArgs parsed = ParseArgs(args, OptionsOf("animate"));
    if (parsed.Help) {
        PrintOut(kAnimateCommand.Help);
        return kExitSuccess;
    }
    const AnimateRequest request = ReadRequest(parsed);
    GuardOutputs(parsed, request.File, {request.Output});
    const ActionInput input = LoadActionInput(parsed, request.File);
    AnimationResult result;
    RunOnInput(input.Name, [&] {
        result = EncodeActionAnimation(input.Anim, request.Format, request.Animation, request.Settings, {},
                                       InterruptAsCancel::StopOnSignal());
    });
    WriteWholeFile(request.Output, {std::as_bytes(std::span(result.Bytes.data(), result.Bytes.size()))});
    if (request.Format == AnimationFormat::Gif) {
        const std::string note = GifRateNote(request.Animation.FramesPerSecond, result.Timing);
        if (!note.empty()) PrintOut(note + "\n");
    }
    return kExitSuccess;
}

}  // namespace

// The help text; the render options' lines come from the render settings themselves.
const std::string kAnimateHelp = std::string(
    "Usage: velmora-cli animate INPUT -o OUT.gif|OUT.webp [--direction 0..4] [--fps N]\n"
    "                           [--zoom N] [--body B --action A] [--blend MODE]\n"
    "                           [--normal-color N] [--scrollbar-color RRGGBB]\n"
    "\n"
    "Draws the frames of one direction of the BIN file INPUT as the window draws\n"
    "them, on one canvas that holds them all, and writes a looping animation with a\n"
    "transparent background. The extension chooses the format:\n"
    "  .gif   colours reduced to a palette (exact while the animation has at most 255),\n"
    "         pixels with alpha below 128 transparent; GIF times frames in hundredths\n"
    "         of a second, so when the asked rate cannot be kept the rate used is printed\n"
    "  .webp  lossless, every pixel and its alpha kept exactly\n"
    "\n"
    "Options:\n"
    "  -o OUT                  the animation to write\n"
    "  --direction D           the direction 0 (default) to 4: the five equal parts of the frames\n"
    "  --fps N                 frames per second, 1 to 100 (default 10)\n"
    "  --zoom N                enlarge every pixel to N x N, 1 (default) to 16\n"
    VELMORA_LIBRARY_INPUT_HELP)
    + RenderOptionsHelp()
    + "  --help                  show this help\n";

const Command kAnimateCommand = {
    "animate",
    "write one direction of an action as an animated GIF or WebP",
    kAnimateHelp,
    RunAnimate,
};

}  // namespace velmora::cli
