#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "core/base/types.h"
#include "core/render/backdrop.h"

namespace velmora {
namespace {

std::vector<Rgba32> Compose(const Bitmap32& bitmap, const Backdrop& backdrop) {
    std::vector<Rgba32> out(bitmap.Pixels.size(), 0x12345678u);
    ComposeOverBackdrop(bitmap, backdrop, out.data());
    return out;
}

TEST(ComposeOverBackdrop, CheckerSquaresAlternateByCellAndRowAndOpaquePixelsStay) {
    // 5 x 3, cells of 2: columns 0-1 light, 2-3 dark, 4 light; row 2 starts dark.
    Bitmap32 b{5, 3, std::vector<Rgba32>(15, 0)};
    b.Pixels[1] = 0xFF102030u;
    const std::vector<Rgba32> out = Compose(b, {true, 0, 2});
    const Rgba32 L = kCheckerLight, D = kCheckerDark;
    EXPECT_EQ(out, (std::vector<Rgba32>{L, 0xFF102030u, D, D, L,  //
                                          L, L, D, D, L,            //
                                          D, D, L, L, D}));
}

TEST(ComposeOverBackdrop, HalfTransparentPixelsBlendOverThePlainColourRounded) {
    struct Case {
        Rgba32 Pixel, Plain, Expected;
    } cases[] = {
        {0x00FFFFFFu, 0xFF000000u, 0xFF000000u},  // transparent: the backdrop
        {0x80FF0000u, 0xFF000000u, 0xFF800000u},  // 255 * 128 / 255
        {0x80000000u, 0x00FFFFFFu, 0xFF7F7F7Fu},  // the plain colour is made opaque
        {0xFF0000FFu, 0xFFFFFFFFu, 0xFF0000FFu},
    };
    for (const Case& c : cases) {
        const Bitmap32 b{1, 1, {c.Pixel}};
        EXPECT_EQ(Compose(b, {false, c.Plain, 8})[0], c.Expected) << std::hex << c.Pixel;
    }
}

// Pixels are taken four at a time when all four are opaque or all transparent; every
// mix of the three kinds, at widths that leave 0 to 3 pixels over, must come out as
// each pixel laid over its square on its own.
TEST(ComposeOverBackdrop, EveryPixelEqualsItsOwnBlendWhateverItsNeighbours) {
    std::mt19937 rng(11);
    const Rgba32 kinds[] = {0x00000000u, 0xFF000000u, 0x80000000u, 0x01000000u, 0xFE000000u};
    for (const std::int32_t width : {1, 3, 4, 5, 7, 8, 13}) {
        for (const std::int32_t cell : {1, 2, 3, 8}) {
            Bitmap32 b{width, 9, {}};
            for (std::int32_t i = 0; i < width * 9; ++i)
                b.Pixels.push_back(kinds[rng() % 5] | (rng() & 0xFFFFFFu));
            const std::vector<Rgba32> out = Compose(b, {true, 0, cell});
            for (std::int32_t y = 0; y < 9; ++y)
                for (std::int32_t x = 0; x < width; ++x) {
                    const bool dark = ((x / cell) + (y / cell)) % 2 != 0;
                    const Rgba32 expected = OverOpaque(b.At(x, y), dark ? kCheckerDark : kCheckerLight);
                    ASSERT_EQ(out[std::size_t(y * width + x)], expected)
                        << "width " << width << ", cell " << cell << ", at " << x << ", " << y;
                }
        }
    }
}

TEST(ComposeOverBackdrop, ShortBitmapWritesNothing) {
    const Bitmap32 b{4, 4, std::vector<Rgba32>(3, 0)};
    EXPECT_EQ(Compose(b, {}), std::vector<Rgba32>(3, 0x12345678u));
}

}  // namespace
}  // namespace velmora
