// The pictures an author hands back for a build, read into the frames of one action:
// Velmora's own sprite sheet and its JSON, a folder of frames with the small JSON that
// `frames` writes beside them, and a sprite sheet exported by Aseprite with its JSON.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/bitmaplimits.h"
#include "core/base/outputguard.h"
#include "core/base/workobserver.h"
#include "core/picture/actionbin.h"

namespace velmora {

struct AnchorPoint {
    std::int32_t X = 0;
    std::int32_t Y = 0;
};

struct BuildInputOptions {
    // Where the animation's origin lies in every frame, as the author states it; it
    // wins over what the input says. Required when the input says nothing.
    std::optional<AnchorPoint> Anchor;
    // Every frame has the size of the canvas the input states (a Velmora sheet's cell, the
    // canvas in the JSON beside a frames folder), or without one the first frame's: a
    // frame of another size would move the creature in it, so it is refused. Set when
    // the frames are cropped on purpose: each is then placed by its own anchor. An
    // Aseprite sheet's trimmed frames go back into their untrimmed size (sourceSize)
    // either way; it is that size that must agree.
    bool CroppedFrames = false;
    BitmapLimits Picture;                                         // every PNG read
    std::int64_t MaxTotalPixels = std::int64_t(128) * 1024 * 1024;  // all frames together
    // A parsed JSON takes ten to forty times its size in memory: the largest sheet's
    // JSON (65536 frames) needs about 16 MiB.
    std::uint64_t MaxJsonBytes = std::uint64_t(16) << 20;
    // Reading stops soon after this asks, with an Error of code Cancelled.
    std::stop_token Stop;
};

struct BuildInput {
    std::string Kind;  // "Velmora sprite sheet", "frames folder", "Aseprite sprite sheet"
    // In file order, each made when the build asks: a frame's PNG is decoded, a sheet's
    // cell cut out, only then (the sheet itself is held once read).
    ActionFrames Frames;
    std::optional<AnimationBox> Box;    // when the input states the animation's box
    // What was read: the JSON, the sheet's PNG, the folder of frames. None of them is
    // ever an output (GuardBuildInputs).
    std::vector<std::filesystem::path> ReadFiles;
    std::vector<std::filesystem::path> ReadFolders;
};

// A .json file (either sheet, or the JSON of a frames folder) or a folder of frames.
// Throws Error naming the file and the cause.
BuildInput ReadBuildInput(const std::filesystem::path& input, const BuildInputOptions& options = {});

// Reads the picture a sheet's JSON names, as the JSON names it.
using SheetPictureLoader = std::function<Bitmap32(const std::string& imageName)>;

// A sheet's JSON already in memory, Velmora's or Aseprite's (told apart by their
// fields). `jsonName` names the JSON in errors. Throws Error naming it and the cause.
BuildInput ParseSheetInput(std::string_view jsonText, const std::string& jsonName, const SheetPictureLoader& load,
                            const BuildInputOptions& options = {});

// A folder of PNG frames: names sort into file order, frames named "_dx_" (past the
// five directions) last. The one .json in the folder gives the anchor and the box.
BuildInput ReadFramesFolder(const std::filesystem::path& folder, const BuildInputOptions& options = {});

// Adds every file and folder the build read to `guard`.
void GuardBuildInputs(const BuildInput& input, OutputGuard& guard);

// "X,Y", both integers; throws Error otherwise.
AnchorPoint ParseAnchor(std::string_view text);

// The key colour as RRGGBB, six hexadecimal digits, as 0xRRGGBB; throws Error otherwise.
std::uint32_t ParseKeyColour(std::string_view text);

}  // namespace velmora
