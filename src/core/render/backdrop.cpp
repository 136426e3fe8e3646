#include "core/render/backdrop.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace velmora {

namespace {

// One row of the backdrop, `width` pixels, starting with a light or a dark square.
std::vector<Rgba32> CheckerRow(std::int32_t width, std::int32_t cell, bool startDark) {
    std::vector<Rgba32> row(static_cast<std::size_t>(width));
    bool dark = startDark;
    for (std::int32_t x = 0; x < width; x += cell, dark = !dark)
        std::fill(row.begin() + x, row.begin() + std::min(width, x + cell), dark ? kCheckerDark : kCheckerLight);
    return row;
}

// A frame is mostly fully opaque or fully transparent pixels in long stretches, so four
// pixels at a time are checked together and copied whole; only groups with some
// half-transparent pixel are blended one by one.
void ComposeRow(const Rgba32* source, const Rgba32* under, std::int32_t width, Rgba32* target) {
    std::int32_t x = 0;
    for (; x + 4 <= width; x += 4) {
        const Rgba32 p0 = source[x], p1 = source[x + 1], p2 = source[x + 2], p3 = source[x + 3];
        if ((p0 & p1 & p2 & p3) >= 0xFF000000u) {
            std::memcpy(target + x, source + x, 4 * sizeof(Rgba32));
        } else if (((p0 | p1 | p2 | p3) >> 24) == 0) {
            std::memcpy(target + x, under + x, 4 * sizeof(Rgba32));
        } else {
            target[x] = OverOpaque(p0, under[x]);
            target[x + 1] = OverOpaque(p1, under[x + 1]);
            target[x + 2] = OverOpaque(p2, under[x + 2]);
            target[x + 3] = OverOpaque(p3, under[x + 3]);
        }
    }
    for (; x < width; ++x) target[x] = OverOpaque(source[x], under[x]);
}

}  // namespace

void ComposeOverBackdrop(const Bitmap32& bitmap, const Backdrop& backdrop, Rgba32* target) {
    if (bitmap.Empty() || bitmap.Pixels.size() < std::size_t(bitmap.Width) * std::size_t(bitmap.Height)) return;
    const std::int32_t cell = std::max<std::int32_t>(1, backdrop.CheckerCell);
    // The backdrop repeats every two squares down, so two rows of it serve the picture.
    std::vector<Rgba32> rows[2];
    if (backdrop.Checkerboard) {
        rows[0] = CheckerRow(bitmap.Width, cell, false);
        rows[1] = CheckerRow(bitmap.Width, cell, true);
    } else {
        rows[0].assign(std::size_t(bitmap.Width), backdrop.Plain | 0xFF000000u);
    }
    const Rgba32* source = bitmap.Pixels.data();
    for (std::int32_t y = 0; y < bitmap.Height; ++y) {
        const bool oddRow = backdrop.Checkerboard && (y / cell) % 2 != 0;
        ComposeRow(source, rows[oddRow ? 1 : 0].data(), bitmap.Width, target);
        source += bitmap.Width;
        target += bitmap.Width;
    }
}

}  // namespace velmora
