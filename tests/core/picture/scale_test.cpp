/*
 * Tests nearest-neighbour enlargement by whole factors: which source pixel each output pixel
 * shows, and which zooms and result sizes are refused.
 */
#include <gtest/gtest.h>

#include "support/errorcode.h"
#include "core/picture/scale.h"

namespace velmora {
namespace {

TEST(ScaleNearest, EveryPixelBecomesASquareBlock) {
    const Bitmap32 source{3, 2, {1, 2, 3, 4, 5, 6}};
    for (std::int32_t zoom : {1, 2, 5}) {
        SCOPED_TRACE(zoom);
        const Bitmap32 out = ScaleNearest(source, zoom);
        ASSERT_EQ(out.Width, 3 * zoom);
        ASSERT_EQ(out.Height, 2 * zoom);
        ASSERT_EQ(out.Pixels.size(), std::size_t(6 * zoom * zoom));
        // Integer division maps a block back to its pixel: at zoom 5, (14, 9) shows source (2, 1).
        for (std::int32_t y = 0; y < out.Height; ++y)
            for (std::int32_t x = 0; x < out.Width; ++x) ASSERT_EQ(out.At(x, y), source.At(x / zoom, y / zoom));
    }
}

TEST(ScaleNearest, RefusesAZoomBelowOneAndAResultOverTheLimits) {
    const Bitmap32 source{4, 4, std::vector<Rgba32>(16, 7u)};
    EXPECT_EQ(ThrownCode([&] { ScaleNearest(source, 0); }), ErrorCode::BadValue);
    EXPECT_EQ(ThrownCode([&] { ScaleNearest(source, -3); }), ErrorCode::BadValue);
    // Zoom 5 gives 20 x 20, over 16 although 400 pixels stay under 1000; zoom 4 gives exactly 16
    // and passes.
    EXPECT_EQ(ThrownCode([&] { ScaleNearest(source, 5, BitmapLimits{16, 1000}); }), ErrorCode::TooLarge);
    EXPECT_NO_THROW(ScaleNearest(source, 4, BitmapLimits{16, 1000}));
}

}  // namespace
}  // namespace velmora
