// The frame decoder: a frame's run-length stream through the palette into a bitmap.
#pragma once

#include <cstdint>

#include "animdata.h"
#include "types.h"

namespace velmora {

enum BlendMode : std::int32_t {
    bmNormal = 0,
    bmNormalBlack = 1,
    bmCombine = 2,
    bmCombineOld = 3,
    bmAlpha = 4,
};

// Light grey, the scroll-bar colour used where the platform has no system colours.
constexpr TColor32 kDefaultScrollBarColor = 0xFFC8C8C8u;

struct RenderSettings {
    BlendMode Mode = bmNormal;
    std::int32_t NormalColor = 235;
    TColor32 ScrollBarColor = kDefaultScrollBarColor;  // S of the "Combine" mode, opaque
};

// A damaged header can ask for 65535 x 65535 pixels; anything above these is refused.
struct BitmapLimits {
    std::int64_t MaxSide = 16384;
    std::int64_t MaxPixels = std::int64_t(64) * 1024 * 1024;
};

// Throws Error when the size exceeds the limits.
void CheckBitmapSize(std::int64_t width, std::int64_t height, const BitmapLimits& limits = {});

// Decodes frame `index` of `anim` into `out` (resized to the frame, cleared to 0x00000000).
// Throws Error for an index outside the loaded frames or a bitmap over the limits;
// `out` is left untouched then.
void DecodeFrame(const LoadedAnimation& anim, std::int32_t index, const RenderSettings& settings,
                 Bitmap32& out, const BitmapLimits& limits = {});

}  // namespace velmora
