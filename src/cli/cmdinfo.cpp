// info: the 14 information lines of every frame, or of one.
#include <array>
#include <cstdlib>

#include "core/render/frameview.h"
#include "clicommon.h"
#include "commands.h"

namespace velmora::cli {

namespace {

// The lines need no decoding: the frame bitmap's size is the absolute difference of
// the frame's corners, so even a frame too large for its canvas is described.
std::string FrameInformation(const LoadedAnimation& anim, std::int32_t index, CanvasSize canvas) {
    // The index is not checked here. RunInfo vouches for it, through CheckFrameIndex for a
    // requested frame and through the loop bound when it prints them all.
    const FrameRecord& f = anim.DrawFrames[std::size_t(index)];
    // Both corners are widened to signed 32 bits before the subtraction, and the absolute value
    // accepts them in either order: from 20 to -30 gives a width of 50.
    const std::int32_t fw = std::abs(std::int32_t(f.EndCoordsX) - std::int32_t(f.InitCoordsX));
    const std::int32_t fh = std::abs(std::int32_t(f.EndCoordsY) - std::int32_t(f.InitCoordsY));
    std::string text;
    for (const std::string& line : InformationLines(anim, index, fw, fh, canvas)) text += line + "\n";
    return text;
}

constexpr const char* kFrame = "--frame";

void DeclareInfo(CLI::App& app) {
    AddPositional(app, "INPUT");
    AddInteger(app, kFrame, "N", "only frame N");
    AddLibraryInput(app, LibraryInputRows::Separate);
}

int RunInfo(const Call& call) {
    const InputAnimation input = LoadInputAnimation(call, call.Word(0));
    const LoadedAnimation& anim = input.Anim;
    const std::string& file = input.Name;
    // The canvas belongs to the whole animation, so it is worked out once and shared by the frames
    // printed below.
    const CanvasSize canvas = CanvasSizeOf(anim);
    // The test is whether the option was given, not its value, so --frame 0 selects the first
    // frame instead of falling through to the full listing.
    if (const std::optional<std::int32_t> frame = call.Find<std::int32_t>(kFrame)) {
        CheckFrameIndex(anim, *frame, file);
        PrintOut(FrameInformation(anim, *frame, canvas));
        return kExitSuccess;
    }
    // An animation without frames prints nothing and still succeeds.
    for (std::int32_t i = 0; i < anim.FrameCount; ++i) {
        // The empty line comes before each frame except the first, so three frames get two
        // separators and the output does not end in a blank line.
        if (i > 0) PrintOut("\n");
        PrintOut(FrameInformation(anim, i, canvas));
    }
    return kExitSuccess;
}

}  // namespace

const Command& InfoCommand() {
    static const Command command = {
        .Name = "info",
        .Summary = "print the information lines of the frames of a BIN file",
        .Usage = {"INPUT [--body B --action A] [--frame N]"},
        .About = "Prints the 14 information lines of every frame of the BIN file INPUT, frames\n"
                 "separated by one empty line, or only those of frame N (counted from 0).\n",
        .Declare = DeclareInfo,
        .OnlyReads = true,
        .After = {BodyAndActionGoTogether},
        .Run = RunInfo,
    };
    return command;
}

}  // namespace velmora::cli
