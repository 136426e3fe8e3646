#include <gtest/gtest.h>

#include <vector>

#include "core/base/types.h"
#include "core/render/backdrop.h"

namespace velmora {
namespace {

std::vector<TColor32> Compose(const Bitmap32& bitmap, const Backdrop& backdrop) {
    std::vector<TColor32> out(bitmap.Pixels.size(), 0x12345678u);
    ComposeOverBackdrop(bitmap, backdrop, out.data());
    return out;
}

TEST(ComposeOverBackdrop, CheckerSquaresAlternateByCellAndRowAndOpaquePixelsStay) {
    // 5 x 3, cells of 2: columns 0-1 light, 2-3 dark, 4 light; row 2 starts dark.
    Bitmap32 b{5, 3, std::vector<TColor32>(15, 0)};
    b.Pixels[1] = 0xFF102030u;
    const std::vector<TColor32> out = Compose(b, {true, 0, 2});
    const TColor32 L = kCheckerLight, D = kCheckerDark;
    EXPECT_EQ(out, (std::vector<TColor32>{L, 0xFF102030u, D, D, L,  //
                                          L, L, D, D, L,            //
                                          D, D, L, L, D}));
}

TEST(ComposeOverBackdrop, HalfTransparentPixelsBlendOverThePlainColourRounded) {
    struct Case {
        TColor32 Pixel, Plain, Expected;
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

TEST(ComposeOverBackdrop, ShortBitmapWritesNothing) {
    const Bitmap32 b{4, 4, std::vector<TColor32>(3, 0)};
    EXPECT_EQ(Compose(b, {}), std::vector<TColor32>(3, 0x12345678u));
}

}  // namespace
}  // namespace velmora
