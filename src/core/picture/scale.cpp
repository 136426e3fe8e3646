/*
 * Enlarges a bitmap by writing each source row as a block of `zoom` identical rows. The zoom and
 * the enlarged size are checked before anything is allocated; zoom 1 or an empty bitmap returns a
 * plain copy without the size check.
 */
#include "core/picture/scale.h"

#include <algorithm>
#include <string>

#include "core/base/bitmaplimits.h"

namespace velmora {

Bitmap32 ScaleNearest(const Bitmap32& bitmap, std::int32_t zoom, const BitmapLimits& limits) {
    if (zoom < 1) throw Error(ErrorCode::BadValue, "A zoom of " + std::to_string(zoom) + " is not a whole number from 1 up.");
    if (zoom == 1 || bitmap.Empty()) return bitmap;
    // The products are formed in 64 bits, so an oversized result cannot wrap around before it is
    // compared with the limits.
    CheckBitmapSize(std::int64_t(bitmap.Width) * zoom, std::int64_t(bitmap.Height) * zoom, limits);
    Bitmap32 out;
    out.Width = bitmap.Width * zoom;
    out.Height = bitmap.Height * zoom;
    out.Pixels.resize(std::size_t(out.Width) * std::size_t(out.Height));
    for (std::int32_t y = 0; y < bitmap.Height; ++y) {
        // With width 4 and zoom 3 a target row has 12 pixels, so source row 2 starts at 2 x 3 x 12
        // = 72.
        const auto row = out.Pixels.begin() + std::ptrdiff_t(y) * zoom * out.Width;
        for (std::int32_t x = 0; x < bitmap.Width; ++x)
            std::fill_n(row + std::ptrdiff_t(x) * zoom, zoom, bitmap.At(x, y));
        // The first enlarged row of the block is complete; the others are copies of it.
        for (std::int32_t copy = 1; copy < zoom; ++copy)
            std::copy_n(row, out.Width, row + std::ptrdiff_t(copy) * out.Width);
    }
    return out;
}

}  // namespace velmora
