// The onion skin of a viewer: the previous frame's canvas shows faintly where the
// current frame's canvas is transparent, so the movement from one frame to the next
// can be seen in one picture.
#pragma once

#include "core/base/types.h"

namespace velmora {

// Lays `previous` under `canvas` (same size; otherwise nothing happens): each
// transparent pixel of `canvas` takes the previous pixel's colour at `opacity`/255.
void LayOnionSkin(const Bitmap32& previous, std::uint8_t opacity, Bitmap32& canvas);

}  // namespace velmora
