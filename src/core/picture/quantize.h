// Reduction of a 32-bit picture to at most 256 colours for a palette PNG.
// Alpha plays no part: a palette picture keys its transparency on one colour.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/base/types.h"

namespace velmora {

constexpr std::size_t kMaxPaletteSize = 256;

// Colours are 0x00RRGGBB.
struct IndexedPicture {
    std::vector<std::uint32_t> Palette;  // 1 to 256 entries
    std::vector<std::uint8_t> Indices;   // one per pixel, row by row from the top
};

// Exact when the bitmap holds at most 256 distinct colours; otherwise a median
// cut with every colour drawn as its nearest palette entry. When `keepExact`
// is a colour of the picture, it becomes palette entry 0 and is used by that
// colour's pixels alone, so a colour keyed for transparency is never merged
// with its neighbours. The bitmap must not be empty and must hold all its pixels.
IndexedPicture ReduceToPalette(const Bitmap32& bitmap, std::optional<std::uint32_t> keepExact);

}  // namespace velmora
