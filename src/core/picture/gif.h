// Animated GIF through giflib: frames of one size, looping forever, with a
// transparent background.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/base/types.h"
#include "core/picture/framestream.h"

namespace velmora {

// GIF keeps one bit of transparency: pixels below this alpha become transparent,
// the others are drawn opaque in their own colour.
inline constexpr std::uint8_t kGifOpaqueAlpha = 128;

// GIF delays count hundredths of a second in 16 bits.
inline constexpr std::int32_t kGifMaxDelay = 65535;
inline constexpr std::int32_t kGifMaxSide = 65535;

// The GIF file in memory. Every frame covers the whole screen and replaces the one
// before it (each is cleared to transparent before the next is drawn). When all
// opaque colours of all frames fit one palette it is shared and exact; otherwise
// every frame gets its own palette from ReduceToPalette, exact where it fits and
// quantized where it does not.
// Frames are read twice, first for their colours, then to encode them one at a time.
// Throws Error for no frames, frames of different or empty sizes, a delay outside
// 1..65535, or a failure of giflib.
std::vector<std::uint8_t> EncodeAnimatedGif(const FrameStream& frames, std::int32_t delayCentiseconds);
std::vector<std::uint8_t> EncodeAnimatedGif(std::span<const Bitmap32> frames, std::int32_t delayCentiseconds);

}  // namespace velmora
