// The palette index of each pixel of a frame, what the pointer is over on either picture,
// and the pixels a marked entry shows: on frames written by our BIN writer from known
// grids and read back.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support/errorcode.h"
#include "core/base/types.h"
#include "core/format/animdata.h"
#include "core/format/binwriter.h"
#include "core/render/frameindices.h"

namespace velmora {
namespace {

constexpr std::int32_t T = -1;  // an empty cell: transparent

// A 5 x 3 frame at (-3, -5) on a canvas from (-10, -20) to (9, 4): a run with a leading
// edge pixel, a full run that ends its row, skips across a row end, a run with a trailing
// edge pixel, and index 7, which the palette of 5 entries does not hold.
const std::vector<std::int32_t> kGrid = {
    T, 1, 2, 2, 3,  //
    T, T, T, 4, 4,  //
    7, 0, T, T, T,
};
const std::vector<std::uint8_t> kWeights = {
    0, 9, 0, 0, 0,  //
    0, 0, 0, 0, 0,  //
    0, 3, 0, 0, 0,
};

LoadedAnimation GridAnimation() {
    BinFileContents layout;
    layout.MainInitX = -10;
    layout.MainInitY = -20;
    layout.MainEndX = 9;
    layout.MainEndY = 4;
    layout.Palette = {{0, 0, 0, 0}, {0xA0, 0xB0, 0xC0, 0}, {255, 0, 255, 0}, {1, 2, 3, 40}, {16, 32, 48, 0}};
    BinFrameContents frame;
    frame.InitX = -3;
    frame.InitY = -5;
    frame.Width = 5;
    frame.Height = 3;
    for (std::size_t i = 0; i < kGrid.size(); ++i) frame.Cells.push_back(BinCell{kGrid[i], kWeights[i]});
    layout.Frames.push_back(frame);
    LoadedAnimation anim;
    EXPECT_EQ(ParseBinFile(BuildBinFile(layout), anim).Status, LoadStatus::Loaded);
    return anim;
}

TEST(FrameIndices, EveryPixelHasTheIndexItsRunGaveIt) {
    const LoadedAnimation anim = GridAnimation();
    const FrameIndices indices = MapFrameIndices(anim, 0);
    ASSERT_EQ(indices.Width, 5);
    ASSERT_EQ(indices.Height, 3);
    EXPECT_EQ(std::vector<std::int32_t>(indices.Indices.begin(), indices.Indices.end()), kGrid);

    const struct {
        std::int32_t X, Y;
        std::optional<std::uint8_t> Index;
    } points[] = {
        {1, 0, 1},  // a leading edge pixel
        {4, 0, 3},  {3, 1, 4}, {0, 2, 7}, {1, 2, 0},  // a trailing edge pixel of entry 0
        {0, 0, std::nullopt},  {2, 1, std::nullopt}, {4, 2, std::nullopt},  // skipped
        {-1, 0, std::nullopt}, {5, 0, std::nullopt}, {0, 3, std::nullopt}, {0, -1, std::nullopt},  // outside
    };
    for (const auto& p : points) EXPECT_EQ(indices.At(p.X, p.Y), p.Index) << p.X << ", " << p.Y;
    EXPECT_EQ(indices.CountOf(2), 2);
    EXPECT_EQ(indices.CountOf(0), 1);
    EXPECT_EQ(indices.CountOf(5), 0);
}

TEST(FrameIndices, AFrameThatCannotBeMappedLeavesTheOldMap) {
    const LoadedAnimation anim = GridAnimation();
    FrameIndices indices = MapFrameIndices(anim, 0);
    const FrameIndices before = indices;
    EXPECT_EQ(ThrownCode([&] { MapFrameIndices(anim, 1, indices); }), ErrorCode::BadValue);
    EXPECT_EQ(ThrownCode([&] { MapFrameIndices(anim, 0, indices, BitmapLimits{4, 100}); }), ErrorCode::TooLarge);
    EXPECT_EQ(indices.Indices, before.Indices);
    EXPECT_EQ(indices.Width, 5);
}

TEST(PixelProbe, SaysWhereThePointerIsOnEitherPictureAndWhatLiesThere) {
    const LoadedAnimation anim = GridAnimation();
    const FrameIndices indices = MapFrameIndices(anim, 0);
    EXPECT_EQ(OriginOnCanvas(anim).X, 10);
    EXPECT_EQ(OriginOnCanvas(anim).Y, 20);
    // The frame's top-left pixel lies at (7, 15) on the canvas, 3 left of and 5 above the origin.
    const struct {
        bool Canvas;
        std::int32_t X, Y;
        const char* Text;
    } cases[] = {
        {false, 1, 0, "x 1, y 0: index 1, #A0B0C0"},
        {false, 2, 0, "x 2, y 0: index 2, #FF00FF"},
        {false, 0, 2, "x 0, y 2: index 7, not in the palette"},
        {false, 0, 0, "x 0, y 0: transparent"},
        {false, 9, 9, "x 9, y 9: transparent"},
        {true, 10, 20, "x 0, y 0: transparent"},
        {true, 8, 15, "x -2, y -5: index 1, #A0B0C0"},
        {true, 7, 17, "x -3, y -3: index 7, not in the palette"},
        {true, 10, 16, "x 0, y -4: index 4, #102030"},
        {true, 0, 0, "x -10, y -20: transparent"},
    };
    for (const auto& c : cases) {
        const PixelProbe probe = c.Canvas ? ProbeCanvas(anim, 0, indices, c.X, c.Y) : ProbeFrame(indices, c.X, c.Y);
        EXPECT_EQ(PixelProbeText(anim, probe), c.Text) << (c.Canvas ? "canvas " : "frame ") << c.X << ", " << c.Y;
    }
}

TEST(MarkedEntry, ShowsItsPixelsInTheMarkColourAndFadesTheRest) {
    const LoadedAnimation anim = GridAnimation();
    const FrameIndices indices = MapFrameIndices(anim, 0);
    EXPECT_EQ(MarkedEntryText(anim, 2, indices), "index 2, #FF00FF: 2 pixels of this frame");
    EXPECT_EQ(MarkedEntryText(anim, 3, indices), "index 3, #010203: 1 pixel of this frame");
    EXPECT_EQ(MarkedEntryText(anim, 5, indices), "index 5, not in the palette: no pixel of this frame");
    // Magenta is marked in green, so that the mark shows on it; the others in magenta.
    EXPECT_EQ(MarkColourFor(anim.BinPalette[2]), 0xFF00FF00u);
    EXPECT_EQ(MarkColourFor(anim.BinPalette[1]), 0xFFFF00FFu);

    Bitmap32 frame{5, 3, std::vector<Rgba32>(15, 0xC8102030u)};
    frame.Pixels[0] = 0;
    EXPECT_EQ(MarkEntryPixels(indices, 4, 0xFFFF00FFu, frame), 2);
    for (std::int32_t i = 0; i < 15; ++i) {
        const Rgba32 expected = kGrid[std::size_t(i)] == 4 ? 0xFFFF00FFu : i == 0 ? 0u : 0x32102030u;
        EXPECT_EQ(frame.Pixels[std::size_t(i)], expected) << "pixel " << i;
    }

    Bitmap32 other{4, 3, std::vector<Rgba32>(12, 0xFF102030u)};
    EXPECT_EQ(MarkEntryPixels(indices, 4, 0xFFFF00FFu, other), 0);
    EXPECT_EQ(other.Pixels, std::vector<Rgba32>(12, 0xFF102030u));
}

}  // namespace
}  // namespace velmora
