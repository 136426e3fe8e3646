// info: the 14 information lines of every frame, or of one.
#include <array>
#include <cstdlib>

#include "core/render/frameview.h"
#include "cliargs.h"
#include "clicommon.h"
#include "commands.h"
#include "optiontables.h"

namespace velmora::cli {

namespace {

const std::array<std::string, 1> kPositionals = {"INPUT"};

// The lines need no decoding: the frame bitmap's size is the absolute difference of
// the frame's corners, so even a frame too large for its canvas is described.
std::string FrameInformation(const LoadedAnimation& anim, std::int32_t index, CanvasSize canvas) {
    const TDrawFrame& f = anim.DrawFrames[std::size_t(index)];
    const std::int32_t fw = std::abs(std::int32_t(f.EndCoordsX) - std::int32_t(f.InitCoordsX));
    const std::int32_t fh = std::abs(std::int32_t(f.EndCoordsY) - std::int32_t(f.InitCoordsY));
    std::string text;
    for (const std::string& line : InformationLines(anim, index, fw, fh, canvas)) text += line + "\n";
    return text;
}

int RunInfo(std::span<const std::string> args) {
    const ParsedArgs parsed = ParseArgs(args, OptionsOf("info"));
    if (parsed.Help) {
        PrintOut(kInfoCommand.Help);
        return kExitSuccess;
    }
    RequirePositionals(parsed, kPositionals);
    const std::optional<std::string> frameText = parsed.Value("--frame");
    const std::optional<std::int32_t> frame =
        frameText ? std::optional<std::int32_t>(ParseInteger(*frameText)) : std::nullopt;

    const InputAnimation input = LoadInputAnimation(parsed, parsed.Positionals[0]);
    const LoadedAnimation& anim = input.Anim;
    const std::string& file = input.Name;
    const CanvasSize canvas = CanvasSizeOf(anim);
    if (frame) {
        CheckFrameIndex(anim, *frame, file);
        PrintOut(FrameInformation(anim, *frame, canvas));
        return kExitSuccess;
    }
    for (std::int32_t i = 0; i < anim.FrameCount; ++i) {
        if (i > 0) PrintOut("\n");
        PrintOut(FrameInformation(anim, i, canvas));
    }
    return kExitSuccess;
}

}  // namespace

const Command kInfoCommand = {
    "info",
    "print the information lines of the frames of a BIN file",
    "Usage: velmora-cli info INPUT [--body B --action A] [--frame N]\n"
    "\n"
    "Prints the 14 information lines of every frame of the BIN file INPUT, frames\n"
    "separated by one empty line, or only those of frame N (counted from 0).\n"
    "\n"
    "Options:\n"
    "  --frame N   only frame N\n"
    "  --body B    with --action A: read action A of body B from the library INPUT, a\n"
    "              folder of extracted files, a folder of AnimationFrame*.uop\n"
    "              archives, or one .uop archive\n"
    "  --action A  see --body\n"
    "  --help      show this help\n",
    RunInfo,
};

}  // namespace velmora::cli
