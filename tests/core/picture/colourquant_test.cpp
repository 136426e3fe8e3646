// The one quantizer and remap behind GIF, palette PNG and the action build: no colour
// changes when none has to, and an entry kept for transparency stays the caller's.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "core/picture/colourquant.h"

namespace velmora {
namespace {

// `count` distinct opaque colours spread over the cube, one pixel each, then `extra`
// pixels of `extraColour`.
Bitmap32 Spread(std::size_t count, std::size_t extra = 0, std::uint32_t extraColour = 0) {
    Bitmap32 b{std::int32_t(count + extra), 1, {}};
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t rgb = (std::uint32_t(i) * 2654435761u) >> 8;
        b.Pixels.push_back(0xFF000000u | rgb);
    }
    for (std::size_t i = 0; i < extra; ++i) b.Pixels.push_back(0xFF000000u | extraColour);
    return b;
}

std::set<std::uint32_t> ColoursOf(const Bitmap32& b) {
    std::set<std::uint32_t> colours;
    for (Rgba32 c : b.Pixels) colours.insert(c & 0xFFFFFFu);
    return colours;
}

TEST(ReduceToPalette, FewEnoughColoursKeepEveryPixelExactly) {
    const std::uint32_t key = 0x060606;
    const struct {
        std::string Name;
        Bitmap32 Picture;
        std::optional<std::uint32_t> Key;
    } cases[] = {
        {"256 colours", Spread(256), std::nullopt},
        {"255 colours and the key", Spread(255, 3, key), key},
        {"a key that is not in the picture leaves all 256 entries", Spread(256), 0x010203u},
        {"one colour", Spread(1), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const IndexedPicture reduced = ReduceToPalette(c.Picture, c.Key);
        ASSERT_EQ(reduced.Palette.size(), ColoursOf(c.Picture).size());
        ASSERT_EQ(reduced.Indices.size(), c.Picture.Pixels.size());
        for (std::size_t i = 0; i < c.Picture.Pixels.size(); ++i)
            ASSERT_EQ(reduced.Palette[reduced.Indices[i]], c.Picture.Pixels[i] & 0xFFFFFFu) << "pixel " << i;
    }
}

// 4096 colours of a gradient whose dark corner lies next to the key colour.
Bitmap32 GradientWithKey(std::uint32_t key) {
    Bitmap32 b{64, 64, {}};
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            b.Pixels.push_back(MakeColor32(std::uint8_t(x * 4), std::uint8_t(y * 4), std::uint8_t((x + y) * 2), 255));
    for (std::size_t i = 0; i < b.Pixels.size(); i += 37) b.Pixels[i] = 0xFF000000u | key;
    return b;
}

TEST(ReduceToPalette, TheReservedEntryIsTheKeysAlone) {
    const std::uint32_t key = 0x060606;
    // A lone pixel one step from the key, far from the other colours: the key's entry
    // is the closest, yet not its to take.
    Bitmap32 lone = Spread(1000, 20, key);
    lone.Pixels.push_back(0xFF070606u);
    ++lone.Width;
    const struct {
        std::string Name;
        Bitmap32 Picture;
        double MaxMeanSquareError;  // per channel, over the pixels not of the key
    } cases[] = {
        {"256 colours beside the key: one too many", Spread(256, 5, key), 20},
        {"a gradient around the key", GradientWithKey(key), 20},
        {"a lone colour beside the key", lone, 400},  // 1000 scattered colours in 255
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const IndexedPicture reduced = ReduceToPalette(c.Picture, key);
        ASSERT_LE(reduced.Palette.size(), kMaxPaletteSize);
        EXPECT_EQ(reduced.Palette[0], key);
        double squared = 0;
        std::size_t drawn = 0;
        for (std::size_t i = 0; i < c.Picture.Pixels.size(); ++i) {
            const std::uint32_t rgb = c.Picture.Pixels[i] & 0xFFFFFFu;
            ASSERT_EQ(reduced.Indices[i] == 0, rgb == key) << "pixel " << i;
            if (rgb == key) continue;
            const std::uint32_t shown = reduced.Palette[reduced.Indices[i]];
            for (int shift : {0, 8, 16}) {
                const double d = double((rgb >> shift) & 0xFF) - double((shown >> shift) & 0xFF);
                squared += d * d;
            }
            ++drawn;
        }
        EXPECT_LT(squared / (3.0 * double(drawn)), c.MaxMeanSquareError);
        // The same picture, the same palette and indices.
        const IndexedPicture again = ReduceToPalette(c.Picture, key);
        EXPECT_EQ(again.Palette, reduced.Palette);
        EXPECT_EQ(again.Indices, reduced.Indices);
    }
}

TEST(QuantizeColours, AnEntryKeptForTransparencyLeavesOneFewer) {
    std::vector<ColourCount> histogram;
    for (std::uint32_t i = 0; i < 256; ++i) histogram.push_back({(i * 2654435761u) >> 8, 1 + i % 7});
    // 256 colours fit 256 entries as they are, in the histogram's order...
    std::vector<std::uint32_t> exact;
    for (const ColourCount& c : histogram) exact.push_back(c.Colour);
    EXPECT_EQ(QuantizeColours(histogram, 256), exact);
    // ...but not 255 beside the transparent entry; nor in 16 entries.
    for (const auto& [entries, transparent] : {std::pair{256u, true}, std::pair{16u, false}, std::pair{16u, true}}) {
        SCOPED_TRACE(std::to_string(entries) + (transparent ? " with a transparent entry" : ""));
        const std::vector<std::uint32_t> palette = QuantizeColours(histogram, entries, {}, transparent);
        EXPECT_GE(palette.size(), entries / 2);
        EXPECT_LE(palette.size(), transparent ? entries - 1 : entries);
        for (std::uint32_t colour : palette) EXPECT_EQ(colour & 0xFF000000u, 0u);
    }
}

}  // namespace
}  // namespace velmora
