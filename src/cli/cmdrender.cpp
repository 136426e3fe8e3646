// render: one frame (or its canvas) as BMP or PNG, drawn exactly as the window draws it.
#include <array>
#include <cerrno>
#include <cstdio>
#include <string>
#include <cstring>

#include "core/picture/bmp.h"
#include "core/picture/png.h"
#include "core/render/decoder.h"
#include "core/render/frameview.h"
#include "actionoptions.h"
#include "cliargs.h"
#include "clicommon.h"
#include "commands.h"
#include "optiontables.h"
#include "renderoptions.h"

namespace velmora::cli {

namespace {

const std::array<std::string, 2> kPositionals = {"INPUT", "FRAME"};

struct RenderRequest {
    std::string File;
    std::int32_t Frame = 0;
    std::string Output;
    PictureFormat Format = PictureFormat::Bmp;
    bool Canvas = false;
    RenderSettings Settings;
};

// Every mistake in the call is found before any file is touched.
RenderRequest ReadRequest(const ParsedArgs& parsed) {
    RequirePositionals(parsed, kPositionals);
    RenderRequest request;
    request.File = parsed.Positionals[0];
    request.Frame = ParseInteger(parsed.Positionals[1]);
    request.Output = RequireValue(parsed, "-o");
    request.Format = PictureFormatOf(request.Output);
    request.Canvas = parsed.HasFlag("--canvas");
    request.Settings = ReadRenderSettings(parsed);
    return request;
}

// The window shows the refusal as a two-line message box; here its two lines go to
// standard error with this platform's line ends.
void PrintRefusal(const std::string& refusal) {
    std::string text = refusal;
    for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at)) text.erase(at, 1);
    text += '\n';
    std::fwrite(text.data(), 1, text.size(), stderr);
}

// The PNG that "Save BMP" writes beside the BMP: alpha from the bitmap, zlib level 5,
// no interlacing.
void WritePng(const Bitmap32& bitmap, const std::string& output) {
    if (bitmap.Empty())
        throw Failure(output + ": a picture of " + std::to_string(bitmap.Width) + " x " +
                      std::to_string(bitmap.Height) + " pixels cannot be stored as PNG");
    WritePngFile(bitmap, true, 0xFF000000u, output, 5, 0);
}

int RunRender(std::span<const std::string> args) {
    const ParsedArgs parsed = ParseArgs(args, OptionsOf("render"));
    if (parsed.Help) {
        PrintOut(kRenderCommand.Help);
        return kExitSuccess;
    }
    const RenderRequest request = ReadRequest(parsed);

    GuardOutputs(parsed, request.File, {request.Output});
    const InputAnimation input = LoadInputAnimation(parsed, request.File);
    const LoadedAnimation& anim = input.Anim;
    CheckFrameIndex(anim, request.Frame, input.Name);
    Bitmap32 bitmap;
    if (request.Canvas) {
        FrameView view;
        RunOnInput(input.Name, [&] { view = RenderFrameView(anim, request.Frame, request.Settings); });
        if (!view.CanvasFits) {
            PrintRefusal(view.Refusal);
            return kExitFailure;
        }
        if (!view.CanvasMissing.empty()) throw Failure(input.Name + ": " + view.CanvasMissing);
        bitmap = std::move(view.Canvas);
    } else {
        // The frame alone: no canvas is built, however large the animation's box.
        RunOnInput(input.Name, [&] { DecodeFrame(anim, request.Frame, request.Settings, bitmap); });
    }
    if (request.Format == PictureFormat::Bmp)
        SaveBitmapAsBmp(bitmap, request.Output);
    else
        WritePng(bitmap, request.Output);
    return kExitSuccess;
}

}  // namespace

// The help text; the render options' lines come from the render settings themselves.
const std::string kRenderHelp = std::string(
    "Usage: velmora-cli render INPUT FRAME -o OUT.bmp|OUT.png [--body B --action A]\n"
    "                          [--canvas] [--blend MODE] [--normal-color N]\n"
    "                          [--scrollbar-color RRGGBB]\n"
    "\n"
    "Draws frame FRAME (counted from 0) of the BIN file INPUT and writes it, as the window's\n"
    "\"Save BMP\" does: .bmp in Velmora's 32-bit BMP layout, .png with the alpha of the\n"
    "picture, zlib level 5, no interlacing.\n"
    "\n"
    "Options:\n"
    "  -o OUT                  the picture to write; its extension chooses the format\n"
    "  --canvas                write the frame placed on the animation's canvas; refused\n"
    "                          (exit 1, nothing written) when the canvas is smaller than the frame\n")
    + RenderOptionsHelp(NormalColorValues::AnySigned32)
    + "  --body B --action A     read action A of body B from the library INPUT, a folder\n"
      "                          of extracted files, a folder of AnimationFrame*.uop\n"
      "                          archives, or one .uop archive\n"
      "  --help                  show this help\n";

const Command kRenderCommand = {
    "render",
    "write one frame (or its canvas) as a BMP or PNG picture",
    kRenderHelp,
    RunRender,
};

}  // namespace velmora::cli
