// Animated WebP through libwebp: lossless, full alpha, looping forever.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/base/types.h"
#include "core/picture/framestream.h"

namespace velmora {

inline constexpr std::int32_t kWebpMaxSide = 16383;

// The WebP file in memory: every frame shown for `durationMs` milliseconds on a
// transparent canvas, every pixel (alpha and the colour under alpha 0 included)
// kept exactly. `effort` 0..9 trades encoding time for size.
// Frames are read once, one at a time; libwebp keeps the canvases it compares them with.
// Throws Error for no frames, frames of different or empty sizes, a duration
// below 1 ms, or a failure of libwebp.
std::vector<std::uint8_t> EncodeAnimatedWebp(const FrameStream& frames, std::int32_t durationMs, int effort = 4);
std::vector<std::uint8_t> EncodeAnimatedWebp(std::span<const Bitmap32> frames, std::int32_t durationMs,
                                             int effort = 4);

}  // namespace velmora
