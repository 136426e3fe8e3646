// Frames split into five directions as the exports split them, the playback loop within
// one, and the position text of the status bar.
#include <gtest/gtest.h>

#include "core/library/actioncaption.h"
#include "core/library/directions.h"

namespace velmora {
namespace {

// The run length is the frame count divided by five, rounded down: 12 frames give runs of 2, so
// direction 4 starts at 4 * 2 = 8. A direction past 4 falls back to the whole action.
TEST(Directions, SplitIntoFiveRunsWithLeftoversInNone) {
    struct Case {
        std::int32_t frameCount, direction;
        FrameRange expected;
    };
    const Case cases[] = {
        {50, 0, {0, 10}}, {50, 1, {10, 10}}, {50, 4, {40, 10}}, {50, kAllDirections, {0, 50}},
        {12, 4, {8, 2}},  // frames 10 and 11 are left over
        {3, 2, {0, 3}},   // fewer than five frames: no direction, the whole action
        {0, 0, {0, 0}},   {50, 5, {0, 50}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DirectionFrames(c.frameCount, c.direction), c.expected) << c.frameCount << " / " << c.direction;
    // Runs of 2 cover frames 0 to 9, so 11 has no direction and 9 / 2 gives 4. With 4 frames there
    // are no runs at all.
    EXPECT_EQ(DirectionOf(11, 12), std::nullopt);
    EXPECT_EQ(DirectionOf(9, 12), 4);
    EXPECT_EQ(DirectionOf(0, 4), std::nullopt);
}

TEST(Directions, NextAndPreviousLoopWithinTheRange) {
    // Covers frames 10, 11 and 12. From outside, next enters at the first and previous at the
    // last; an empty range gives -1.
    const FrameRange range{10, 3};
    EXPECT_EQ(NextFrameInRange(10, range), 11);
    EXPECT_EQ(NextFrameInRange(12, range), 10);
    EXPECT_EQ(NextFrameInRange(3, range), 10) << "outside starts at the first";
    EXPECT_EQ(PreviousFrameInRange(10, range), 12);
    EXPECT_EQ(PreviousFrameInRange(40, range), 12);
    EXPECT_EQ(NextFrameInRange(0, FrameRange{0, 0}), -1);
}

TEST(Directions, PositionTextNamesFrameDirectionAndPlace) {
    // Frames and directions count from 0 but the place counts from 1: 12 / 10 is direction 1, and
    // 12 % 10 + 1 is place 3.
    EXPECT_EQ(FramePositionText(12, 50), "frame 12 of 50 (direction 1, 3 of 10)");
    EXPECT_EQ(FramePositionText(0, 50), "frame 0 of 50 (direction 0, 1 of 10)");
    EXPECT_EQ(FramePositionText(11, 12), "frame 11 of 12");
    EXPECT_EQ(FramePositionText(2, 3), "frame 2 of 3");
}

TEST(ActionCaption, FileNameWithTheTypesActionName) {
    EXPECT_EQ(ActionCaption("04.bin", AnimationType::Monster), "04.bin \xE2\x80\x94 Attack 1");
    EXPECT_EQ(ActionCaption("04.bin", AnimationType::Animal), "04.bin \xE2\x80\x94 Alert");
    EXPECT_EQ(ActionCaption("99.bin", AnimationType::Monster), "99.bin");
    EXPECT_EQ(ActionCaption("re.bin", AnimationType::Sea), "re.bin");
    EXPECT_EQ(ActionCaption("", AnimationType::Sea), "");
}

}  // namespace
}  // namespace velmora
