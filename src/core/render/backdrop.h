// A bitmap as a viewer shows it: every pixel laid over an opaque backdrop (a checkerboard
// or a plain colour), so that transparent and half-transparent pixels can be seen.
#pragma once

#include <cstdint>

#include "core/base/types.h"

namespace velmora {

constexpr Rgba32 kCheckerLight = 0xFFC8C8C8u;
constexpr Rgba32 kCheckerDark = 0xFF989898u;

// `pixel` laid over the opaque `under` with its alpha, rounded to nearest.
constexpr Rgba32 OverOpaque(Rgba32 pixel, Rgba32 under) {
    const std::uint32_t a = pixel >> 24;
    if (a == 255) return pixel;
    if (a == 0) return under;
    auto channel = [&](int shift) {
        const std::uint32_t top = (pixel >> shift) & 0xFF, bottom = (under >> shift) & 0xFF;
        return ((top * a + bottom * (255 - a) + 127) / 255) << shift;
    };
    return 0xFF000000u | channel(16) | channel(8) | channel(0);
}

struct Backdrop {
    bool Checkerboard = true;       // squares of kCheckerLight and kCheckerDark
    Rgba32 Plain = 0xFF000000u;   // the colour when not a checkerboard (made opaque)
    std::int32_t CheckerCell = 8;   // side of a square in bitmap pixels, at least 1
};

// Writes Width x Height opaque pixels into `target`, row by row without padding; the
// square at the bitmap's top-left corner is light. Does nothing for an empty bitmap or
// one that holds fewer pixels than its size.
void ComposeOverBackdrop(const Bitmap32& bitmap, const Backdrop& backdrop, Rgba32* target);

}  // namespace velmora
