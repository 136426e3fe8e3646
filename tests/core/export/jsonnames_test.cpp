// Names in the JSON beside sheets and frames: UTF-8 unchanged, other bytes as the
// characters U+0080 to U+00FF, and back again.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/export/jsonnames.h"

namespace velmora {
namespace {

TEST(JsonNames, BytesThatAreNotUtf8BecomeLatin1Characters) {
    const struct {
        const char* Name;
        std::string In;
        std::string Out;  // what goes into the JSON
    } cases[] = {
        {"ASCII", "walk_04.png", "walk_04.png"},
        {"UTF-8 of two, three and four bytes", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x90\x8e.png", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x90\x8e.png"},
        {"a Latin-1 byte", "caf\xe9.png", "caf\xc3\xa9.png"},
        {"a lone continuation byte", "a\x80", "a\xc2\x80"},
        {"an overlong slash", "\xc0\xaf", "\xc3\x80\xc2\xaf"},
        {"a surrogate", "\xed\xa0\x80", "\xc3\xad\xc2\xa0\xc2\x80"},
        {"past U+10FFFF", "\xf4\x90\x80\x80", "\xc3\xb4\xc2\x90\xc2\x80\xc2\x80"},
        {"cut short at the end", "x\xe2\x82", "x\xc3\xa2\xc2\x82"},
        {"valid beside invalid", "\xc3\xa9\xff", "\xc3\xa9\xc3\xbf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(IsUtf8(c.In), c.In == c.Out);
        const std::string out = NameForJson(c.In);
        EXPECT_EQ(out, c.Out);
        EXPECT_TRUE(IsUtf8(out));
        EXPECT_NO_THROW(static_cast<void>(nlohmann::json(out).dump()));
    }
    // Back to the bytes: only a name made of ASCII and U+0080 to U+00FF was escaped.
    EXPECT_EQ(NameFromJsonLatin1("caf\xc3\xa9.png"), "caf\xe9.png");
    EXPECT_EQ(NameFromJsonLatin1(NameForJson("\x80\xff\x01")), "\x80\xff\x01");
    EXPECT_EQ(NameFromJsonLatin1("walk.png"), "");
    EXPECT_EQ(NameFromJsonLatin1("\xe2\x82\xac.png"), "");
}

}  // namespace
}  // namespace velmora
