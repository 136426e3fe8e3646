// Builds BIN animation files from readable frame descriptions: palette-index grids
// with optional edge weights. Used by the tests, the demo library and fuzz seeds.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/base/types.h"

namespace velmora {

// One cell of a frame grid.
struct BinCell {
    std::int32_t Index = -1;    // palette index 0..255, or -1 for an empty (skipped) pixel
    std::uint8_t Weight = 0;    // 0: full pixel; 1..15: an edge (partial) pixel of that weight
};

struct BinFrameSpec {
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

struct BinFileSpec {
    std::int16_t MainInitX = 0;
    std::int16_t MainInitY = 0;
    std::int16_t MainEndX = 0;
    std::int16_t MainEndY = 0;
    std::vector<TBINColor> Palette;
    std::vector<BinFrameSpec> Frames;
};

// Encodes a grid into run data: skips for empty cells, runs of full pixels framed by
// at most one leading and one trailing edge pixel. Runs never cross a row end.
std::vector<std::uint8_t> EncodeFrameRuns(const BinFrameSpec& frame);

// A complete, valid BIN file: header, palette, frame table, pixel stream.
std::vector<std::uint8_t> BuildBinFile(const BinFileSpec& layout);

}  // namespace velmora
