#include <gtest/gtest.h>

#include <string>

#include "core/base/nametext.h"

namespace velmora {
namespace {

TEST(EscapeControlCharacters, WritesOutWhatCouldBreakOrForgeALineAndNothingElse) {
    const struct {
        std::string Name;
        std::string Shown;
    } cases[] = {
        {"000400", "000400"},
        {"a\\b \"c\"", "a\\b \"c\""},  // a backslash stays: only control characters change
        {"x\ny", "x\\ny"},
        {"x\r\n", "x\\r\\n"},
        {"\t", "\\t"},
        {"\x1b[2J", "\\e[2J"},
        {std::string("a\0b", 3), "a\\x00b"},
        {"\x7f\x01", "\\x7F\\x01"},
        {"\xc2\x9b" "31m", "\\u009B31m"},        // the C1 control CSI, as UTF-8
        {"\xc3\xa9t\xc3\xa9", "\xc3\xa9t\xc3\xa9"},  // "été" stays
        {"\xe2\x82\xac \xf0\x9f\x90\x89", "\xe2\x82\xac \xf0\x9f\x90\x89"},
        {"\xff\xc3", "\\xFF\\xC3"},              // not UTF-8: each byte written out
        {"\xed\xa0\x80", "\\xED\\xA0\\x80"},     // a surrogate is no character
        {"\xe2\x82", "\\xE2\\x82"},              // cut short
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EscapeControlCharacters(c.Name), c.Shown) << c.Shown;
        EXPECT_EQ(EscapeControlCharacters(c.Shown), c.Shown) << "escaping twice changes nothing: " << c.Shown;
    }
}

}  // namespace
}  // namespace velmora
