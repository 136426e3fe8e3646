/*
 * Pins the colour conversions behind two textual palette formats, one decimal value per line. Both
 * reduce each channel to five bits, but they order the channels differently, and one of them also
 * sets the top bit.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/base/types.h"
#include "core/format/palettefiles.h"

namespace velmora {
namespace {

TEST(ColorToRgb555, TakesTopFiveBitsOfThreeLowBytes) {
    EXPECT_EQ(ColorToRgb555(0x00000000u), 0);
    EXPECT_EQ(ColorToRgb555(0xFFFFFFFFu), 0x7FFF);
    EXPECT_EQ(ColorToRgb555(0x000000F8u), 31 << 10);
    EXPECT_EQ(ColorToRgb555(0x0000F800u), 31 << 5);
    EXPECT_EQ(ColorToRgb555(0x00F80000u), 31);
    EXPECT_EQ(ColorToRgb555(0xAB000000u), 0);  // byte 3 is ignored
}

TEST(PaletteLines, MatchTheReferenceTable) {
    struct Row { std::uint8_t r, g, b; std::uint16_t uofiddler, mulpatcher; };
    // For 18, 52, 86 the five-bit parts are 2, 6 and 10. The first value is 32768 + (2 << 10) + (6
    // << 5) + 10 = 35018, the second 2 + (6 << 5) + (10 << 10) = 10434. The greys 236, 240 and 255
    // share 63421, which is 29 in each part.
    const Row rows[] = {
        {0, 0, 0, 32768, 0},          {255, 255, 255, 63421, 32767}, {236, 236, 236, 63421, 30653},
        {240, 240, 240, 63421, 31710}, {240, 240, 235, 64477, 30686}, {255, 0, 0, 64512, 31},
        {0, 0, 255, 32799, 31744},    {18, 52, 86, 35018, 10434},
    };
    for (const Row& row : rows) {
        for (std::uint8_t t : {0, 77, 255}) {  // the fourth byte never matters
            const PaletteColour c{row.r, row.g, row.b, t};
            EXPECT_EQ(UOFiddlerPaletteValue(c), row.uofiddler) << int(row.r) << "," << int(row.g) << "," << int(row.b);
            EXPECT_EQ(MulPatcherPaletteValue(c), row.mulpatcher) << int(row.r) << "," << int(row.g) << "," << int(row.b);
        }
    }
}

TEST(PaletteText, EveryLineEndsWithCrLf) {
    const std::vector<PaletteColour> palette = {{0, 0, 0, 0}, {255, 0, 0, 9}};
    EXPECT_EQ(UOFiddlerPaletteText(palette), "32768\r\n64512\r\n");
    EXPECT_EQ(MulPatcherPaletteText(palette), "0\r\n31\r\n");
    EXPECT_EQ(UOFiddlerPaletteText({}), "");
    std::vector<PaletteColour> full(256, PaletteColour{1, 2, 3, 4});
    const std::string text = MulPatcherPaletteText(full);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 256);
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
}

}  // namespace
}  // namespace velmora
