#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/base/actionlocation.h"

namespace velmora {
namespace {

struct NumberCase {
    std::string_view Text;
    std::optional<std::int32_t> Number;
};

// One rule for every name that holds a body's or an action's number: the one the scan
// has always read body folders with.
TEST(ActionLocation, ABodyFolderNameIsASignedDecimalThatFits32Bits) {
    const NumberCase cases[] = {
        {"000100", 100},
        {"100", 100},
        {"+100", 100},
        {"-5", -5},
        {"0", 0},
        {"-0", 0},
        {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
        {"2147483648", std::nullopt},  // one past the largest
        {"99999999999999999999", std::nullopt},
        {"", std::nullopt},
        {"+", std::nullopt},
        {"-", std::nullopt},
        {" 100", std::nullopt},
        {"100 ", std::nullopt},
        {"\t100", std::nullopt},
        {"100\n", std::nullopt},
        {"++100", std::nullopt},
        {"1e2", std::nullopt},
        {"0x64", std::nullopt},
        {"\xD9\xA1\xD9\xA0\xD9\xA0", std::nullopt},  // Arabic-Indic 100
        {"\xEF\xBC\x91\xEF\xBC\x90\xEF\xBC\x90", std::nullopt},  // full-width 100
        {std::string_view("1\0" "00", 4), std::nullopt},
    };
    for (const NumberCase& c : cases) {
        EXPECT_EQ(BodyNumberOf(c.Text), c.Number) << '"' << c.Text << '"';
        EXPECT_EQ(ActionNumberOf(c.Text), c.Number) << '"' << c.Text << '"';
    }
}

// A file in a body folder is the action its first two characters give, whatever follows.
TEST(ActionLocation, AnActionFileIsTheNumberOfItsFirstTwoCharacters) {
    const NumberCase cases[] = {
        {"04.bin", 4},
        {"04.BIN", 4},
        {"99.bin", 99},
        {"04_old.bin", 4},
        {"100.bin", 10},
        {"+4.bin", 4},
        {"-5.bin", -5},
        {"7", 7},
        {"4.bin", std::nullopt},
        {" 4.bin", std::nullopt},
        {"re.bin", std::nullopt},
        {"", std::nullopt},
        {"\xD9\xA0\xD9\xA4.bin", std::nullopt},  // Arabic-Indic 04
    };
    for (const NumberCase& c : cases) EXPECT_EQ(ActionOfFileName(c.Text), c.Number) << '"' << c.Text << '"';
}

TEST(ActionLocation, TheActionTextKeepsWholeCharacters) {
    EXPECT_EQ(ActionTextOf("04.bin"), "04");
    EXPECT_EQ(ActionTextOf("4\xC3\xA9.bin"), "4\xC3\xA9");
    EXPECT_EQ(ActionTextOf("\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC"), "\xE2\x82\xAC\xE2\x82\xAC");
    EXPECT_EQ(ActionTextOf("4"), "4");
    EXPECT_EQ(ActionTextOf(""), "");
}

TEST(ActionLocation, NamesAsALibraryOfVelmorasOwnWritesThem) {
    const ActionLocation at = ActionLocation::Of(400, 4);
    EXPECT_EQ(at.BodyFolder, "000400");
    EXPECT_EQ(at.ActionFile, "04.bin");
    EXPECT_EQ(at.RelativePath(), "000400/04.bin");
    EXPECT_EQ(at.Key(), "000400\\04.bin");
    EXPECT_EQ(ActionLocation::Of(1234567, 123).RelativePath(), "1234567/123.bin");
}

// The key is of the names as listed: two spellings of one body are two tree entries.
TEST(ActionLocation, ParsingKeepsTheNamesAsListed) {
    const std::optional<ActionLocation> at = ActionLocation::Parse("+100", "04_old.bin");
    ASSERT_TRUE(at);
    EXPECT_EQ(at->Body, 100);
    EXPECT_EQ(at->Action, 4);
    EXPECT_EQ(at->Key(), "+100\\04_old.bin");
    EXPECT_NE(at->Key(), ActionLocation::Parse("000100", "04_old.bin")->Key());
    EXPECT_FALSE(ActionLocation::Parse("100 ", "04.bin"));
    EXPECT_FALSE(ActionLocation::Parse("100", "4.bin"));
}

}  // namespace
}  // namespace velmora
