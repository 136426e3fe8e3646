/*
 * Tests how DecodeFrame turns a frame's byte stream of skips and runs into a 32-bit bitmap, and
 * that MapFrameIndices walks the same runs. The first helpers pack a palette and hand-written
 * streams into a LoadedAnimation and decode it twice, once into a new bitmap and once into a dirty
 * one. Tables of cases then pin the run format, the colour an entry takes in a mode, and the
 * errors for bad indices, sizes and modes. The last part feeds seeded random streams to the
 * decoder and compares it with two slow walks, one with its own colour rules and one built on the
 * shared pixel tables.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "support/errorcode.h"
#include "core/base/types.h"
#include "core/format/animdata.h"
#include "core/render/blendmath.h"
#include "core/render/decoder.h"
#include "core/render/frameindices.h"
#include "core/render/pixelrules.h"

namespace velmora {

using blendmath::BlendOver;
using blendmath::CombineWeighted;

// Test names and failure messages show the mode as the command line spells it.
std::ostream& operator<<(std::ostream& os, BlendMode mode) {
    for (const BlendModeName& entry : kBlendModeNames)
        if (entry.Mode == mode) return os << entry.CommandName;
    // Reached for a value that the name table does not list, so a failure message still shows its
    // number.
    return os << "mode " << int(mode);
}

namespace {

// A frame as the decoder sees it: its corners and its run data.
struct TestFrame {
    // The corners need not be in order: one test puts the End corner above and left of the Init
    // corner and expects the same bitmap size.
    std::int16_t InitX = 0;
    std::int16_t InitY = 0;
    std::int16_t EndX = 0;
    std::int16_t EndY = 0;
    std::vector<std::uint8_t> Stream;
};

// Not zero, so a decoder that used DataOffset directly as a position in PixelData, without
// subtracting PixelBase, would miss the stream.
constexpr std::int64_t kPixelBase = 1000;

// A loaded animation holding the given frames' streams back to back in PixelData.
LoadedAnimation MakeAnimation(std::vector<PaletteColour> palette, const std::vector<TestFrame>& frames) {
    LoadedAnimation anim;
    // Must be read before the next line moves the palette away. Some tests overwrite ColorCount
    // afterwards to make it disagree with the entries.
    anim.ColorCount = std::int32_t(palette.size());
    anim.BinPalette = std::move(palette);
    anim.FrameCount = std::int32_t(frames.size());
    anim.PixelBase = kPixelBase;
    for (const TestFrame& f : frames) {
        FrameRecord d;
        d.InitCoordsX = f.InitX;
        d.InitCoordsY = f.InitY;
        d.EndCoordsX = f.EndX;
        d.EndCoordsY = f.EndY;
        // Width and Height are signed differences: corners (14, 5) and (10, 3) give -4 and -2,
        // while the decoded bitmap is expected to be 4 x 2.
        d.Width = f.EndX - f.InitX;
        d.Height = f.EndY - f.InitY;
        // Taken before this frame's bytes are appended, so it points at their first byte. With a
        // one-byte first stream, frame 0 gets offset 1000 and frame 1 gets 1001.
        d.DataOffset = std::int32_t(kPixelBase + std::int64_t(anim.PixelData.size()));
        anim.DrawFrames.push_back(d);
        anim.PixelData.insert(anim.PixelData.end(), f.Stream.begin(), f.Stream.end());
    }
    return anim;
}

// A frame of width x height at the origin.
TestFrame SizedFrame(std::int16_t width, std::int16_t height, std::vector<std::uint8_t> stream) {
    return TestFrame{0, 0, width, height, std::move(stream)};
}

// Fields not set here keep their defaults, and the worked example depends on that: its Combine
// edges match a scroll-bar colour of 0xFFC8C8C8. Tests that need another colour set ScrollBarColor
// themselves.
RenderSettings Settings(BlendMode mode, std::int32_t normalColor = 235) {
    RenderSettings s;
    s.Mode = mode;
    s.NormalColor = normalColor;
    return s;
}

// Decodes into a new bitmap, and once more into a bitmap of the same size full of
// leftovers, which must come out the same: every pixel is stored or cleared.
Bitmap32 Decode(const LoadedAnimation& anim, const RenderSettings& settings, std::int32_t index = 0) {
    Bitmap32 fresh;
    DecodeFrame(anim, index, settings, fresh);
    // Takes its size from the first decode, so the second one meets a buffer that already fits.
    // Any pixel it neither stores nor clears still holds 0xDEADBEEF and fails the comparison.
    Bitmap32 reused{fresh.Width, fresh.Height, std::vector<Rgba32>(fresh.Pixels.size(), 0xDEADBEEFu)};
    DecodeFrame(anim, index, settings, reused);
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and does not
    // compile in a function that returns a bitmap.
    EXPECT_EQ(reused.Pixels, fresh.Pixels) << "a reused bitmap kept old pixels";
    return fresh;
}

// The frame drawn as a list of pixels, to compare whole bitmaps in one expectation.
std::vector<Rgba32> Row(const Bitmap32& b, std::int32_t y) {
    // The row must exist: y has to lie in 0 to Height - 1, or the iterators leave the vector.
    return {b.Pixels.begin() + std::ptrdiff_t(y) * b.Width, b.Pixels.begin() + std::ptrdiff_t(y + 1) * b.Width};
}

constexpr BlendMode kAllModes[] = {BlendMode::Normal, BlendMode::NormalBlack, BlendMode::Combine, BlendMode::CombineOld, BlendMode::Alpha};

// --- The worked example: a 4 x 2 frame with a skip, a framed run that wraps, and a skip.

const std::vector<PaletteColour> kExamplePalette = {
    {0, 0, 0, 0}, {240, 250, 245, 0}, {200, 100, 50, 0}, {10, 20, 30, 0}, {100, 150, 200, 128}};
// 0x01 skips one pixel. 0x82 starts a run of 0x82 - 0x80 = 2 full pixels, and 0xA3 frames it with
// a leading edge of weight 10 and a trailing edge of weight 3. The next bytes are indices: 2 for
// the lead at (1, 0), 1 and 3 for the full pixels at (2, 0) and (3, 0), 4 for the trail, which
// wraps to (0, 1). The last 0x03 skips the remaining three pixels, so the cursor ends at 8 = 4 x
// 2.
const std::vector<std::uint8_t> kExampleStream = {0x01, 0x82, 0xA3, 0x02, 0x01, 0x03, 0x04, 0x03};

struct ExampleCase {
    BlendMode Mode;
    // Expected colours by position, AtXY being the pixel at (X, Y). The test expects the other
    // four pixels of the frame to be 0.
    Rgba32 At10, At20, At30, At01;
    // GoogleTest finds this overload by argument-dependent lookup and uses it to print the
    // parameter, instead of dumping the bytes of the struct.
    friend void PrintTo(const ExampleCase& c, std::ostream* os) { *os << "mode " << c.Mode; }
};

class WorkedExample : public ::testing::TestWithParam<ExampleCase> {};

TEST_P(WorkedExample, DrawsTheFourPixelsOfTheMode) {
    const ExampleCase& c = GetParam();
    // Bytes behind the stream's end would draw at (1, 1) if they were read.
    std::vector<std::uint8_t> stream = kExampleStream;
    stream.insert(stream.end(), {0x81, 0x00, 0x01});
    const Bitmap32 b = Decode(MakeAnimation(kExamplePalette, {{10, 3, 14, 5, stream}}), Settings(c.Mode));
    ASSERT_EQ(b.Width, 4);
    ASSERT_EQ(b.Height, 2);
    EXPECT_EQ(Row(b, 0), (std::vector<Rgba32>{0, c.At10, c.At20, c.At30}));
    EXPECT_EQ(Row(b, 1), (std::vector<Rgba32>{c.At01, 0, 0, 0}));
}

// At20 shows the modes apart: entry (240, 250, 245) exceeds the level 235, so Normal paints grey
// 0xEB and NormalBlack paints black, while Combine and Alpha keep the colour. CombineOld weighs it
// with 255, which takes one step off each channel above 128. The At01 edge has transparency 128,
// so in Combine its weight is 3 x 127 / 255, rounded to 1, and the scroll-bar grey stays as it
// was.
INSTANTIATE_TEST_SUITE_P(
    AllModes, WorkedExample,
    ::testing::Values(ExampleCase{BlendMode::Normal, 0xFFC86432u, 0xFFEBEBEBu, 0xFF0A141Eu, 0xFF6496C8u},
                      ExampleCase{BlendMode::NormalBlack, 0xFFC86432u, 0xFF000000u, 0xFF0A141Eu, 0xFF6496C8u},
                      ExampleCase{BlendMode::Combine, 0xFFC8C4C2u, 0xFFF0FAF5u, 0xFF000000u, 0xFFC8C8C8u},
                      ExampleCase{BlendMode::CombineOld, 0x02000804u, 0xFEEFF9F4u, 0xFE0A141Eu, 0x02020102u},
                      ExampleCase{BlendMode::Alpha, 0x00000000u, 0xFFF0FAF5u, 0xFF0A141Eu, 0x00000000u}));

TEST(DecodeFrame, SwappedCornersGiveTheSameSize) {
    const auto anim = MakeAnimation(kExamplePalette, {{14, 5, 10, 3, kExampleStream}});
    const Bitmap32 b = Decode(anim, Settings(BlendMode::Normal));
    EXPECT_EQ(b.Width, 4);
    EXPECT_EQ(b.Height, 2);
    // Shows that swapped corners do not mirror the picture: mirrored left to right, this position
    // would hold the leading edge, and mirrored top to bottom it would be clear.
    EXPECT_EQ(b.At(2, 0), 0xFFEBEBEBu);
}

// The bitmap shrinks from 49 pixels to 8. In Alpha the whole second row is clear, since it holds
// just the trailing edge and the skip, so leftovers there would show.
TEST(DecodeFrame, ReplacesWhateverTheBitmapHeldBefore) {
    Bitmap32 out{7, 7, std::vector<Rgba32>(49, 0xDEADBEEFu)};
    DecodeFrame(MakeAnimation(kExamplePalette, {{10, 3, 14, 5, kExampleStream}}), 0, Settings(BlendMode::Alpha), out);
    ASSERT_EQ(out.Pixels.size(), 8u);
    EXPECT_EQ(Row(out, 1), (std::vector<Rgba32>{0, 0, 0, 0}));
}

// --- The run format, drawn in "Alpha" so full pixels show the entry's own colour.

const std::vector<PaletteColour> kPlainPalette = {{0, 0, 0, 0}, {1, 1, 1, 0}, {2, 2, 2, 0}, {3, 3, 3, 0}, {4, 4, 4, 0}};
// Entry i of the palette above has i in all three colour channels, so an expected pixel names the
// index that drew it.
constexpr Rgba32 C1 = 0xFF010101u, C2 = 0xFF020202u, C3 = 0xFF030303u;

struct StreamCase {
    // Also becomes the suffix of the test's name, so it must be unique within the suite and made
    // of letters and digits.
    std::string Name;
    BlendMode Mode;
    std::int16_t Width, Height;
    std::vector<std::uint8_t> Stream;
    std::vector<Rgba32> Pixels;
    friend void PrintTo(const StreamCase& c, std::ostream* os) { *os << c.Name; }
};

class RunFormat : public ::testing::TestWithParam<StreamCase> {};

TEST_P(RunFormat, DrawsWhereTheCursorStands) {
    const StreamCase& c = GetParam();
    const auto anim = MakeAnimation(kPlainPalette, {SizedFrame(c.Width, c.Height, c.Stream)});
    EXPECT_EQ(Decode(anim, Settings(c.Mode)).Pixels, c.Pixels);
}

// The cursor moves on for a pixel even when nothing is drawn there. With five palette entries,
// indices 0x05 and 0xFF leave two clear pixels and the following 0x02 lands on the third. In the
// Combine edge case the middle pixel is opaque black and not C1, because (1, 1, 1) is dark enough
// for that mode to turn it black. Streams that stop inside a run keep the pixels drawn up to that
// point.
INSTANTIATE_TEST_SUITE_P(
    Cases, RunFormat,
    ::testing::Values(
        StreamCase{"ZeroControlByteIsOneByteAndNoStep", BlendMode::Alpha, 3, 1, {0x00, 0x81, 0x00, 0x01, 0x02}, {C1, 0, 0}},
        StreamCase{"EmptyRunTakesTwoBytesAndNoStep", BlendMode::Alpha, 3, 1, {0x80, 0x00, 0x81, 0x00, 0x01, 0x02}, {C1, 0, 0}},
        StreamCase{"EmptyRunWithLeadDrawsOneEdgePixel", BlendMode::Normal, 3, 1, {0x80, 0x10, 0x02, 0x81, 0x00, 0x01, 0x01},
                   {C2, C1, 0}},
        StreamCase{"SkipAndRunWrapToTheNextRow", BlendMode::Alpha, 3, 2, {0x02, 0x83, 0x00, 0x01, 0x02, 0x03}, {0, 0, C1, C2, C3, 0}},
        StreamCase{"SkipCrossesSeveralRows", BlendMode::Alpha, 2, 3, {0x05, 0x81, 0x00, 0x01}, {0, 0, 0, 0, 0, C1}},
        StreamCase{"AlphaLeavesEdgesClearButConsumesThem", BlendMode::Alpha, 4, 1, {0x81, 0x11, 0x03, 0x01, 0x03, 0x81, 0x00, 0x02},
                   {0, C1, 0, C2}},
        StreamCase{"NormalDrawsEdgesLikeFullPixels", BlendMode::Normal, 3, 1, {0x81, 0xF1, 0x03, 0x01, 0x02}, {C3, C1, C2}},
        StreamCase{"RunPastTheLastRowIsCutAtTheEnd", BlendMode::Normal, 2, 1, {0x01, 0x83, 0x11, 0x01, 0x02, 0x03, 0x01, 0x02},
                   {0, C1}},
        StreamCase{"StreamEndingInsideARunKeepsWhatWasDrawn", BlendMode::Alpha, 4, 1, {0x01, 0x84, 0x00, 0x01, 0x02},
                   {0, C1, C2, 0}},
        StreamCase{"StreamEndingAfterARunControlByte", BlendMode::Alpha, 3, 1, {0x81, 0x00, 0x01, 0x82}, {C1, 0, 0}},
        StreamCase{"StreamEndingBeforeATrailingEdge", BlendMode::Normal, 3, 1, {0x81, 0x01, 0x01}, {C1, 0, 0}},
        StreamCase{"IndexWithoutPaletteEntryDrawsNothing", BlendMode::Alpha, 3, 1, {0x83, 0x00, 0x05, 0xFF, 0x02}, {0, 0, C2}},
        StreamCase{"IndexWithoutPaletteEntryInNormalEdge", BlendMode::Normal, 3, 1, {0x81, 0x11, 0x09, 0x01, 0xFE}, {0, C1, 0}},
        StreamCase{"IndexWithoutPaletteEntryInCombineEdge", BlendMode::Combine, 3, 1, {0x81, 0x11, 0x09, 0x01, 0x07}, {0, 0xFF000000u, 0}},
        StreamCase{"IndexWithoutPaletteEntryInCombineOldEdge", BlendMode::CombineOld, 2, 1, {0x80, 0x11, 0x09, 0x07}, {0, 0}}),
    [](const auto& test) { return test.param.Name; });

TEST(DecodeFrame, HeightZeroGivesAnEmptyBitmapAndReadsNothing) {
    const auto anim = MakeAnimation(kPlainPalette, {SizedFrame(5, 0, {0x81, 0x00, 0x01})});
    Bitmap32 out{2, 2, std::vector<Rgba32>(4, 7)};
    DecodeFrame(anim, 0, Settings(BlendMode::Alpha), out);
    // The width is still reported when there are no rows; only the pixel vector becomes empty, and
    // the four old pixels are gone.
    EXPECT_EQ(out.Width, 5);
    EXPECT_EQ(out.Height, 0);
    EXPECT_TRUE(out.Pixels.empty());
}

TEST(DecodeFrame, WidthZeroReadsRowsButWritesNothing) {
    // With Width 0 every pixel step goes to the next row: three steps end a 3-row frame.
    const auto anim = MakeAnimation(kPlainPalette, {SizedFrame(0, 3, {0x81, 0x00, 0x01, 0x83, 0x11, 1, 2, 3, 4, 0x7F})});
    // The first run makes one step and the second would make five, so the frame ends in the middle
    // of the second run. The pixel vector is empty here, so a store at any of these steps would
    // fall outside it.
    const Bitmap32 b = Decode(anim, Settings(BlendMode::Alpha));
    EXPECT_EQ(b.Width, 0);
    EXPECT_EQ(b.Height, 3);
    EXPECT_TRUE(b.Pixels.empty());
}

// --- What a palette entry becomes.

struct EntryCase {
    BlendMode Mode;
    std::int32_t NormalColor;
    PaletteColour Entry;
    // Expected colour when the entry is drawn as a full pixel, outside any edge.
    Rgba32 Full;
    friend void PrintTo(const EntryCase& c, std::ostream* os) {
        *os << "mode " << c.Mode << ", NormalColor " << c.NormalColor << ", entry (" << int(c.Entry.Red) << ", "
            << int(c.Entry.Green) << ", " << int(c.Entry.Blue) << ", " << int(c.Entry.Transparency) << ")";
    }
};

class FullPixel : public ::testing::TestWithParam<EntryCase> {};

TEST_P(FullPixel, IsTheModesColourOfTheEntry) {
    const EntryCase& c = GetParam();
    // The smallest stream that draws a full pixel: a run of one, no edges, index 0 of a palette
    // with one entry.
    const auto anim = MakeAnimation({c.Entry}, {SizedFrame(1, 1, {0x81, 0x00, 0x00})});
    EXPECT_EQ(Decode(anim, Settings(c.Mode, c.NormalColor)).Pixels[0], c.Full);
}

// An entry with red exactly at the level is kept even though green and blue are 255. The level is
// compared as a signed number, but the grey is its low byte: -255 lies below every channel value,
// so black is replaced, by grey -255 + 256 = 1. At 255 or 300 no channel can be greater, so
// nothing is replaced. Transparency plays no part, as the 9 in the first row shows.
INSTANTIATE_TEST_SUITE_P(
    Normal, FullPixel,
    ::testing::Values(EntryCase{BlendMode::Normal, 235, {236, 240, 255, 9}, 0xFFEBEBEBu},
                      EntryCase{BlendMode::Normal, 235, {235, 255, 255, 0}, 0xFFEBFFFFu},  // strictly greater
                      EntryCase{BlendMode::NormalBlack, 235, {236, 240, 255, 0}, 0xFF000000u},
                      EntryCase{BlendMode::Normal, 255, {255, 255, 255, 0}, 0xFFFFFFFFu},
                      EntryCase{BlendMode::NormalBlack, 255, {255, 255, 255, 0}, 0xFFFFFFFFu},
                      EntryCase{BlendMode::Normal, -1, {0, 0, 0, 0}, 0xFFFFFFFFu},  // grey = low byte of -1
                      EntryCase{BlendMode::Normal, -1, {12, 200, 7, 0}, 0xFFFFFFFFu},
                      EntryCase{BlendMode::NormalBlack, -1, {12, 200, 7, 0}, 0xFF000000u},
                      EntryCase{BlendMode::Normal, 300, {255, 255, 255, 0}, 0xFFFFFFFFu},
                      EntryCase{BlendMode::Normal, -255, {0, 0, 0, 0}, 0xFF010101u},   // low byte of -255 is 1
                      EntryCase{BlendMode::Normal, -256, {1, 1, 1, 0}, 0xFF000000u}));  // low byte 0

// The Combine rows fit a comparison of the packed colour, as one number, with 0x141414: 0x150000
// and 0x141415 are above it and stay, while 0x0A141E is below it and turns black although its blue
// is 30. A transparency of 1 also turns a full pixel black, however bright its colour. CombineOld
// and Alpha ignore transparency for full pixels.
INSTANTIATE_TEST_SUITE_P(
    Combine, FullPixel,
    ::testing::Values(EntryCase{BlendMode::Combine, 235, {10, 20, 30, 0}, 0xFF000000u},
                      EntryCase{BlendMode::Combine, 235, {21, 0, 0, 0}, 0xFF150000u},
                      EntryCase{BlendMode::Combine, 235, {20, 21, 0, 0}, 0xFF141500u},
                      EntryCase{BlendMode::Combine, 235, {20, 20, 20, 0}, 0xFF000000u},
                      EntryCase{BlendMode::Combine, 235, {20, 20, 21, 0}, 0xFF141415u},
                      EntryCase{BlendMode::Combine, 235, {200, 200, 200, 1}, 0xFF000000u},
                      EntryCase{BlendMode::CombineOld, 235, {255, 255, 255, 77}, 0xFEFEFEFEu},
                      EntryCase{BlendMode::CombineOld, 235, {128, 0, 129, 0}, 0xFE800080u},
                      EntryCase{BlendMode::Alpha, 235, {1, 2, 3, 255}, 0xFF010203u}));

// Transparency 255 means alpha 0, so both edges get an effective weight of 0, whether their own
// weight is 15 or 1, and the scroll-bar colour comes through unmixed. The stream has no full
// pixels: 0x80 is an empty run and 0xF1 gives it a lead and a trail.
TEST(EdgePixel, CombineWithAFullyTransparentEntryIsTheScrollBarColour) {
    const auto anim = MakeAnimation({{255, 0, 0, 255}}, {SizedFrame(2, 1, {0x80, 0xF1, 0x00, 0x00})});
    RenderSettings s = Settings(BlendMode::Combine);
    s.ScrollBarColor = 0xFF405060u;
    EXPECT_EQ(Decode(anim, s).Pixels, (std::vector<Rgba32>{0xFF405060u, 0xFF405060u}));
    s.ScrollBarColor = 0xFF101010u;  // not above the dark threshold: black
    EXPECT_EQ(Decode(anim, s).Pixels, (std::vector<Rgba32>{0xFF000000u, 0xFF000000u}));
}

TEST(EdgePixel, CombineOldRotatesTheEntrysBytes) {
    // alpha from Blue, red from Transparency, green from Red, blue from Green; weight 15.
    const auto anim = MakeAnimation({{16, 32, 255, 64}}, {SizedFrame(1, 1, {0x80, 0xF0, 0x00})});
    // (v x 15 + 128) >> 8: 255 -> 15, 64 -> 4, 16 -> 1, 32 -> 2
    EXPECT_EQ(Decode(anim, Settings(BlendMode::CombineOld)).Pixels[0], 0x0F040102u);
}

// The two edges must differ here to show which half of the header byte belongs to which: 0x1F
// means weight 1 for the lead and 15 for the trail. With the halves exchanged the two expected
// pixels would change places.
TEST(EdgePixel, LeadAndTrailCarryTheirOwnWeights) {
    const auto anim = MakeAnimation({{0, 0, 0, 0}}, {SizedFrame(2, 1, {0x80, 0x1F, 0x00, 0x00})});
    RenderSettings s = Settings(BlendMode::Combine);
    s.ScrollBarColor = 0xFFFFFFFFu;
    // Black entry, alpha 255: a = 1 gives (255 x 255 + 128) >> 8 = 254, a = 15 gives 240.
    EXPECT_EQ(Decode(anim, s).Pixels, (std::vector<Rgba32>{0xFFFEFEFEu, 0xFFF0F0F0u}));
}

// --- Palette and offsets the stream cannot trust.

TEST(DecodeBounds, IndexBeyondColorCountDrawsNothingInAnyMode) {
    // The loaded entries go further than ColorCount says; only ColorCount counts.
    auto anim = MakeAnimation({{50, 60, 70, 0}, {80, 90, 100, 0}}, {SizedFrame(4, 1, {0x82, 0x11, 1, 1, 0, 1})});
    // Index 1 now has a loaded entry but lies outside the count. The stream uses it as lead, full
    // pixel and trail around one full pixel of index 0, so just pixel 2 may be drawn.
    anim.ColorCount = 1;
    for (BlendMode mode : kAllModes) {
        const Bitmap32 b = Decode(anim, Settings(mode));
        EXPECT_EQ(b.Pixels[0], 0u) << mode;
        EXPECT_EQ(b.Pixels[1], 0u) << mode;
        EXPECT_NE(b.Pixels[2], 0u) << mode;
        EXPECT_EQ(b.Pixels[3], 0u) << mode;
    }
}

// The opposite mismatch: ColorCount promises 256 entries and one exists. Pixel 0 is a leading edge
// with the valid index 0 and is not compared, because its colour depends on the mode.
TEST(DecodeBounds, PaletteShorterThanColorCountIsNotReadPastItsEnd) {
    auto anim = MakeAnimation({{50, 60, 70, 0}}, {SizedFrame(3, 1, {0x81, 0x11, 0, 1, 2})});
    anim.ColorCount = 256;
    for (BlendMode mode : kAllModes) {
        const Bitmap32 b = Decode(anim, Settings(mode));
        EXPECT_EQ(b.Pixels[1], 0u) << mode;
        EXPECT_EQ(b.Pixels[2], 0u) << mode;
    }
    anim.ColorCount = -5;
    EXPECT_EQ(Decode(anim, Settings(BlendMode::Alpha)).Pixels, (std::vector<Rgba32>{0, 0, 0}));
}

TEST(DecodeBounds, DataOffsetOutsideThePixelStreamGivesAClearedBitmap) {
    auto anim = MakeAnimation(kPlainPalette, {SizedFrame(2, 2, {0x84, 0x00, 1, 1, 1, 1})});
    const std::int64_t size = std::int64_t(anim.PixelData.size());
    // With a 6-byte stream these are 999, 1006 and 1007, just before, at and just past the end,
    // followed by the two extremes of a 32-bit offset. Subtracting 1000 from the lowest value does
    // not fit in 32 bits, so the decoder has to form the position in a wider type.
    for (std::int64_t offset : {kPixelBase - 1, kPixelBase + size, kPixelBase + size + 1, std::int64_t(-2147483647 - 1),
                                std::int64_t(2147483647)}) {
        anim.DrawFrames[0].DataOffset = std::int32_t(offset);
        const Bitmap32 b = Decode(anim, Settings(BlendMode::Alpha));
        EXPECT_EQ(b.Width, 2);
        EXPECT_EQ(b.Pixels, (std::vector<Rgba32>(4, 0))) << offset;
    }
}

TEST(DecodeBounds, FrameIndexOutsideTheAnimationIsAnError) {
    const auto anim = MakeAnimation(kPlainPalette, {SizedFrame(1, 1, {0x01}), SizedFrame(1, 1, {0x01}),
                                                    SizedFrame(1, 1, {0x01})});
    Bitmap32 out{1, 1, {0x12345678u}};
    for (std::int32_t index : {3, 7, -1}) {
        try {
            DecodeFrame(anim, index, Settings(BlendMode::Normal), out);
            // FAIL records the failure and returns from the test; it throws nothing here that the
            // catch below could take for the expected error.
            FAIL() << index;
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()),
                      "Frame " + std::to_string(index) + " does not exist: the animation has 3 frames");
        }
    }
    // The old pixel is still there after three refused calls, so the index is checked before the
    // bitmap is touched. Callers can rely on a failed decode of this kind leaving their picture
    // alone.
    EXPECT_EQ(out.Pixels, std::vector<Rgba32>{0x12345678u});
    EXPECT_EQ(ThrownCode([&] { DecodeFrame(LoadedAnimation{}, 0, Settings(BlendMode::Normal), out); }), ErrorCode::BadValue);
}

TEST(DecodeBounds, OversizedFrameIsRefusedBeforeTheBitmapChanges) {
    // The first frame spans the whole 16-bit range: 32767 - (-32768) = 65535 on each side, a size
    // that no longer fits in a signed 16-bit coordinate.
    const auto anim = MakeAnimation(kPlainPalette, {TestFrame{-32768, -32768, 32767, 32767, {0x01}},
                                                    TestFrame{0, 0, 5, 2, {0x01}}});
    Bitmap32 out{1, 1, {0x12345678u}};
    try {
        DecodeFrame(anim, 0, Settings(BlendMode::Normal), out);
        FAIL();
    } catch (const Error& e) {
        // rfind with start position 0 can match only at the beginning, so this tests for a prefix
        // and leaves the rest of the message free.
        EXPECT_EQ(std::string(e.what()).rfind("Frame 0 is too large: 65535 x 65535 pixels", 0), 0u) << e.what();
    }
    // Frame 1 is 5 x 2. The first limit applies to a side, the second to the pixel count: 5
    // exceeds 4 here, 10 pixels exceed 9 in the next call, and the limits 5 and 10 further down
    // are met exactly and accepted.
    EXPECT_EQ(ThrownCode([&] { DecodeFrame(anim, 1, Settings(BlendMode::Normal), out, BitmapLimits{4, 100}); }), ErrorCode::TooLarge);
    EXPECT_EQ(ThrownCode([&] { DecodeFrame(anim, 1, Settings(BlendMode::Normal), out, BitmapLimits{100, 9}); }), ErrorCode::TooLarge);
    EXPECT_EQ(out.Pixels, std::vector<Rgba32>{0x12345678u});
    DecodeFrame(anim, 1, Settings(BlendMode::Normal), out, BitmapLimits{5, 10});
    EXPECT_EQ(out.Pixels.size(), 10u);
}

TEST(DecodeBounds, UnknownBlendModeIsAnError) {
    const auto anim = MakeAnimation(kPlainPalette, {SizedFrame(1, 1, {0x01})});
    Bitmap32 out;
    EXPECT_EQ(ThrownCode([&] { DecodeFrame(anim, 0, Settings(BlendMode(5)), out); }), ErrorCode::BadValue);
    // The mode is rejected before the bitmap gets its size, otherwise one pixel would be here.
    EXPECT_TRUE(out.Pixels.empty());
}

// Both limits are inclusive: 16384 x 4096 = 67108864 pixels passes, and one more row fails. A side
// of 16385 is refused even when the other side is 1, and a negative side gives the same error code
// as one that is too long.
TEST(CheckBitmapSize, RefusesMoreThanEitherLimit) {
    EXPECT_NO_THROW(CheckBitmapSize(0, 0));
    EXPECT_NO_THROW(CheckBitmapSize(16384, 4096));  // exactly 64 Mpixel
    EXPECT_EQ(ThrownCode([&] { CheckBitmapSize(16384, 4097); }), ErrorCode::TooLarge);
    EXPECT_EQ(ThrownCode([&] { CheckBitmapSize(16385, 1); }), ErrorCode::TooLarge);
    EXPECT_EQ(ThrownCode([&] { CheckBitmapSize(1, 16385); }), ErrorCode::TooLarge);
    EXPECT_EQ(ThrownCode([&] { CheckBitmapSize(-1, 1); }), ErrorCode::TooLarge);
    try {
        CheckBitmapSize(20000, 3);
        FAIL();
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("20000 x 3 pixels"), std::string::npos) << e.what();
    }
}

// The stream rules followed literally: an (x, y) cursor moved one pixel at a time,
// every byte read on its own and every pixel bounds-tested. The fast decoder must
// agree with it on any stream.
class ReferenceDecoder {
public:
    ReferenceDecoder(const std::vector<PaletteColour>& palette, BlendMode mode) : palette_(palette), mode_(mode) {}

    std::vector<Rgba32> Decode(const std::vector<std::uint8_t>& stream, std::int32_t width, std::int32_t height) {
        pixels_.assign(std::size_t(width) * std::size_t(height), 0);
        width_ = width;
        height_ = height;
        x_ = y_ = 0;
        std::size_t pos = 0;
        // Needed because the loop below tests for the end of the frame only after an operation;
        // the empty result is already complete.
        if (height == 0) return pixels_;
        auto read = [&](std::uint8_t& byte) {
            if (pos >= stream.size()) return false;
            byte = stream[pos++];
            return true;
        };
        std::uint8_t c = 0, h = 0, index = 0;
        while (read(c)) {
            if (c < 0x80) {
                for (int i = 0; i < c; ++i) Advance();
            } else {
                if (!read(h)) break;
                if ((h >> 4) != 0) {
                    if (!read(index)) break;
                    Put(Edge(index, h >> 4));
                }
                bool complete = true;
                // A missing byte clears the flag, which ends this loop and then the outer one, so
                // a run cut short keeps its earlier pixels and never reaches its trailing edge.
                for (int i = 0; i < c - 0x80 && complete; ++i) {
                    complete = read(index);
                    if (complete) Put(Full(index));
                }
                if (!complete) break;
                if ((h & 0x0F) != 0) {
                    if (!read(index)) break;
                    Put(Edge(index, h & 0x0F));
                }
            }
            // Tested after a whole operation, not inside a run. A run that passes the last row
            // still consumes its bytes, and Put drops the pixels that fall outside.
            if (y_ >= height_) break;
        }
        return pixels_;
    }

private:
    void Advance() {
        // With width 0 this holds at each step, so every pixel moves the cursor down one row,
        // which is the rule the decoder follows for such frames.
        if (++x_ >= width_) {
            x_ = 0;
            ++y_;
        }
    }
    void Put(Rgba32 value) {
        if (x_ < width_ && y_ < height_) pixels_[std::size_t(y_) * std::size_t(width_) + std::size_t(x_)] = value;
        Advance();
    }
    Rgba32 Full(std::uint8_t index) const {
        if (index >= palette_.size()) return 0;
        const PaletteColour& p = palette_[index];
        // Valid for Normal only with grey level 255, where no entry is replaced; the test that
        // uses this class passes that level.
        return mode_ == BlendMode::CombineOld ? BlendOver(MakeColor32(p.Red, p.Green, p.Blue, 255), 0)
                                     : MakeColor32(p.Red, p.Green, p.Blue, 255);
    }
    Rgba32 Edge(std::uint8_t index, std::uint32_t m) const {
        if (mode_ == BlendMode::Alpha || index >= palette_.size()) return 0;
        // In Normal an edge is drawn like a full pixel and its weight is ignored.
        if (mode_ != BlendMode::CombineOld) return Full(index);
        const PaletteColour& p = palette_[index];
        return CombineWeighted(MakeColor32(p.Transparency, p.Red, p.Green, p.Blue), 0, m);
    }

    // A reference, not a copy: the palette passed to the constructor must outlive this object.
    const std::vector<PaletteColour>& palette_;
    BlendMode mode_;
    std::vector<Rgba32> pixels_;
    std::int32_t width_ = 0, height_ = 0, x_ = 0, y_ = 0;
};

// Streams of mixed skips, empty and framed runs, and stray indices, cut off anywhere.
std::vector<std::uint8_t> RandomStream(std::mt19937& rng) {
    std::vector<std::uint8_t> s;
    const int operations = int(rng() % 12);
    for (int i = 0; i < operations; ++i) {
        if (rng() % 3 == 0) {
            s.push_back(std::uint8_t(rng() % 9));
            continue;
        }
        const int n = int(rng() % 10);
        // At least a quarter of the runs get a zero header, so runs without any edge come up
        // often.
        const std::uint8_t header = std::uint8_t(rng() % 4 == 0 ? 0 : rng());
        s.push_back(std::uint8_t(0x80 + n));
        s.push_back(header);
        // The comparisons count as 0 or 1, so each edge present adds one index byte. For n = 2 and
        // header 0xA3 that makes 4 bytes.
        const int bytes = n + ((header >> 4) != 0) + ((header & 0x0F) != 0);
        for (int k = 0; k < bytes; ++k) s.push_back(std::uint8_t(rng() % 12));
    }
    // About a third of the streams lose at least their last byte, often in the middle of a run.
    // The test for an empty stream must come first, since a remainder by size 0 is undefined.
    if (!s.empty() && rng() % 3 == 0) s.resize(rng() % s.size());
    return s;
}

TEST(DecodeFrame, AgreesWithAPixelByPixelWalkOnRandomStreams) {
    std::mt19937 rng(77);
    // Entries 0..9 exist; index bytes go up to 11, so some have no entry.
    std::vector<PaletteColour> palette;
    for (int i = 0; i < 10; ++i)
        palette.push_back({std::uint8_t(rng()), std::uint8_t(rng()), std::uint8_t(rng()), std::uint8_t(rng())});
    for (int round = 0; round < 3000; ++round) {
        // Widths 0 to 8 and heights 0 to 5 include frames without columns or rows, and most
        // streams meet several row ends.
        const auto width = std::int16_t(rng() % 9);
        const auto height = std::int16_t(rng() % 6);
        const std::vector<std::uint8_t> stream = RandomStream(rng);
        const auto anim = MakeAnimation(palette, {SizedFrame(width, height, stream)});
        for (BlendMode mode : {BlendMode::Normal, BlendMode::CombineOld, BlendMode::Alpha}) {
            ReferenceDecoder reference(palette, mode);
            ASSERT_EQ(Decode(anim, Settings(mode, 255)).Pixels, reference.Decode(stream, width, height))
                << "round " << round << ", mode " << mode << ", " << width << " x " << height;
        }
    }
}

// The index map walks the runs as the decoder does: with 256 opaque entries, distinct
// and never replaced (grey level 255), every drawn pixel is its entry's colour, so the
// bitmap says which index each pixel has and which pixels were left clear.
TEST(MapFrameIndices, AgreesWithTheDecoderOnRandomStreams) {
    std::mt19937 rng(91);
    std::vector<PaletteColour> palette;
    // Red alone equals the index, so no two entries share a colour. Transparency 0 is the same for
    // all of them.
    for (int i = 0; i < 256; ++i) palette.push_back({std::uint8_t(i), std::uint8_t(255 - i), std::uint8_t(i * 7), 0});
    for (int round = 0; round < 3000; ++round) {
        const auto width = std::int16_t(rng() % 9);
        const auto height = std::int16_t(rng() % 6);
        const auto anim = MakeAnimation(palette, {SizedFrame(width, height, RandomStream(rng))});
        const Bitmap32 drawn = Decode(anim, Settings(BlendMode::Normal, 255));
        const FrameIndices indices = MapFrameIndices(anim, 0);
        ASSERT_EQ(indices.Width, drawn.Width);
        ASSERT_EQ(indices.Height, drawn.Height);
        std::vector<Rgba32> fromIndices;
        for (const std::int16_t index : indices.Indices) {
            // A negative index marks a pixel that no run drew. It borrows entry 0 only to keep the
            // lookup in range; the next line then takes 0 instead of that colour. Drawn pixels
            // have alpha 255, so they cannot be mistaken for clear ones.
            const PaletteColour& c = palette[std::size_t(index < 0 ? 0 : index)];
            fromIndices.push_back(index < 0 ? 0 : MakeColor32(c.Red, c.Green, c.Blue, 255));
        }
        ASSERT_EQ(fromIndices, drawn.Pixels) << "round " << round << ", " << width << " x " << height;
    }
}

// The walk above knows three modes' rules and takes short runs on tiny frames. This
// one takes every mode's rules from the pixel rules themselves, with runs up to 127
// full pixels (whole groups of four and their remainders), wider frames, palettes up
// to 256 entries, and random grey levels and scroll-bar colours: what the stream puts
// at each pixel, walked pixel by pixel.
Bitmap32 DecodePixelByPixel(const LoadedAnimation& anim, const RenderSettings& settings) {
    const FrameRecord& f = anim.DrawFrames[0];
    const std::int32_t width = std::abs(f.EndCoordsX - f.InitCoordsX);
    const std::int32_t height = std::abs(f.EndCoordsY - f.InitCoordsY);
    Bitmap32 b{width, height, std::vector<Rgba32>(std::size_t(width) * std::size_t(height), 0)};
    const PixelTable full = BuildFullPixelTable(anim, settings);
    const PixelTable source = BuildEdgeSourceTable(anim, settings.Mode);
    // Guards the edge lookups in the source table below. The full-pixel table is indexed by any
    // byte without such a test, so it must have a value for all 256 indices.
    const std::size_t count = AddressableColorCount(anim);
    auto edge = [&](std::uint8_t index, std::uint32_t m) -> Rgba32 {
        switch (settings.Mode) {
            case BlendMode::Combine:
                return index < count
                           ? CombineEdgePixel(source[index], m, blendmath::SpreadChannels(settings.ScrollBarColor))
                           : 0;
            case BlendMode::CombineOld: return index < count ? CombineOldEdgePixel(source[index], m) : 0;
            case BlendMode::Alpha: return 0;
            // Normal and NormalBlack draw an edge as a full pixel, whatever its weight.
            default: return full[index];
        }
    };
    const std::int64_t pixels = std::int64_t(width) * height;
    // The cursor counts pixels in row order, but with width 0 each step is a row, so the walk ends
    // after height steps. Using the pixel count there would end it at once.
    const std::int64_t last = width == 0 ? height : pixels;
    const std::vector<std::uint8_t>& data = anim.PixelData;
    std::size_t pos = std::size_t(f.DataOffset - anim.PixelBase);
    std::int64_t cursor = 0;
    while (pos < data.size() && cursor < last) {
        const std::uint8_t control = data[pos++];
        if (control < 0x80) {
            cursor += control;
            continue;
        }
        if (pos >= data.size()) break;
        const std::uint8_t header = data[pos++];
        const std::uint32_t lead = header >> 4, trail = header & 0x0F;
        // Lead, full pixels and trail are walked as one sequence: 0x82 with header 0xA3 gives 1 +
        // 2 + 1 = 4 indices.
        const std::int64_t length = (lead != 0) + (control - 0x80) + (trail != 0);
        for (std::int64_t k = 0; k < length; ++k, ++cursor) {
            if (pos >= data.size()) return b;
            const std::uint8_t index = data[pos++];
            // Weight 0 stands for a full pixel, which is unambiguous because an edge exists only
            // when its weight is not 0. A run of a single trailing edge, 0x80 0x01, has k = 0 as
            // both first and last position; its lead is 0, so the trail's weight is taken.
            const std::uint32_t weight = k == 0 && lead ? lead : k == length - 1 && trail ? trail : 0;
            // Past the last pixel the index is still read but nothing is stored. With width 0 the
            // pixel count is 0, so nothing is stored at all.
            if (cursor < pixels) b.Pixels[std::size_t(cursor)] = weight ? edge(index, weight) : full[index];
        }
    }
    return b;
}

TEST(DecodeFrame, DrawsEveryModeAsAPixelByPixelWalkOnLongRuns) {
    std::mt19937 rng(77);
    for (int round = 0; round < 300; ++round) {
        std::vector<PaletteColour> palette(1 + rng() % 256);
        for (PaletteColour& c : palette)
            c = {std::uint8_t(rng()), std::uint8_t(rng()), std::uint8_t(rng()), std::uint8_t(rng() % 3 ? 0 : rng())};
        const auto width = std::int16_t(rng() % 5 == 0 ? 0 : 1 + rng() % 70);
        const auto height = std::int16_t(1 + rng() % 40);
        // Skips and runs of every length and weight; the stream may stop anywhere, or
        // run on past the bitmap.
        std::vector<std::uint8_t> stream;
        // The stream must cover at least one pixel more than the frame holds, and in a quarter of
        // the rounds twice the frame, so runs and skips cross its end. With width 0 the target is
        // 1.
        const std::size_t target = std::size_t(width) * std::size_t(height) * (rng() % 4 == 0 ? 2 : 1) + 1;
        std::size_t drawn = 0;
        while (drawn < target) {
            if (rng() % 3 == 0) {
                const std::uint8_t skip = std::uint8_t(rng() % 128);
                stream.push_back(skip);
                drawn += skip;
                continue;
            }
            // Mostly up to 23 full pixels, sometimes up to 127, the largest count that fits since
            // 0x80 + 127 = 0xFF.
            const std::uint8_t full = std::uint8_t(rng() % (rng() % 4 ? 24 : 128));
            const std::uint8_t header = std::uint8_t(rng() % 2 ? rng() : 0);
            stream.push_back(std::uint8_t(0x80 + full));
            stream.push_back(header);
            const std::size_t length = (header >> 4 != 0) + full + ((header & 0x0F) != 0);
            for (std::size_t k = 0; k < length; ++k) stream.push_back(std::uint8_t(rng()));
            drawn += length;
        }
        // The + 1 lets the whole stream survive the cut as well, and cut lengths from 0 upward can
        // end it at any byte.
        if (rng() % 4 == 0) stream.resize(rng() % (stream.size() + 1));
        const LoadedAnimation anim = MakeAnimation(palette, {SizedFrame(width, height, stream)});
        for (const BlendMode mode : kAllModes) {
            // Levels run from -20 to 279, so some replace every entry and some replace none. The
            // scroll-bar colour below is random but forced opaque.
            RenderSettings settings = Settings(mode, std::int32_t(rng() % 300) - 20);
            settings.ScrollBarColor = Rgba32(rng()) | 0xFF000000u;
            const Bitmap32 expected = DecodePixelByPixel(anim, settings);
            const Bitmap32 decoded = Decode(anim, settings);
            ASSERT_EQ(decoded.Width, expected.Width);
            ASSERT_EQ(decoded.Height, expected.Height);
            ASSERT_EQ(decoded.Pixels, expected.Pixels) << "round " << round << ", mode " << mode;
        }
    }
}

}  // namespace
}  // namespace velmora
