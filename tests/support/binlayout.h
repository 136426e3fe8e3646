// BIN files for tests, told in a few calls and built with the core's writer. A BinLayout
// is still the writer's BinFileContents, so a test can change any field before it builds
// the bytes, and hand it to anything that takes the contents.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

#include "core/base/types.h"
#include "core/format/binwriter.h"

namespace velmora::testsupport {

// A pixel of palette entry `index`; a weight of 1..15 makes it an edge pixel.
constexpr BinCell Px(std::int32_t index, std::uint8_t weight = 0) { return {index, weight}; }
inline constexpr BinCell kEmpty{};

// A w x h grid at (x, y), cells row by row; frame id 0.
BinFrameContents Grid(std::int32_t w, std::int32_t h, std::vector<BinCell> cells, std::int16_t x = 0,
                           std::int16_t y = 0);

struct BinLayout : BinFileContents {
    BinLayout& Box(std::int16_t initX, std::int16_t initY, std::int16_t endX, std::int16_t endY);
    BinLayout& Colours(std::vector<PaletteColour> colours);
    // Entries 0 .. count - 1, each made by `colour`.
    BinLayout& Colours(std::int32_t count, const std::function<PaletteColour(std::int32_t)>& colour);

    // Each frame takes the next id (its index) until Id says otherwise.
    BinLayout& Frame(std::int16_t x, std::int16_t y, std::int32_t w, std::int32_t h, std::vector<BinCell> cells);
    // The cell at (col, row) is cell(col, row).
    BinLayout& Pattern(std::int16_t x, std::int16_t y, std::int32_t w, std::int32_t h,
                       const std::function<BinCell(std::int32_t col, std::int32_t row)>& cell);
    // Every pixel palette entry `index`.
    BinLayout& Solid(std::int16_t x, std::int16_t y, std::int32_t w, std::int32_t h, std::int32_t index);
    // Only corners, no run data: the frame's size is all the header says.
    BinLayout& Corners(std::int16_t initX, std::int16_t initY, std::int16_t endX, std::int16_t endY);
    // For the frame added last.
    BinLayout& Id(std::uint16_t id);
    BinLayout& End(std::int16_t endX, std::int16_t endY);

    std::vector<std::uint8_t> Bytes() const;
    // Makes the folders on the way.
    void Write(const std::filesystem::path& file) const;
    // A sparse file of `length` bytes whose header counts them all: the layout, then zeros.
    void WriteLong(const std::filesystem::path& file, std::int64_t length) const;
};

}  // namespace velmora::testsupport
