// Zoom steps, the fit scale and the texts a zoom is shown and kept as.
#include <gtest/gtest.h>

#include "core/render/zoom.h"

namespace velmora {
namespace {

TEST(Zoom, StepsStayWithinOneToEightAndLeaveFitByWholeSteps) {
    struct Case {
        Zoom from;
        double shown;
        Zoom in, out;
    };
    // The shown scale is what a fit zoom steps from, not its own factor of 1: a fit shown at 3
    // goes to 4 or 2, and one shown at 0.5 goes to 1 either way.
    const Case cases[] = {
        {{false, 1}, 1, {false, 2}, {false, 1}},
        {{false, 8}, 8, {false, 8}, {false, 7}},
        {{true, 1}, 3, {false, 4}, {false, 2}},
        {{true, 1}, 0.5, {false, 1}, {false, 1}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ZoomIn(c.from, c.shown), c.in) << c.shown;
        EXPECT_EQ(ZoomOut(c.from, c.shown), c.out) << c.shown;
    }
}

TEST(Zoom, FitTakesWholeFactorsUpToEightAndShrinksWhatIsTooLarge) {
    EXPECT_EQ(FitScale(13, 11, 457, 274), 8.0);
    // 457 / 100 = 4.57 is the tighter side, cut to the whole factor 4.
    EXPECT_EQ(FitScale(100, 50, 457, 274), 4.0);
    EXPECT_EQ(FitScale(900, 100, 450, 300), 0.5);
    // A picture or view with a side of 0 gives 1, as no ratio can be formed.
    EXPECT_EQ(FitScale(0, 10, 100, 100), 1.0);
    EXPECT_EQ(FitScale(10, 10, 0, 100), 1.0);
}

TEST(Zoom, TextsAndKeys) {
    EXPECT_EQ(ZoomText({false, 4}, 4), "4x");
    EXPECT_EQ(ZoomText({true, 1}, 3), "fit (3x)");
    EXPECT_EQ(ZoomText({true, 1}, 0.5), "fit (0.50x)");
    for (const char* key : {"1x", "8x", "fit"}) {
        const std::optional<Zoom> zoom = ParseZoom(key);
        ASSERT_TRUE(zoom) << key;
        EXPECT_EQ(ZoomKey(*zoom), key);
    }
    // The whole key must match, so "fit " with its trailing space is refused.
    for (const char* bad : {"9x", "0x", "", "x", "fit ", "12x"}) EXPECT_FALSE(ParseZoom(bad)) << bad;
}

}  // namespace
}  // namespace velmora
