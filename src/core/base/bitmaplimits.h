// The largest bitmap Velmora makes: every decoder, scaler and picture layout checks its
// size here before it allocates.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace velmora {

// A damaged header can ask for 65535 x 65535 pixels; anything above these is refused.
struct BitmapLimits {
    std::int64_t MaxSide = 16384;
    std::int64_t MaxPixels = std::int64_t(64) * 1024 * 1024;
};

// "W x H pixels", as the refusals name a size.
std::string SizeText(std::int64_t width, std::int64_t height);

// Throws Error (TooLarge) when the size exceeds the limits: "<subject> is too large:
// W x H pixels (<which limit>)".
void CheckBitmapSize(std::int64_t width, std::int64_t height, const BitmapLimits& limits = {},
                     std::string_view subject = "Picture");

}  // namespace velmora
