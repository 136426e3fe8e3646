// Animated GIF: read back with giflib, frame by frame as a player composes them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "animreadback.h"
#include "core/picture/gif.h"

namespace velmora {
namespace {

using testing::ReadGifBack;

Bitmap32 Filled(std::int32_t w, std::int32_t h, Rgba32 colour) {
    Bitmap32 b;
    b.Width = w;
    b.Height = h;
    b.Pixels.assign(std::size_t(w) * std::size_t(h), colour);
    return b;
}

// A frame with `colours` distinct opaque colours in a band, transparent elsewhere.
Bitmap32 Band(std::int32_t w, std::int32_t h, std::int32_t top, std::uint32_t firstColour, std::int32_t colours) {
    Bitmap32 b = Filled(w, h, 0u);
    // Colour i goes to column i % w of row top + i / w, so top plus the rows needed must fit in h:
    // 200 colours at width 20 from row 2 fill rows 2 to 11 of 12. The step is odd, so the colours
    // stay distinct after masking to 24 bits.
    for (std::int32_t i = 0; i < colours; ++i) {
        const std::int32_t x = i % w;
        const std::int32_t y = top + i / w;
        const std::uint32_t rgb = firstColour + std::uint32_t(i) * 0x010203u;
        b.Pixels[std::size_t(y) * std::size_t(w) + std::size_t(x)] = 0xFF000000u | (rgb & 0xFFFFFFu);
    }
    return b;
}

// What a GIF can show of a pixel: its colour opaque, or nothing.
Rgba32 AsGifShowsIt(Rgba32 c) { return AlphaOf(c) >= kGifOpaqueAlpha ? (c | 0xFF000000u) : 0u; }

// Leaves alpha out; the caller compares that on its own and exactly.
int WorstChannelError(Rgba32 a, Rgba32 b) {
    return std::max({std::abs(RedOf(a) - RedOf(b)), std::abs(GreenOf(a) - GreenOf(b)), std::abs(BlueOf(a) - BlueOf(b))});
}

// SharedPalette states the expected outcome, not a setting: true means one global palette and no
// local ones.
struct GifCase {
    std::string Name;
    std::vector<Bitmap32> Frames;
    bool SharedPalette;
    int MaxChannelError;  // 0: every pixel exact
};

std::vector<GifCase> GifCases() {
    std::vector<GifCase> cases;
    Bitmap32 semi = Band(6, 4, 1, 0x102030, 5);
    semi.Pixels[0] = 0x7F112233u;  // just below the threshold: transparent
    semi.Pixels[1] = 0x80445566u;  // at the threshold: opaque
    // Nearly opaque still has to come back with alpha 255.
    semi.Pixels[23] = 0xFE0A141Eu;
    cases.push_back({"few colours, transparency threshold", {semi, Band(6, 4, 0, 0x405060, 7)}, true, 0});
    // Nothing of the first frame's three pixels may remain in the second.
    cases.push_back({"a frame with nothing opaque", {Band(5, 5, 2, 0x000001, 3), Filled(5, 5, 0x10FFFFFFu)}, true, 0});
    // Black must not be confused with transparent, nor with the colour one step away.
    cases.push_back({"a frame covering the whole screen, black included",
                     {Filled(3, 2, 0xFF000000u), Filled(3, 2, 0xFF000001u)}, true, 0});
    // 200 + 200 colours: too many to share, few enough for a palette each.
    cases.push_back({"own palettes, exact", {Band(20, 12, 0, 0x000100, 200), Band(20, 12, 2, 0x808080, 200)}, false, 0});
    // 600 colours in one frame: the quantizer has to merge some.
    cases.push_back({"own palettes, reduced", {Band(40, 16, 0, 0x000000, 600), Band(40, 16, 1, 0x202020, 3)}, false, 24});
    return cases;
}

TEST(AnimatedGif, ReadsBackAsThePlayerShowsEveryFrame) {
    for (const GifCase& c : GifCases()) {
        SCOPED_TRACE(c.Name);
        // The 7 is the delay, which GIF counts in hundredths of a second.
        const auto gif = ReadGifBack(EncodeAnimatedGif(c.Frames, 7));
        ASSERT_TRUE(gif.has_value());
        EXPECT_EQ(gif->Width, c.Frames[0].Width);
        EXPECT_EQ(gif->Height, c.Frames[0].Height);
        EXPECT_EQ(gif->LoopCount, 0);  // forever
        EXPECT_EQ(gif->GlobalPalette, c.SharedPalette);
        ASSERT_EQ(gif->Frames.size(), c.Frames.size());
        for (std::size_t f = 0; f < c.Frames.size(); ++f) {
            SCOPED_TRACE("frame " + std::to_string(f));
            const auto& frame = gif->Frames[f];
            EXPECT_EQ(frame.Delay, 7);
            // The choice holds for the whole file: in the reduced case the second frame has three
            // colours and yet needs a palette of its own.
            EXPECT_EQ(frame.LocalPalette, !c.SharedPalette);
            int worst = 0;
            for (std::size_t i = 0; i < c.Frames[f].Pixels.size(); ++i) {
                const Rgba32 expected = AsGifShowsIt(c.Frames[f].Pixels[i]);
                const Rgba32 shown = frame.Shown.Pixels[i];
                // Opacity has to match exactly even where the palette was reduced; only the
                // colours get a tolerance, judged by the frame's worst pixel.
                ASSERT_EQ(AlphaOf(shown), AlphaOf(expected)) << "pixel " << i;
                worst = std::max(worst, WorstChannelError(shown, expected));
            }
            EXPECT_LE(worst, c.MaxChannelError);
        }
    }
}

TEST(AnimatedGif, RefusesWhatItCannotStore) {
    // A valid frame, so that a case built on it fails for its one stated reason.
    const Bitmap32 small = Filled(2, 2, 0xFF102030u);
    const struct {
        std::string Name;
        std::vector<Bitmap32> Frames;
        std::int32_t Delay;
    } cases[] = {
        {"no frames", {}, 10},
        {"an empty frame", {Bitmap32{}}, 10},
        {"frames of two sizes", {small, Filled(3, 2, 0u)}, 10},
        {"delay 0", {small}, 0},
        {"delay past 16 bits", {small}, 65536},
        {"too wide", {Filled(65536, 1, 0u)}, 10},
    };
    // The upper limits are tested one past their end: sizes and delays are 16-bit fields, so 65535
    // is the last value that fits.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_THROW(EncodeAnimatedGif(c.Frames, c.Delay), Error);
    }
}

}  // namespace
}  // namespace velmora
