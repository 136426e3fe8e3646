/*
 * Pins down how decimal text becomes a 32-bit integer: TryStrToInt answers bad text with an empty
 * optional, StrToInt throws, and IsNumeric looks only at the characters.
 */
#include <gtest/gtest.h>

#include "core/base/integertext.h"
#include "core/base/types.h"

namespace velmora {
namespace {

TEST(StrToInt, AcceptsSignedDecimalThatFits32Bits) {
    EXPECT_EQ(TryStrToInt("0"), 0);
    EXPECT_EQ(TryStrToInt("0300"), 300);
    EXPECT_EQ(TryStrToInt("-5"), -5);
    EXPECT_EQ(TryStrToInt("+7"), 7);
    EXPECT_EQ(TryStrToInt("2147483647"), 2147483647);
    EXPECT_EQ(TryStrToInt("-2147483648"), std::numeric_limits<std::int32_t>::min());
    for (const char* bad : {"", "-", "+", "12a", " 1", "1 ", "2147483648", "-2147483649",
                            "99999999999999999999", "0x10", "--1"})
        EXPECT_FALSE(TryStrToInt(bad).has_value()) << bad;
}

TEST(StrToInt, ErrorQuotesTheText) {
    try {
        StrToInt("re");
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.Code(), ErrorCode::BadValue);
        EXPECT_STREQ(e.what(), "'re' is not a valid integer value");
    }
}

TEST(IsNumeric, OnlyDigits) {
    // No character of an empty text is a non-digit, so it passes here although TryStrToInt rejects
    // it; "-5" is the reverse case.
    EXPECT_TRUE(IsNumeric(""));
    EXPECT_TRUE(IsNumeric("0300"));
    EXPECT_FALSE(IsNumeric("-5"));
    EXPECT_FALSE(IsNumeric("1 "));
    EXPECT_FALSE(IsNumeric("12a"));
}

}  // namespace
}  // namespace velmora
