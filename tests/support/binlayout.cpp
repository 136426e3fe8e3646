/*
 * Builds up the contents of a BIN file through chained calls that change the layout in place and
 * return it. Pattern, Solid and Corners all add their frame through Frame, and Id and End then
 * change the frame added last, so at least one must exist. Bytes turns the layout into file bytes,
 * which Write and WriteLong put on disk.
 */
#include "support/binlayout.h"

#include <utility>

#include "core/base/lebytes.h"
#include "support/filebytes.h"

namespace velmora::testsupport {

BinFrameContents Grid(std::int32_t w, std::int32_t h, std::vector<BinCell> cells, std::int16_t x, std::int16_t y) {
    BinFrameContents frame;
    frame.InitX = x;
    frame.InitY = y;
    frame.Width = w;
    frame.Height = h;
    frame.Cells = std::move(cells);
    return frame;
}

BinLayout& BinLayout::Box(std::int16_t initX, std::int16_t initY, std::int16_t endX, std::int16_t endY) {
    MainInitX = initX;
    MainInitY = initY;
    MainEndX = endX;
    MainEndY = endY;
    return *this;
}

BinLayout& BinLayout::Colours(std::vector<PaletteColour> colours) {
    Palette = std::move(colours);
    return *this;
}

BinLayout& BinLayout::Colours(std::int32_t count, const std::function<PaletteColour(std::int32_t)>& colour) {
    Palette.clear();
    for (std::int32_t i = 0; i < count; ++i) Palette.push_back(colour(i));
    return *this;
}

BinLayout& BinLayout::Frame(std::int16_t x, std::int16_t y, std::int32_t w, std::int32_t h, std::vector<BinCell> cells) {
    Frames.push_back(Grid(w, h, std::move(cells), x, y));
    // The size is read after the push, so the third frame gets id 2; the cast wraps an index above
    // 65535.
    return Id(std::uint16_t(Frames.size() - 1));
}

BinLayout& BinLayout::Pattern(std::int16_t x, std::int16_t y, std::int32_t w, std::int32_t h,
                              const std::function<BinCell(std::int32_t col, std::int32_t row)>& cell) {
    std::vector<BinCell> cells;
    for (std::int32_t row = 0; row < h; ++row)
        for (std::int32_t col = 0; col < w; ++col) cells.push_back(cell(col, row));
    return Frame(x, y, w, h, std::move(cells));
}

BinLayout& BinLayout::Solid(std::int16_t x, std::int16_t y, std::int32_t w, std::int32_t h, std::int32_t index) {
    return Frame(x, y, w, h, std::vector<BinCell>(std::size_t(w) * std::size_t(h), Px(index)));
}

// Frame has to run first, since RawStream and End both work on the last frame in the list.
BinLayout& BinLayout::Corners(std::int16_t initX, std::int16_t initY, std::int16_t endX, std::int16_t endY) {
    Frame(initX, initY, 0, 0, {});
    Frames.back().RawStream = std::vector<std::uint8_t>{};
    return End(endX, endY);
}

BinLayout& BinLayout::Id(std::uint16_t id) {
    Frames.back().FrameId = id;
    return *this;
}

BinLayout& BinLayout::End(std::int16_t endX, std::int16_t endY) {
    Frames.back().EndX = endX;
    Frames.back().EndY = endY;
    return *this;
}

std::vector<std::uint8_t> BinLayout::Bytes() const { return BuildBinFile(*this); }

void BinLayout::Write(const std::filesystem::path& file) const { WriteFileBytes(file, Bytes()); }

// Bytes returns a fresh vector, so patching it leaves the layout unchanged. The size field is 32
// bits wide: length must be at most 2147483647 for header and file to agree.
void BinLayout::WriteLong(const std::filesystem::path& file, std::int64_t length) const {
    std::vector<std::uint8_t> bytes = Bytes();
    WriteLe<std::int32_t>(bytes.data() + 8, std::int32_t(length));  // the header's file size
    WriteFileBytes(file, bytes);
    // Works on the file just written; a length below the built size would cut data off.
    std::filesystem::resize_file(file, std::uintmax_t(length));
}

}  // namespace velmora::testsupport
