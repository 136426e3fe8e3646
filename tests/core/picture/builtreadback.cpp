/*
 * Takes built BIN files apart again so that tests can compare them as cells, pictures and colours,
 * and generates actions to build from. ParseBuilt turns bytes into a LoadedAnimation; ReadRunsBack
 * decodes one frame of it, and WithoutEdges and ColoursUsed work on the resulting cells.
 * WithoutEdges and GeneratedAction go the other way, filling a BinFileContents for BuildBinFile.
 * Problems are reported as gtest failures on the spot, so these functions belong inside a running
 * test.
 */
#include "builtreadback.h"

#include <gtest/gtest.h>

#include <set>

#include "core/render/frameview.h"

namespace velmora::testing {

LoadedAnimation ParseBuilt(const std::vector<std::uint8_t>& bytes) {
    LoadedAnimation anim;
    const LoadResult result = ParseBinFile(bytes, anim);
    // ASSERT needs a function returning void, so a failed load is only recorded here and the
    // caller still gets the animation as it stands.
    EXPECT_EQ(result.Status, LoadStatus::Loaded) << result.Text();
    return anim;
}

// A byte c below 0x80 skips c cells. Any other starts a run: the next byte h holds the weight of
// an edge pixel before the run in its high half and of one after it in its low half, 0 meaning
// none, with c - 0x80 full pixels between. So 0x82 0x30 and three indices give one pixel of weight
// 3 and two full ones. Skipped cells keep BinCell's default value.
std::vector<BinCell> ReadRunsBack(const LoadedAnimation& anim, std::int32_t index) {
    const FrameRecord& f = anim.DrawFrames.at(std::size_t(index));
    const std::int64_t width = std::abs(std::int32_t(f.EndCoordsX) - f.InitCoordsX);
    const std::int64_t height = std::abs(std::int32_t(f.EndCoordsY) - f.InitCoordsY);
    std::vector<BinCell> cells(std::size_t(width * height));
    // DataOffset counts from the same origin as PixelBase, so the difference is an index into
    // PixelData. A stream that ends too early makes at() throw.
    std::size_t at = std::size_t(f.DataOffset - anim.PixelBase), start = at, cursor = 0;
    auto next = [&]() -> std::uint8_t { return anim.PixelData.at(at++); };
    // A frame without cells reads nothing, which also keeps the division by width below from
    // dividing by zero.
    while (height > 0 && std::int64_t(cursor) < width * height) {
        const std::uint8_t c = next();
        EXPECT_NE(c, 0) << "a zero-length operation in frame " << index;
        if (c < 0x80) {
            cursor += c;
            continue;
        }
        const std::uint8_t h = next();
        // With width 290 and cursor 300 this gives (300 / 290 + 1) * 290 = 580, the end of the
        // second row. Skips may cross a row end, runs may not.
        const std::size_t rowEnd = (cursor / std::size_t(width) + 1) * std::size_t(width);
        const std::size_t pixels = std::size_t(c - 0x80) + ((h >> 4) ? 1 : 0) + ((h & 15) ? 1 : 0);
        EXPECT_GT(pixels, 0u) << "a run without pixels in frame " << index;
        EXPECT_LE(cursor + pixels, rowEnd) << "a run across a row end in frame " << index;
        if (h >> 4) cells.at(cursor++) = {next(), std::uint8_t(h >> 4)};
        for (int i = 0; i < c - 0x80; ++i) cells.at(cursor++) = {next(), 0};
        if (h & 15) cells.at(cursor++) = {next(), std::uint8_t(h & 15)};
    }
    // The encoder's own stream for these cells is the smallest; the file's must match it.
    BinFrameContents frame;
    frame.Width = std::int32_t(width);
    frame.Height = std::int32_t(height);
    frame.Cells = cells;
    EXPECT_EQ(at - start, EncodeFrameRuns(frame).size()) << "frame " << index << " is not the smallest stream";
    return cells;
}

std::vector<std::uint8_t> WithoutEdges(const std::vector<std::uint8_t>& bytes) {
    const LoadedAnimation anim = ParseBuilt(bytes);
    BinFileContents contents;
    contents.MainInitX = anim.MainInitX;
    contents.MainInitY = anim.MainInitY;
    contents.MainEndX = anim.MainEndX;
    contents.MainEndY = anim.MainEndY;
    contents.Palette = anim.BinPalette;
    for (PaletteColour& c : contents.Palette) c.Transparency = 0;
    for (std::int32_t i = 0; i < anim.FrameCount; ++i) {
        const FrameRecord& f = anim.DrawFrames[std::size_t(i)];
        BinFrameContents frame;
        frame.FrameId = f.FrameId;
        frame.InitX = f.InitCoordsX;
        frame.InitY = f.InitCoordsY;
        frame.EndX = f.EndCoordsX;
        frame.EndY = f.EndCoordsY;
        frame.Width = std::abs(f.Width);
        frame.Height = std::abs(f.Height);
        frame.Cells = ReadRunsBack(anim, i);
        for (BinCell& cell : frame.Cells) cell.Weight = 0;
        contents.Frames.push_back(std::move(frame));
    }
    return BuildBinFile(contents);
}

std::vector<ActionPicture> CanvasPictures(const LoadedAnimation& anim) {
    std::vector<ActionPicture> pictures;
    const RenderSettings asTheyAre{BlendMode::Normal, 255, kDefaultScrollBarColor};
    for (std::int32_t i = 0; i < anim.FrameCount; ++i) {
        const FrameView view = RenderFrameView(anim, i, asTheyAre);
        EXPECT_TRUE(view.CanvasFits) << "frame " << i;
        pictures.push_back({"frame " + std::to_string(i), view.Canvas, -anim.MainInitX, -anim.MainInitY});
    }
    return pictures;
}

void ExpectSameCanvases(const LoadedAnimation& expected, const LoadedAnimation& actual) {
    ASSERT_EQ(expected.FrameCount, actual.FrameCount);
    for (const BlendModeName& mode : kBlendModeNames) {
        // 235 rather than the neutral 255 lets the normal colour take part in the comparison.
        const RenderSettings settings{mode.Mode, 235, kDefaultScrollBarColor};
        for (std::int32_t i = 0; i < expected.FrameCount; ++i) {
            const FrameView want = RenderFrameView(expected, i, settings);
            const FrameView got = RenderFrameView(actual, i, settings);
            // Sizes are compared first because equal pixel lists could still have different
            // shapes.
            ASSERT_EQ(want.Canvas.Width, got.Canvas.Width) << mode.CommandName << " frame " << i;
            ASSERT_EQ(want.Canvas.Height, got.Canvas.Height) << mode.CommandName << " frame " << i;
            ASSERT_TRUE(want.Canvas.Pixels == got.Canvas.Pixels) << mode.CommandName << " frame " << i;
        }
    }
}

// A generated action without edge pixels: frames of varying size inside the box, a
// palette with repeated and unused colours, holes and long rows (runs past 127).
std::vector<std::uint8_t> GeneratedAction(std::uint32_t seed, std::int32_t frames) {
    std::uint32_t state = seed;
    auto next = [&state](std::uint32_t bound) {
        // Unsigned arithmetic wraps at 32 bits, so a seed gives the same file on each run. The low
        // eight bits are dropped below because they repeat with short periods.
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % bound;
    };
    BinFileContents contents;
    contents.MainInitX = std::int16_t(-150 - std::int32_t(next(20)));
    contents.MainInitY = std::int16_t(-60);
    contents.MainEndX = std::int16_t(contents.MainInitX + 299);
    contents.MainEndY = 9;
    for (int i = 0; i < 40; ++i)
        contents.Palette.push_back({std::uint8_t(next(256)), std::uint8_t(next(256)), std::uint8_t(next(256)), 0});
    contents.Palette[7] = contents.Palette[3];  // the same colour under two indices
    for (std::int32_t f = 0; f < frames; ++f) {
        BinFrameContents frame;
        frame.FrameId = std::uint16_t(f);
        frame.Width = f == 0 ? 290 : std::int32_t(1 + next(60));
        frame.Height = std::int32_t(1 + next(50));
        // The box is 300 columns wide, its last one included. The offset runs from 0 to 300 -
        // Width, so the frame stays inside; the 290-wide first frame can start at 0 to 10.
        frame.InitX = std::int16_t(contents.MainInitX + std::int32_t(next(std::uint32_t(300 - frame.Width + 1))));
        frame.InitY = std::int16_t(contents.MainInitY + std::int32_t(next(std::uint32_t(70 - frame.Height + 1))));
        frame.Cells.resize(std::size_t(frame.Width) * std::size_t(frame.Height));
        // About one cell in five is a hole, and colours come from the first 30 of 40 entries,
        // which leaves ten unused.
        for (BinCell& cell : frame.Cells) cell.Index = next(5) == 0 ? -1 : std::int32_t(next(30));
        // A run holds at most 127 full pixels, so this row needs at least three, such as 127 + 127
        // + 36.
        if (f == 0)
            for (std::int32_t x = 0; x < frame.Width; ++x) frame.Cells[std::size_t(x)].Index = 5;  // a 290-pixel row
        contents.Frames.push_back(std::move(frame));
    }
    return BuildBinFile(contents);
}

// Collects colours, not indices, so the two equal entries of GeneratedAction, 3 and 7, count once.
// Holes have a negative index and are passed over.
std::size_t ColoursUsed(const LoadedAnimation& anim) {
    std::set<std::uint32_t> used;
    for (std::int32_t i = 0; i < anim.FrameCount; ++i)
        for (const BinCell& cell : ReadRunsBack(anim, i))
            if (cell.Index >= 0) {
                const PaletteColour& c = anim.BinPalette.at(std::size_t(cell.Index));
                used.insert((std::uint32_t(c.Red) << 16) | (std::uint32_t(c.Green) << 8) | c.Blue);
            }
    return used.size();
}

}  // namespace velmora::testing
