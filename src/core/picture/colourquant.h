// Palette reduction: the one quantizer (libimagequant, the library behind pngquant) and
// the one remap (each colour to its nearest palette entry) that GIF, palette PNG and
// the action build share.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/base/cancel.h"
#include "core/base/types.h"

namespace velmora {

inline constexpr std::size_t kMaxPaletteSize = 256;

struct ColourCount {
    std::uint32_t Colour = 0;  // 0x00RRGGBB
    std::uint32_t Count = 0;   // pixels of that colour
};

// At most `maxColours` (1..256) opaque colours, 0x00RRGGBB, that stand for the histogram:
// the histogram's own colours in its order when there are that few, so nothing changes
// when no reduction is needed. With `transparentEntry`, libimagequant keeps one of the
// `maxColours` entries for transparency (a fixed colour) and plans the others around
// it: at most maxColours - 1 come back, the caller's entry being the missing one. The
// same histogram always gives the same palette. Past 2^18 distinct colours they are
// first merged into buckets of 5 bits a channel (count-weighted means). Throws Error
// when libimagequant fails, and Error of code Cancelled (kQuantizeCancelledText) soon
// after `cancel` asks to stop.
std::vector<std::uint32_t> QuantizeColours(std::span<const ColourCount> histogram, std::size_t maxColours,
                                           const CancelToken& cancel = {}, bool transparentEntry = false);

inline constexpr const char* kQuantizeCancelledText = "Reducing the colours was cancelled.";

// The index of the entry closest to (r, g, b) by the sum of squared channel
// differences; the first of equally close entries. `palette` must not be empty.
std::size_t NearestColour(std::span<const std::uint32_t> palette, int r, int g, int b);

// Colours are 0x00RRGGBB.
struct IndexedPicture {
    std::vector<std::uint32_t> Palette;  // 1 to 256 entries
    std::vector<std::uint8_t> Indices;   // one per pixel, row by row from the top
};

// A 32-bit picture as at most 256 colours for a palette PNG or a GIF frame; alpha plays
// no part (those key transparency on one colour). Exact, in ascending colour order, when
// the bitmap holds few enough colours; otherwise QuantizeColours with every colour drawn
// as its NearestColour. When `keepExact` is a colour of the picture, it becomes palette
// entry 0, reserved in the quantizer and used by that colour's pixels alone, so a colour
// keyed for transparency is never merged with its neighbours. The bitmap must not be
// empty and must hold all its pixels.
IndexedPicture ReduceToPalette(const Bitmap32& bitmap, std::optional<std::uint32_t> keepExact);

}  // namespace velmora
