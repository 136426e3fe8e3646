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
#include "clicommon.h"
#include "commands.h"
#include "interrupt.h"
#include "renderoptions.h"

namespace velmora::cli {

namespace {

constexpr const char* kCanvas = "--canvas";

void DeclareRender(CLI::App& app) {
    AddPositional(app, "INPUT");
    AddPositional(app, "FRAME", true);
    // In the order of PictureFormat.
    AddOutputFile(app, "OUT", {".bmp", ".png"}, "the picture to write; its extension chooses the format",
                  "the output file '{value}' must end in .bmp or .png");
    AddFlag(app, kCanvas, "write the frame placed on the animation's canvas; refused\n"
                          "(exit 1, nothing written) when the canvas is smaller than the frame");
    AddRenderOptions(app, NormalColorValues::AnySigned32);
    AddLibraryInput(app, LibraryInputRows::Joined);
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
        throw Error(ErrorCode::BadValue,
                    output + ": a picture of " + std::to_string(bitmap.Width) + " x " + std::to_string(bitmap.Height) +
                        " pixels cannot be stored as PNG",
                    output);
    WritePngFile(bitmap, true, 0xFF000000u, output, 5, 0, InterruptAsCancel::StopWrites());
}

int RunRender(const Call& call) {
    const std::string& file = call.Word(0);
    const std::int32_t frame = call.Get<std::int32_t>("FRAME");
    const OutputFile output = call.Get<OutputFile>(kOutputOption);
    const RenderSettings settings = RenderSettingsOf(call);

    GuardOutputs(call, file, {output.Path});
    const InputAnimation input = LoadInputAnimation(call, file);
    const LoadedAnimation& anim = input.Anim;
    CheckFrameIndex(anim, frame, input.Name);
    Bitmap32 bitmap;
    if (call.Has(kCanvas)) {
        FrameView view;
        RunOnInput(input.Name, [&] { view = RenderFrameView(anim, frame, settings); });
        if (!view.CanvasFits) {
            PrintRefusal(view.Refusal->what());
            return kExitFailure;
        }
        if (view.CanvasMissing) throw view.CanvasMissing->Within(input.Name + ": ", input.Name);
        bitmap = std::move(view.Canvas);
    } else {
        // The frame alone: no canvas is built, however large the animation's box.
        RunOnInput(input.Name, [&] { DecodeFrame(anim, frame, settings, bitmap); });
    }
    if (PictureFormat(output.Format) == PictureFormat::Bmp)
        SaveBitmapAsBmp(bitmap, output.Path, InterruptAsCancel::StopWrites());
    else
        WritePng(bitmap, output.Path);
    return kExitSuccess;
}

}  // namespace

const Command& RenderCommand() {
    static const Command command = {
        .Name = "render",
        .Summary = "write one frame (or its canvas) as a BMP or PNG picture",
        .Usage = {"INPUT FRAME -o OUT.bmp|OUT.png [--body B --action A]",
                  "[--canvas] [--blend MODE] [--normal-color N]", "[--scrollbar-color RRGGBB]"},
        .About = "Draws frame FRAME (counted from 0) of the BIN file INPUT and writes it, as the window's\n"
                 "\"Save BMP\" does: .bmp in Velmora's 32-bit BMP layout, .png with the alpha of the\n"
                 "picture, zlib level 5, no interlacing.\n",
        .Declare = DeclareRender,
        .After = {BodyAndActionGoTogether},
        .Run = RunRender,
    };
    return command;
}

}  // namespace velmora::cli
