// The three weighted blends the decoder relies on, as exact integer formulas, inline so
// the decoder's edge pixels cost no calls.
#pragma once

#include <algorithm>
#include <cstdint>

#include "core/base/types.h"

namespace velmora::blendmath {

// The four channels spread to 16-bit lanes of one 64-bit value (0x00AA00RR00GG00BB),
// so one multiply weighs all of them. A lane never exceeds 255 x 256 + 128 < 65536,
// so no lane carries into its neighbour.
constexpr std::uint64_t SpreadChannels(Rgba32 c) {
    std::uint64_t v = c;
    v = (v | (v << 16)) & 0x0000FFFF0000FFFFull;
    return (v | (v << 8)) & 0x00FF00FF00FF00FFull;
}

constexpr Rgba32 PackChannels(std::uint64_t v) {
    v &= 0x00FF00FF00FF00FFull;
    v = (v | (v >> 8)) & 0x0000FFFF0000FFFFull;
    return Rgba32(v | (v >> 16));
}

// Every channel: (b x (256 - w) + f x w + 128) >> 8, for w in 0..255, with b spread.
constexpr Rgba32 MixSpreadChannels(std::uint64_t spreadB, Rgba32 f, std::uint32_t w) {
    constexpr std::uint64_t kHalf = 0x0080008000800080ull;
    return PackChannels((spreadB * (256 - w) + SpreadChannels(f) * w + kHalf) >> 8);
}

constexpr Rgba32 MixChannels(Rgba32 b, Rgba32 f, std::uint32_t w) {
    return MixSpreadChannels(SpreadChannels(b), f, w);
}

constexpr Rgba32 BlendOver(Rgba32 f, Rgba32 b) { return MixChannels(b, f, AlphaOf(f)); }

constexpr Rgba32 CombineWeighted(Rgba32 x, Rgba32 y, std::uint32_t w) {
    return MixChannels(y, x, std::min<std::uint32_t>(w, 255));
}

// For an opaque b only, given spread; m in 0..255.
constexpr Rgba32 MergeWeightedSpread(Rgba32 f, std::uint64_t spreadB, std::uint32_t m) {
    // 255 is odd, so m x alpha / 255 is never an exact half: adding 127 rounds to nearest.
    const std::uint32_t a = (m * AlphaOf(f) + 127) / 255;
    return MixSpreadChannels(spreadB, f, a) | 0xFF000000u;
}

// For an opaque b only.
constexpr Rgba32 MergeWeighted(Rgba32 f, Rgba32 b, std::uint32_t m) {
    return MergeWeightedSpread(f, SpreadChannels(b), std::min<std::uint32_t>(m, 255));
}

static_assert(CombineWeighted(0x3200C864u, 0, 10) == 0x02000804u);
static_assert(BlendOver(0xFFFFFFFFu, 0) == 0xFEFEFEFEu);
static_assert(MergeWeighted(0xFFC86432u, 0xFFC8C8C8u, 10) == 0xFFC8C4C2u);

}  // namespace velmora::blendmath
