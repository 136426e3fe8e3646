/*
 * Fills the fully transparent pixels of a canvas from an earlier one, scaling the alpha and
 * keeping the colour bits.
 */
#include "core/render/onionskin.h"

namespace velmora {

void LayOnionSkin(const Bitmap32& previous, std::uint8_t opacity, Bitmap32& canvas) {
    if (previous.Width != canvas.Width || previous.Height != canvas.Height) return;
    if (previous.Pixels.size() != canvas.Pixels.size()) return;
    for (std::size_t i = 0; i < canvas.Pixels.size(); ++i) {
        const Rgba32 under = previous.Pixels[i];
        if ((canvas.Pixels[i] >> 24) != 0 || (under >> 24) == 0) continue;
        // Adding 127 rounds to nearest: alpha 128 at opacity 127 gives 64, not 63.
        const std::uint32_t alpha = ((under >> 24) * opacity + 127) / 255;
        canvas.Pixels[i] = (alpha << 24) | (under & 0x00FFFFFFu);
    }
}

}  // namespace velmora
