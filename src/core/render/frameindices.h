// Which palette entry every pixel of a frame comes from: the frame's runs walked as the
// decoder walks them, keeping the index bytes instead of drawing them: which entry a
// pixel shows, and which pixels use a given entry.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/base/bitmaplimits.h"
#include "core/base/types.h"
#include "core/format/animdata.h"
#include "core/render/frameview.h"

namespace velmora {

// The palette index of every pixel of one frame, row by row from the top.
struct FrameIndices {
    static constexpr std::int16_t kTransparent = -1;  // a pixel no run drew

    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::vector<std::int16_t> Indices;  // 0..255, or kTransparent

    // The index at (x, y): nothing for a transparent pixel or a point outside the frame.
    std::optional<std::uint8_t> At(std::int32_t x, std::int32_t y) const;
    // How many pixels use `entry`.
    std::int64_t CountOf(std::uint8_t entry) const;
};

// Maps frame `index` of `anim`: the size is DecodeFrame's, and every pixel DecodeFrame
// draws from a run (edge pixels too, whatever the blend mode makes of them) has its
// index byte, the pixels it clears none. Throws Error as DecodeFrame does, `out` untouched.
void MapFrameIndices(const LoadedAnimation& anim, std::int32_t index, FrameIndices& out,
                     const BitmapLimits& limits = {});
FrameIndices MapFrameIndices(const LoadedAnimation& anim, std::int32_t index, const BitmapLimits& limits = {});

// Where the animation's origin (0, 0) lies on its canvas (it may lie outside).
CanvasPoint OriginOnCanvas(const LoadedAnimation& anim);

// A point of one of the two pictures as the user reads it: its coordinates (from the
// frame's top-left corner on the frame, from the origin on the canvas) and the palette
// index of the frame's pixel there, if any.
struct PixelProbe {
    std::int32_t X = 0;
    std::int32_t Y = 0;
    std::optional<std::uint8_t> Index;
};

// Pixel (x, y) of the frame picture.
PixelProbe ProbeFrame(const FrameIndices& indices, std::int32_t x, std::int32_t y);
// Pixel (x, y) of the canvas of frame `index`, whose indices are `indices`.
PixelProbe ProbeCanvas(const LoadedAnimation& anim, std::int32_t index, const FrameIndices& indices,
                       std::int32_t x, std::int32_t y);

// "index 37, #A0B0C0"; "index 200, not in the palette" for an index past the palette.
std::string PaletteEntryText(const LoadedAnimation& anim, std::uint8_t entry);
// "x 12, y -40: index 37, #A0B0C0", or "x 12, y -40: transparent".
std::string PixelProbeText(const LoadedAnimation& anim, const PixelProbe& probe);
// What a marked swatch says: "index 37, #A0B0C0: 152 pixels of this frame" ("1 pixel",
// "no pixel").
std::string MarkedEntryText(const LoadedAnimation& anim, std::uint8_t entry, const FrameIndices& indices);

// The colour marked pixels are shown in: magenta, or green for an entry near magenta,
// so that the mark never looks like the colour it marks.
Rgba32 MarkColourFor(const PaletteColour& entry);

// `frame` (the frame these indices are of) as it is shown with `entry` marked: the
// pixels of that entry in `colour`, every other pixel faded to a quarter of its alpha.
// Returns how many pixels were marked; a frame of another size is left as it is (0).
std::int64_t MarkEntryPixels(const FrameIndices& indices, std::uint8_t entry, Rgba32 colour, Bitmap32& frame);

}  // namespace velmora
