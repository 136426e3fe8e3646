/*
 * Carries out one export request from start to finish and returns the sentence to show the user.
 * Output paths are first checked against the library's inputs when a library root is given, before
 * any folder is made or file written. The request's kind then selects the sheet, animation or
 * frame sequence writer, and the text is built from what that step planned or returned. Failures
 * leave as exceptions, so a returned text means that the writer came back normally.
 */
#include "core/export/actionoutput.h"

#include <algorithm>
#include <system_error>

#include "core/base/filewrite.h"
#include "core/base/nametext.h"
#include "core/base/outputguard.h"
#include "core/base/types.h"
#include "core/export/actionanimation.h"
#include "core/export/actionsequence.h"
#include "core/export/actionsheet.h"
#include "core/export/bodyexport.h"
#include "core/library/libraryinputs.h"

namespace velmora {
namespace {

// Copied between the quotes: "\"" + name + "\"" makes g++ 12 at -O3 warn (-Wrestrict) of
// an overlap the separate strings cannot have.
std::string Quoted(const std::filesystem::path& path) {
    const std::string name = EscapeControlCharacters(FullPathText(path));
    // The string starts as nothing but quotes and the copy replaces all except the first and last:
    // a name of 5 characters gives 7.
    std::string quoted(name.size() + 2, '"');
    std::copy(name.begin(), name.end(), quoted.begin() + 1);
    return quoted;
}

std::string FramesText(std::size_t count) { return std::to_string(count) + (count == 1 ? " frame" : " frames"); }

}  // namespace

std::string WriteActionOutput(const LoadedAnimation& anim, const ActionOrigin& origin, const RenderSettings& settings,
                              const ActionOutputRequest& request, const WorkObserver& observer) {
    const std::filesystem::path& output = request.Output;
    // An empty root means there is no library to protect, and the checks are skipped.
    if (!request.LibraryRoot.empty()) {
        // Whatever way the chosen path leads there, nothing the library holds is written.
        OutputGuard guard;
        GuardLibraryInputs(request.LibraryRoot, guard);
        // For a frame sequence the output is a folder that receives many files, so the folder
        // itself is checked; the other kinds name their files exactly.
        if (request.Kind == ActionOutputKind::PngFrames) {
            guard.CheckFolder(output);
        } else {
            guard.CheckFile(output);
            if (!request.SheetJson.empty()) guard.CheckFile(request.SheetJson);
        }
    }
    switch (request.Kind) {
        case ActionOutputKind::SpriteSheet: {
            const SheetOptions options{request.Direction, request.Spacing};
            // Planned before the folder is made, so that a request the plan rejects leaves no new
            // folder behind. The plan also supplies the counts and cell size for the message.
            const SpriteSheet sheet = PlanSpriteSheet(anim, options);
            CreateFolderOf(output);  // made when missing, as the frames' folder is
            DrawAndWriteSpriteSheet(anim, options, settings, origin, output, request.SheetJson, {}, {}, observer, kPngCompression,
                                    request.Write);
            return "Wrote the sprite sheet " + Quoted(output) + " (" + FramesText(sheet.Cells.size()) + " in " +
                   std::to_string(sheet.Columns) + " x " + std::to_string(sheet.Rows) + " cells of " +
                   std::to_string(sheet.Cell.Width) + " x " + std::to_string(sheet.Cell.Height) +
                   " pixels) and its description " + Quoted(request.SheetJson) + ".";
        }
        case ActionOutputKind::Gif:
        case ActionOutputKind::Webp: {
            const bool gif = request.Kind == ActionOutputKind::Gif;
            CreateFolderOf(output);  // made when missing, as the frames' folder is
            // The empty braces take the default ActionLimits, which bound the zoom to 16 and the
            // rate to 100 frames per second.
            const AnimationResult result =
                WriteActionAnimation(anim, gif ? AnimationFormat::Gif : AnimationFormat::Webp,
                                     {request.Direction, request.FramesPerSecond, request.Zoom}, settings, output, {},
                                     observer, request.Write);
            std::string text = "Wrote the animation " + Quoted(output) + " (" + FramesText(result.FrameCount) +
                               " of " + std::to_string(result.Width) + " x " + std::to_string(result.Height) +
                               " pixels).";
            // At 30 frames per second the GIF delay rounds to 3 hundredths, so the note tells of
            // 33.33 instead. WebP durations are in milliseconds and get no note.
            const std::string note = gif ? GifRateNote(request.FramesPerSecond, result.Timing) : std::string();
            if (!note.empty()) text += "\n" + note;
            return text;
        }
        case ActionOutputKind::PngFrames: {
            // The count in the message comes from the list the writer returns, not from the
            // request.
            const auto written = WriteFrameSequence(anim, origin, request.Direction, settings, output, {}, observer, kPngCompression, request.Write);
            return "Wrote " + std::to_string(written.size()) + " PNG " +
                   (written.size() == 1 ? "picture" : "pictures") + " into " + Quoted(output) + ".";
        }
    }
    // Every case above returns, so this is reached only by a Kind value outside the listed ones.
    throw Error(ErrorCode::Internal, "Unknown kind of output.");
}

}  // namespace velmora
