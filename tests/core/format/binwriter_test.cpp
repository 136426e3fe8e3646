/*
 * Checks the frame writer from both sides: the exact bytes it emits for small grids, and what
 * those bytes give when they are read again. ReplayRuns is a separate small reader that turns a
 * stream back into cells, so that larger and random grids can be compared with their input without
 * listing bytes. The whole-file tests go through ParseBinFile, and for the pixels on through
 * DecodeFrame. Random grids come from fixed seeds, so a failing case can be repeated.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "support/errorcode.h"
#include "core/format/animdata.h"
#include "core/format/binwriter.h"
#include "core/render/decoder.h"
#include "support/binlayout.h"

namespace velmora {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testsupport::Grid;
using testsupport::kEmpty;
using testsupport::Px;

// Replays run data over a Width x Height grid the way a reader walks it, to see what
// the stream draws and whether it is well formed.
struct Replay {
    std::vector<BinCell> Cells;
    std::size_t BytesRead = 0;
    bool RanOut = false;         // the stream ended before the cursor left the last row
    bool RunCrossedRow = false;  // a run's pixels lie in more than one row
    int Runs = 0;
};

// A byte below 0x80 skips that many pixels. Any other byte starts a run: its low seven bits count
// the full pixels, and a second byte holds the leading edge's weight in its high nibble and the
// trailing edge's in its low nibble, 0 meaning no such edge. The index bytes follow for lead, full
// pixels and trail. So 82 A0 02 01 03 draws index 2 with weight 10, then 1 and 3 full. Reading
// stops once the cursor reaches the end, so surplus bytes show as a BytesRead below the stream's
// size.
Replay ReplayRuns(const Bytes& s, std::int32_t width, std::int32_t height) {
    Replay r;
    r.Cells.assign(std::size_t(width) * std::size_t(height), kEmpty);
    // With zero width every step moves the cursor a row down.
    const std::int64_t end = width == 0 ? height : std::int64_t(width) * height;
    // The 1 for zero width also keeps the row divisions below from dividing by zero.
    const std::int64_t rowLength = width == 0 ? 1 : width;
    std::int64_t cursor = 0;
    std::size_t pos = 0;
    auto take = [&](std::uint8_t& byte) {
        if (pos >= s.size()) return r.RanOut = true, false;
        byte = s[pos++];
        return true;
    };
    while (cursor < end) {
        std::uint8_t c = 0, h = 0;
        if (!take(c)) break;
        if (c < 0x80) {
            // A skip may pass row ends freely. A skip of 0 leaves the cursor where it is but uses
            // up a byte, so the loop still ends.
            cursor += c;
            continue;
        }
        if (!take(h)) break;
        ++r.Runs;
        // Taken before the first pixel is placed, so every pixel is compared with the row its run
        // began in.
        const std::int64_t row = cursor / rowLength;
        auto place = [&](std::uint8_t weight) {
            std::uint8_t index = 0;
            if (!take(index)) return false;
            if (cursor / rowLength != row) r.RunCrossedRow = true;
            // An overlong run is still read and counted to its end; only its pixels behind the
            // grid are dropped.
            if (cursor < std::int64_t(r.Cells.size())) r.Cells[std::size_t(cursor)] = {index, weight};
            ++cursor;
            return true;
        };
        if ((h >> 4) && !place(std::uint8_t(h >> 4))) break;
        bool ok = true;
        for (int i = 0; ok && i < c - 0x80; ++i) ok = place(0);
        if (!ok || ((h & 0x0F) && !place(std::uint8_t(h & 0x0F)))) break;
    }
    r.BytesRead = pos;
    return r;
}

// A wanted cell with a negative index counts as empty whatever its weight, and must come back as
// exactly -1 and 0. The size check returns from this helper only, not from the calling test.
void ExpectSameCells(const std::vector<BinCell>& got, const std::vector<BinCell>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        const bool empty = want[i].Index < 0;
        EXPECT_EQ(got[i].Index, empty ? -1 : want[i].Index) << "cell " << i;
        EXPECT_EQ(got[i].Weight, empty ? 0 : want[i].Weight) << "cell " << i;
    }
}

// Four cells in ten stay empty, three are full (weight 0) and three are edges of weight 1 to 15.
// The raw generator output is reduced with % because the standard fixes the sequence of mt19937
// but not that of its distributions, so a seed gives the same grid on every library.
std::vector<BinCell> RandomCells(std::size_t count, std::uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<BinCell> cells(count);
    for (BinCell& c : cells) {
        const auto kind = rng() % 10;
        if (kind < 4) continue;  // empty
        c.Index = std::int32_t(rng() % 256);
        c.Weight = kind < 7 ? 0 : std::uint8_t(1 + rng() % 15);
    }
    return cells;
}

// Long lines of one kind, to cross the 127-pixel limits of skips and runs.
std::vector<BinCell> Line(std::size_t n, BinCell cell) { return std::vector<BinCell>(n, cell); }

std::vector<BinCell> Concat(std::initializer_list<std::vector<BinCell>> parts) {
    std::vector<BinCell> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

TEST(EncodeFrameRuns, WritesSkipsAndRunsWithEdgeWeights) {
    // Skip 1; run of 2 full with a leading edge of weight 10; the next row's first pixel is
    // an edge of weight 3 on its own; then 3 trailing empties to leave the last row.
    const BinFrameContents f = Grid(4, 2, {kEmpty, Px(2, 10), Px(1), Px(3), Px(4, 3), kEmpty, kEmpty, kEmpty});
    EXPECT_EQ(EncodeFrameRuns(f), (Bytes{0x01, 0x82, 0xA0, 0x02, 0x01, 0x03, 0x80, 0x30, 0x04, 0x03}));
}

// The 300 empties become skips of 127, 127 and 46, and the 300 full pixels become runs of the same
// lengths. Each run costs two bytes besides its indices, hence 3 + 3 * 2 + 300 = 309 bytes, with
// run starts at 3, 132 and 261.
TEST(EncodeFrameRuns, SplitsLongSkipsAndRunsAt127) {
    const BinFrameContents f = Grid(300, 2, Concat({Line(300, kEmpty), Line(300, Px(9))}));
    const Bytes s = EncodeFrameRuns(f);
    ASSERT_EQ(s.size(), 3u + 3 * 2 + 300);
    EXPECT_EQ(s[0], 127);
    EXPECT_EQ(s[1], 127);
    EXPECT_EQ(s[2], 46);
    EXPECT_EQ(s[3], 0xFF);
    EXPECT_EQ(s[4], 0x00);
    EXPECT_EQ(s[3 + 2 + 127], 0xFF);
    EXPECT_EQ(s[3 + 2 * (2 + 127)], 0x80 + 46);
}

TEST(EncodeFrameRuns, FramesWithoutPixelsStillLeaveTheLastRow) {
    EXPECT_TRUE(EncodeFrameRuns(Grid(5, 0, {})).empty());      // a reader reads nothing
    EXPECT_EQ(EncodeFrameRuns(Grid(0, 3, {})), Bytes{0x03});  // each step is a row
    EXPECT_EQ(EncodeFrameRuns(Grid(0, 300, {})), (Bytes{127, 127, 46}));
    EXPECT_EQ(EncodeFrameRuns(Grid(3, 2, Line(6, kEmpty))), Bytes{0x06});
}

struct GridCase {
    const char* Name;
    BinFrameContents Frame;
    int Runs;  // -1: any number
};

// The run counts pin how edges are grouped. Four edges in a row make two runs of lead and trail
// with no full pixels between them. In full, edge, full the edge closes the first run as its
// trail, so the last pixel needs a second one. The limit of 127 applies to full pixels alone: 127
// and a trailing edge fit in one run, while 128 full pixels take two.
TEST(EncodeFrameRuns, ReplaysToTheSameGridOneRowPerRun) {
    const std::vector<GridCase> cases = {
        {"edges side by side pair up as lead and trail", Grid(4, 1, {Px(1, 1), Px(2, 2), Px(3, 3), Px(4, 4)}), 2},
        {"an edge between full pixels ends a run", Grid(3, 1, {Px(1), Px(2, 7), Px(3)}), 2},
        {"edges at a row end and the next row start", Grid(2, 2, {Px(1), Px(2, 5), Px(3, 6), Px(4)}), 2},
        {"full row after row", Grid(3, 3, Line(9, Px(200))), 3},
        {"run of 127 then a trailing edge", Grid(128, 1, Concat({Line(127, Px(5)), {Px(6, 9)}})), 1},
        {"run of 128 full", Grid(128, 1, Line(128, Px(5))), 2},
        {"index 0 and 255", Grid(2, 1, {Px(0), Px(255, 15)}), 1},
        {"random 37 x 23", Grid(37, 23, RandomCells(37 * 23, 1)), -1},
        {"random 1 x 50", Grid(1, 50, RandomCells(50, 2)), -1},
        {"random 400 x 3", Grid(400, 3, RandomCells(1200, 3)), -1},
    };
    for (const GridCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const Bytes s = EncodeFrameRuns(c.Frame);
        const Replay r = ReplayRuns(s, c.Frame.Width, c.Frame.Height);
        EXPECT_FALSE(r.RanOut);
        EXPECT_FALSE(r.RunCrossedRow);
        EXPECT_EQ(r.BytesRead, s.size()) << "bytes behind the frame's end";
        if (c.Runs >= 0) {
            EXPECT_EQ(r.Runs, c.Runs);
        }
        ExpectSameCells(r.Cells, c.Frame.Cells);
    }
}

// Read as runs, these bytes are an empty run, a skip of 0 and a run cut off before its second
// byte, so they never fill the frame. They must still come back unchanged, which shows that a raw
// stream is neither checked nor completed.
TEST(EncodeFrameRuns, RawStreamStandsAsGiven) {
    BinFrameContents f = Grid(2, 2, {});  // the grid would be refused; the raw bytes win
    f.RawStream = Bytes{0x80, 0x00, 0x00, 0xFF};
    EXPECT_EQ(EncodeFrameRuns(f), (Bytes{0x80, 0x00, 0x00, 0xFF}));
}

// In order: three cells for four pixels, a negative width, an index that does not fit its byte,
// and a weight that does not fit its nibble.
TEST(EncodeFrameRuns, RefusesGridsItCannotWrite) {
    EXPECT_EQ(ThrownCode([&] { EncodeFrameRuns(Grid(2, 2, Line(3, Px(1)))); }), ErrorCode::BadValue);
    EXPECT_EQ(ThrownCode([&] { EncodeFrameRuns(Grid(-1, 2, {})); }), ErrorCode::BadValue);
    EXPECT_EQ(ThrownCode([&] { EncodeFrameRuns(Grid(1, 1, {Px(256)})); }), ErrorCode::BadValue);
    EXPECT_EQ(ThrownCode([&] { EncodeFrameRuns(Grid(1, 1, {Px(1, 16)})); }), ErrorCode::BadValue);
}

// EndX is left unset and comes out as InitX + width, 5 + 2 = 7, while the explicit EndY of -6 is
// kept. The two frames are equal, yet each has its own stream, so their offsets differ by the four
// bytes of one stream.
TEST(BuildBinFile, HonoursExplicitCornersAndStatesItsOwnLength) {
    BinFileContents layout;
    layout.Palette = {{1, 2, 3, 4}};
    BinFrameContents f = Grid(2, 1, {Px(0), Px(0)});
    f.InitX = 5;
    f.InitY = 6;
    f.EndY = -6;
    layout.Frames = {f, f};
    const Bytes file = BuildBinFile(layout);
    LoadedAnimation anim;
    ASSERT_EQ(ParseBinFile(file, anim).Status, LoadStatus::Loaded);
    // The pixel data has to reach exactly to the file's last byte.
    EXPECT_EQ(anim.PixelBase + std::int64_t(anim.PixelData.size()), std::int64_t(file.size()));
    EXPECT_EQ(anim.DrawFrames[1].EndCoordsX, 7);
    EXPECT_EQ(anim.DrawFrames[1].EndCoordsY, -6);
    EXPECT_EQ(anim.DrawFrames[1].DataOffset - anim.DrawFrames[0].DataOffset, 4);  // 82 00 00 00
}

// What the writer means is what the decoder draws: with NormalColor 255 no colour is
// replaced, so every drawn pixel is its palette entry, edge or full, and the rest stays clear.
TEST(BuildBinFile, DecodesBackToTheGrid) {
    BinFileContents layout;
    // Red equals the entry's number, so no two entries share a colour and a wrong index shows as a
    // wrong pixel.
    for (int i = 0; i < 256; ++i)
        layout.Palette.push_back({std::uint8_t(i), std::uint8_t(255 - i), std::uint8_t(i * 7), 0});
    // The second frame draws nothing, and the rows of the third are longer than the 127-pixel
    // limit.
    layout.Frames = {Grid(41, 17, RandomCells(41 * 17, 4)), Grid(3, 2, Line(6, kEmpty)), Grid(130, 2, RandomCells(260, 5))};
    LoadedAnimation anim;
    ASSERT_EQ(ParseBinFile(BuildBinFile(layout), anim).Status, LoadStatus::Loaded);

    RenderSettings settings;
    settings.Mode = BlendMode::NormalBlack;
    settings.NormalColor = 255;
    for (std::size_t i = 0; i < layout.Frames.size(); ++i) {
        const BinFrameContents& f = layout.Frames[i];
        Bitmap32 bmp;
        DecodeFrame(anim, std::int32_t(i), settings, bmp);
        ASSERT_EQ(bmp.Width, f.Width);
        ASSERT_EQ(bmp.Height, f.Height);
        for (std::size_t k = 0; k < f.Cells.size(); ++k) {
            const BinCell& c = f.Cells[k];
            const PaletteColour p = c.Index < 0 ? PaletteColour{} : layout.Palette[std::size_t(c.Index)];
            // The edge weight is left out on purpose: under these settings it must not change the
            // colour.
            const Rgba32 want = c.Index < 0 ? 0u : MakeColor32(p.Red, p.Green, p.Blue, 255);
            ASSERT_EQ(bmp.Pixels[k], want) << "frame " << i << " cell " << k;
        }
    }
}

}  // namespace
}  // namespace velmora
