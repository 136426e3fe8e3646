#include "core/render/backdrop.h"

#include <algorithm>

namespace velmora {

void ComposeOverBackdrop(const Bitmap32& bitmap, const Backdrop& backdrop, TColor32* target) {
    if (bitmap.Empty() || bitmap.Pixels.size() < std::size_t(bitmap.Width) * std::size_t(bitmap.Height)) return;
    const std::int32_t cell = std::max<std::int32_t>(1, backdrop.CheckerCell);
    const TColor32 plain = backdrop.Plain | 0xFF000000u;
    const TColor32* source = bitmap.Pixels.data();
    for (std::int32_t y = 0; y < bitmap.Height; ++y) {
        const bool oddRow = (y / cell) % 2 != 0;
        // The square changes every `cell` pixels; counting beats a division per pixel.
        bool oddColumn = false;
        std::int32_t leftInCell = cell;
        for (std::int32_t x = 0; x < bitmap.Width; ++x, ++target, ++source) {
            const TColor32 pixel = *source;
            if ((pixel >> 24) == 255) {
                *target = pixel;
            } else {
                const TColor32 under = backdrop.Checkerboard ? (oddColumn != oddRow ? kCheckerDark : kCheckerLight) : plain;
                *target = OverOpaque(pixel, under);
            }
            if (--leftInCell == 0) {
                leftInCell = cell;
                oddColumn = !oddColumn;
            }
        }
    }
}

}  // namespace velmora
