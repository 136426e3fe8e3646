#include "blend.h"

#include <algorithm>

namespace velmora {
namespace {

// The weighted mean of one 8-bit channel of b and f, f carrying weight w of 256.
// The result never exceeds 255 for w in 0..255, so no clamping is needed.
constexpr std::uint32_t MixChannel(std::uint32_t b, std::uint32_t f, std::uint32_t w) {
    return (b * (256 - w) + f * w + 128) >> 8;
}

constexpr std::uint32_t ChannelAt(TColor32 c, int shift) { return (c >> shift) & 0xFFu; }

// Every channel, alpha included, mixed with the same weight.
constexpr TColor32 MixAllChannels(TColor32 b, TColor32 f, std::uint32_t w) {
    TColor32 result = 0;
    for (int shift = 0; shift < 32; shift += 8)
        result |= MixChannel(ChannelAt(b, shift), ChannelAt(f, shift), w) << shift;
    return result;
}

}  // namespace

TColor32 BlendOver(TColor32 f, TColor32 b) { return MixAllChannels(b, f, AlphaOf(f)); }

TColor32 CombineWeighted(TColor32 x, TColor32 y, std::uint32_t w) {
    return MixAllChannels(y, x, std::min<std::uint32_t>(w, 255));
}

TColor32 MergeWeighted(TColor32 f, TColor32 b, std::uint32_t m) {
    // 255 is odd, so m x alpha / 255 is never an exact half: adding 127 rounds to nearest.
    const std::uint32_t a = (std::min<std::uint32_t>(m, 255) * AlphaOf(f) + 127) / 255;
    TColor32 result = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8)
        result |= MixChannel(ChannelAt(b, shift), ChannelAt(f, shift), a) << shift;
    return result;
}

}  // namespace velmora
