// Builds BIN animation files from palette-index grids with optional edge weights: the
// writer behind every BIN file Velmora makes (built actions, the demo library, tests).
// The file layout is described in animdata.h.
//
// Run data of one frame
// ---------------------
// A frame's pixels are written row by row from the top, as a sequence of operations,
// each starting with one control byte c:
//
//   c = 0x00          nothing; the cursor stays
//   c = 0x01..0x7F    skip c pixels (they stay transparent)
//   c = 0x80..0xFF    a run: one header byte h, then the index bytes
//                     n = c - 0x80 full pixels (0..127)
//                     h >> 4   weight of a leading edge pixel, 0 = none
//                     h & 0x0F weight of a trailing edge pixel, 0 = none
//                     index bytes in order: leading edge, n full pixels, trailing edge
//
// The cursor wraps from the last column to column 0 of the next row, and a reader
// stops as soon as it has left the last row (tested after each whole operation) - so a
// stream must cover every pixel up to the end, trailing empty ones included, or a
// reader runs past the frame's data. A frame of height 0 has no data at all.
//
// The encoder writes the smallest stream this grammar allows: a run costs two bytes
// plus its pixels, so only the number of operations varies. Skips run over row ends
// (they only move the cursor), in steps of at most 127; runs never cross a row end, so
// each run's pixels stay in one row as an artist drew them. Within a row, every run
// takes as many pixels as it can (a leading edge pixel, up to 127 full ones, a trailing
// edge pixel): covering more of a row never leaves more operations for the rest, so
// this greedy choice is the fewest. No operation is of zero length, none is 0x00.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/base/types.h"

namespace velmora {

// One cell of a frame grid.
struct BinCell {
    std::int32_t Index = -1;    // palette index 0..255, or -1 for an empty (skipped) pixel
    std::uint8_t Weight = 0;    // 0: full pixel; 1..15: an edge (partial) pixel of that weight
};

struct BinFrameContents {
    std::uint16_t FrameId = 0;
    std::int16_t InitX = 0;
    std::int16_t InitY = 0;
    // The grid is Width x Height cells, row by row; EndX/EndY default to Init + size.
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::vector<BinCell> Cells;
    std::optional<std::int16_t> EndX;
    std::optional<std::int16_t> EndY;
    // When set, these bytes are the frame's run data as they stand, instead of the
    // encoded grid (for streams a well-behaved encoder would never write).
    std::optional<std::vector<std::uint8_t>> RawStream;
};

struct BinFileContents {
    std::int16_t MainInitX = 0;
    std::int16_t MainInitY = 0;
    std::int16_t MainEndX = 0;
    std::int16_t MainEndY = 0;
    std::vector<PaletteColour> Palette;
    std::vector<BinFrameContents> Frames;
};

// Encodes a grid into run data: skips for empty cells, runs of full pixels framed by
// at most one leading and one trailing edge pixel. Runs never cross a row end.
std::vector<std::uint8_t> EncodeFrameRuns(const BinFrameContents& frame);

// The same run data given one row at a time, for a grid too large to hold as cells.
class FrameRunEncoder {
public:
    explicit FrameRunEncoder(std::int32_t width);
    // `row` holds the grid's width of cells; throws Error for a cell past index 255 or weight 15.
    void AddRow(std::span<const BinCell> row);
    // The run data of the rows given (the encoder then starts over).
    std::vector<std::uint8_t> Finish();

private:
    std::size_t width_;
    std::int64_t rows_ = 0;
    std::int64_t pendingSkip_ = 0;
    std::vector<std::uint8_t> out_;
};

// A complete, valid BIN file: header, palette, frame table, pixel stream.
std::vector<std::uint8_t> BuildBinFile(const BinFileContents& layout);

}  // namespace velmora
