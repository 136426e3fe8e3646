#include "builtreadback.h"

#include <gtest/gtest.h>

#include <set>

#include "core/render/frameview.h"

namespace velmora::testing {

LoadedAnimation ParseBuilt(const std::vector<std::uint8_t>& bytes) {
    LoadedAnimation anim;
    const LoadResult result = ParseBinFile(bytes, anim);
    EXPECT_EQ(result.Status, LoadStatus::Loaded) << result.LogLine;
    return anim;
}

std::vector<BinCell> ReadRunsBack(const LoadedAnimation& anim, std::int32_t index) {
    const TDrawFrame& f = anim.DrawFrames.at(std::size_t(index));
    const std::int64_t width = std::abs(std::int32_t(f.EndCoordsX) - f.InitCoordsX);
    const std::int64_t height = std::abs(std::int32_t(f.EndCoordsY) - f.InitCoordsY);
    std::vector<BinCell> cells(std::size_t(width * height));
    std::size_t at = std::size_t(f.DataOffset - anim.PixelBase), start = at, cursor = 0;
    auto next = [&]() -> std::uint8_t { return anim.PixelData.at(at++); };
    while (height > 0 && std::int64_t(cursor) < width * height) {
        const std::uint8_t c = next();
        EXPECT_NE(c, 0) << "a zero-length operation in frame " << index;
        if (c < 0x80) {
            cursor += c;
            continue;
        }
        const std::uint8_t h = next();
        const std::size_t rowEnd = (cursor / std::size_t(width) + 1) * std::size_t(width);
        const std::size_t pixels = std::size_t(c - 0x80) + ((h >> 4) ? 1 : 0) + ((h & 15) ? 1 : 0);
        EXPECT_GT(pixels, 0u) << "a run without pixels in frame " << index;
        EXPECT_LE(cursor + pixels, rowEnd) << "a run across a row end in frame " << index;
        if (h >> 4) cells.at(cursor++) = {next(), std::uint8_t(h >> 4)};
        for (int i = 0; i < c - 0x80; ++i) cells.at(cursor++) = {next(), 0};
        if (h & 15) cells.at(cursor++) = {next(), std::uint8_t(h & 15)};
    }
    // The encoder's own stream for these cells is the smallest; the file's must match it.
    BinFrameSpec spec;
    spec.Width = std::int32_t(width);
    spec.Height = std::int32_t(height);
    spec.Cells = cells;
    EXPECT_EQ(at - start, EncodeFrameRuns(spec).size()) << "frame " << index << " is not the smallest stream";
    return cells;
}

std::vector<std::uint8_t> WithoutEdges(const std::vector<std::uint8_t>& bytes) {
    const LoadedAnimation anim = ParseBuilt(bytes);
    BinFileSpec spec;
    spec.MainInitX = anim.MainInitX;
    spec.MainInitY = anim.MainInitY;
    spec.MainEndX = anim.MainEndX;
    spec.MainEndY = anim.MainEndY;
    spec.Palette = anim.BinPalette;
    for (TBINColor& c : spec.Palette) c.Transparency = 0;
    for (std::int32_t i = 0; i < anim.FrameCount; ++i) {
        const TDrawFrame& f = anim.DrawFrames[std::size_t(i)];
        BinFrameSpec frame;
        frame.FrameId = f.FrameId;
        frame.InitX = f.InitCoordsX;
        frame.InitY = f.InitCoordsY;
        frame.EndX = f.EndCoordsX;
        frame.EndY = f.EndCoordsY;
        frame.Width = std::abs(f.Width);
        frame.Height = std::abs(f.Height);
        frame.Cells = ReadRunsBack(anim, i);
        for (BinCell& cell : frame.Cells) cell.Weight = 0;
        spec.Frames.push_back(std::move(frame));
    }
    return BuildBinFile(spec);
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
        const RenderSettings settings{mode.Mode, 235, kDefaultScrollBarColor};
        for (std::int32_t i = 0; i < expected.FrameCount; ++i) {
            const FrameView want = RenderFrameView(expected, i, settings);
            const FrameView got = RenderFrameView(actual, i, settings);
            ASSERT_EQ(want.Canvas.Width, got.Canvas.Width) << mode.CommandName << " frame " << i;
            ASSERT_EQ(want.Canvas.Height, got.Canvas.Height) << mode.CommandName << " frame " << i;
            ASSERT_TRUE(want.Canvas.Pixels == got.Canvas.Pixels) << mode.CommandName << " frame " << i;
        }
    }
}

std::size_t ColoursUsed(const LoadedAnimation& anim) {
    std::set<std::uint32_t> used;
    for (std::int32_t i = 0; i < anim.FrameCount; ++i)
        for (const BinCell& cell : ReadRunsBack(anim, i))
            if (cell.Index >= 0) {
                const TBINColor& c = anim.BinPalette.at(std::size_t(cell.Index));
                used.insert((std::uint32_t(c.Red) << 16) | (std::uint32_t(c.Green) << 8) | c.Blue);
            }
    return used.size();
}

}  // namespace velmora::testing
