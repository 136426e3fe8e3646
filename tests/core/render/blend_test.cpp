#include <gtest/gtest.h>

#include <random>

#include "core/base/types.h"
#include "core/render/blendmath.h"

namespace velmora {
namespace {

using blendmath::BlendOver;
using blendmath::CombineWeighted;
using blendmath::MergeWeighted;

TEST(BlendOver, OpaqueColourOverTransparentBlackLosesOneStepAboveHalf) {
    // (F x 255 + 128) >> 8 keeps values up to 128 and drops larger ones by one; alpha ends at 254.
    EXPECT_EQ(BlendOver(0xFFFFFFFFu, 0), 0xFEFEFEFEu);
    EXPECT_EQ(BlendOver(0xFF800081u, 0), 0xFE800080u);
    EXPECT_EQ(BlendOver(0xFF000001u, 0), 0xFE000001u);
}

TEST(BlendOver, WeighsBothColoursByTheForegroundAlpha) {
    EXPECT_EQ(BlendOver(0x00FFFFFFu, 0x80102030u), 0x80102030u);  // alpha 0 leaves B
    // a = 128: (B x 128 + F x 128 + 128) >> 8 per channel, alpha too.
    EXPECT_EQ(BlendOver(0x80FF0000u, 0xFF0000FFu), 0xC0800080u);
}

TEST(CombineWeighted, MixesEveryChannelIncludingAlpha) {
    EXPECT_EQ(CombineWeighted(0x3200C864u, 0, 10), 0x02000804u);
    EXPECT_EQ(CombineWeighted(0x12345678u, 0x9ABCDEF0u, 0), 0x9ABCDEF0u);
    // (Y x 56 + X x 200 + 128) >> 8: alpha (0 x 56 + 255 x 200 + 128) >> 8 = 199.
    EXPECT_EQ(CombineWeighted(0xFF000000u, 0x00FF0000u, 200), 0xC7380000u);
}

TEST(MergeWeighted, RoundsTheWeightedAlphaToNearest) {
    const Rgba32 grey = 0xFFC8C8C8u;
    // a = 10 x 255 / 255 = 10
    EXPECT_EQ(MergeWeighted(0xFFC86432u, grey, 10), 0xFFC8C4C2u);
    // a = 3 x 127 / 255 = 1.49 -> 1, too little to move any channel off 200.
    EXPECT_EQ(MergeWeighted(0x7F6496C8u, grey, 3), grey);
    // a = 8 x 16 / 255 = 0.502 -> 1 moves the colour; 8 x 15 / 255 = 0.47 -> 0 leaves B.
    EXPECT_EQ(MergeWeighted(0x10000000u, grey, 8), 0xFFC7C7C7u);
    EXPECT_EQ(MergeWeighted(0x0F000000u, grey, 8), grey);
    EXPECT_EQ(MergeWeighted(0x00FFFFFFu, grey, 15), grey);
}

TEST(MergeWeighted, ResultIsAlwaysOpaque) {
    EXPECT_EQ(AlphaOf(MergeWeighted(0xFF000000u, 0xFF000000u, 15)), 255);
    EXPECT_EQ(MergeWeighted(0xFFFFFFFFu, 0xFF000000u, 255), 0xFFFEFEFEu);  // a = 255
}

// The blends weigh all channels in one multiply; these reference forms take them one
// by one, so a channel bleeding into its neighbour shows.
std::uint32_t Channel(Rgba32 c, int shift) { return (c >> shift) & 0xFF; }

Rgba32 EachChannel(Rgba32 b, Rgba32 f, std::uint32_t w, bool opaque) {
    Rgba32 result = 0;
    for (int shift = 0; shift < 32; shift += 8)
        result |= ((Channel(b, shift) * (256 - w) + Channel(f, shift) * w + 128) >> 8) << shift;
    return opaque ? (result | 0xFF000000u) : result;
}

TEST(Blends, AgreeWithChannelByChannelArithmetic) {
    std::mt19937 rng(5);
    for (int i = 0; i < 20000; ++i) {
        const Rgba32 f = rng(), b = rng() | 0xFF000000u, y = rng();
        const std::uint32_t w = rng() % 256, m = rng() % 16;
        ASSERT_EQ(BlendOver(f, y), EachChannel(y, f, AlphaOf(f), false)) << std::hex << f << " " << y;
        ASSERT_EQ(CombineWeighted(f, y, w), EachChannel(y, f, w, false)) << std::hex << f << " " << y << " " << w;
        const std::uint32_t a = (m * AlphaOf(f) + 127) / 255;
        ASSERT_EQ(MergeWeighted(f, b, m), EachChannel(b, f, a, true)) << std::hex << f << " " << b << " " << m;
    }
    EXPECT_EQ(CombineWeighted(0xFFFFFFFFu, 0xFFFFFFFFu, 255), 0xFFFFFFFFu);
    EXPECT_EQ(BlendOver(0xFFFFFFFFu, 0xFFFFFFFFu), 0xFFFFFFFFu);
}

}  // namespace
}  // namespace velmora
