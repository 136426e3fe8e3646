// Whole-number enlargement of a picture, every pixel becoming a square block.
#pragma once

#include <cstdint>

#include "core/base/bitmaplimits.h"
#include "core/base/types.h"

namespace velmora {

// Each pixel becomes zoom x zoom pixels of the same value (nearest neighbour).
// Throws Error for a zoom below 1 or an enlarged picture over the limits.
Bitmap32 ScaleNearest(const Bitmap32& bitmap, std::int32_t zoom, const BitmapLimits& limits = {});

}  // namespace velmora
