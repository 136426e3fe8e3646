/*
 * Pins three lookups: an action's name for a creature type, the number of action slots for a body,
 * and the present action chosen to stand for a wanted one. The first two depend on their arguments
 * alone; the third also reads an AnimIndex, which has to be filled with Mark before the question
 * is asked.
 */
#include <gtest/gtest.h>

#include "core/library/actiontables.h"

namespace velmora {
namespace {

// An unknown type, a type in the wrong case and a number without a name all give an empty string,
// not an error.
TEST(ActionName, LooksUpNamesCaseSensitively) {
    struct Case { const char* type; std::int32_t action; const char* name; };
    const Case cases[] = {
        {"monster", 17, "Idle"}, {"monster", 1, "Idle"}, {"monster", 21, "Get Hit In Air"},
        {"sea", 3, "Idle"},      {"sea", 9, ""},         {"animal", 13, ""},
        {"animal", 12, "Die 2"}, {"Monster", 0, ""},     {"monster", -1, ""},
        {"plant", 0, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(ActionName(c.type, c.action), c.name) << c.type << " " << c.action;
}

TEST(ActionSlotCount, DependsOnBodyRangeOnly) {
    // The pairs sit on both sides of the limits at 200 and 400; a negative body counts as low.
    EXPECT_EQ(ActionSlotCount(199), 110);
    EXPECT_EQ(ActionSlotCount(-5), 110);
    EXPECT_EQ(ActionSlotCount(200), 65);
    EXPECT_EQ(ActionSlotCount(399), 65);
    EXPECT_EQ(ActionSlotCount(400), 175);
    EXPECT_EQ(ActionSlotCount(1999), 175);
}

TEST(ChooseSourceAction, FollowsTheCandidateOrderOfEachType) {
    AnimIndex index;
    // With 0 and 22 both present, the answer shows which is tried first.
    const std::int32_t body = 300;
    index.Mark(body, 0);
    index.Mark(body, 22);
    EXPECT_EQ(ChooseSourceAction(AnimationType::Monster, body, 0, index), 0);
    EXPECT_EQ(ChooseSourceAction(AnimationType::Animal, body, 0, index), 22);
    EXPECT_EQ(ChooseSourceAction(AnimationType::Sea, body, 0, index), 22);

    AnimIndex sea;
    sea.Mark(body, 25);
    sea.Mark(body, 26);
    EXPECT_EQ(ChooseSourceAction(AnimationType::Sea, body, 2, sea), 25);
    EXPECT_EQ(ChooseSourceAction(AnimationType::Sea, body, 3, sea), 26);
    EXPECT_EQ(ChooseSourceAction(AnimationType::Monster, body, 2, sea), -1);

    AnimIndex animal;
    animal.Mark(body, 4);
    animal.Mark(body, 2);
    EXPECT_EQ(ChooseSourceAction(AnimationType::Animal, body, 6, animal), 4);
    EXPECT_EQ(ChooseSourceAction(AnimationType::Animal, body, 12, animal), 2);
    EXPECT_EQ(ChooseSourceAction(AnimationType::Animal, body, 8, animal), 2);
    EXPECT_EQ(ChooseSourceAction(AnimationType::Monster, body, 4, animal), 4);
    EXPECT_EQ(ChooseSourceAction(AnimationType::Monster, body, 13, animal), -1);
    // A body outside the table has no present action.
    EXPECT_EQ(ChooseSourceAction(AnimationType::Monster, 2000, 0, index), -1);
}

}  // namespace
}  // namespace velmora
