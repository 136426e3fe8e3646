/*
 * Turns frame grids into run data and lays the results out as one BIN file in memory. BuildBinFile
 * gathers the frames' streams first, because their lengths fix the file size, then fills a zeroed
 * buffer at offsets worked out from the same counts. Grids go row by row through a
 * FrameRunEncoder, which carries empty cells over from row to row until a run or Finish writes
 * them.
 */
#include "core/format/binwriter.h"

#include <algorithm>
#include <limits>
#include <span>
#include <stdexcept>
#include <string>

#include "core/base/lebytes.h"
#include "core/format/animdata.h"

namespace velmora {

namespace {

constexpr std::uint8_t kMaxSkip = 0x7F;
constexpr std::uint8_t kRunFlag = 0x80;
constexpr std::int32_t kMaxFullPixels = 0x7F;
constexpr std::uint8_t kMaxWeight = 0x0F;

bool IsEmpty(const BinCell& cell) { return cell.Index < 0; }
bool IsEdge(const BinCell& cell) { return !IsEmpty(cell) && cell.Weight > 0; }
bool IsFull(const BinCell& cell) { return !IsEmpty(cell) && cell.Weight == 0; }

void CheckGrid(const BinFrameContents& frame) {
    if (frame.Width < 0 || frame.Height < 0) throw Error(ErrorCode::BadValue, "BIN frame grid with a negative size");
    // The sign test above has to come first: a negative side cast to size_t would become a huge
    // number. An exact match is needed because EncodeFrameRuns cuts rows out of Cells by offset.
    if (frame.Cells.size() != std::size_t(frame.Width) * std::size_t(frame.Height))
        throw Error(ErrorCode::BadValue, "BIN frame grid holds " + std::to_string(frame.Cells.size()) +
                                    " cells, expected " + std::to_string(frame.Width) + " x " +
                                    std::to_string(frame.Height));
}

// Splits a long skip into steps that fit the control byte: 300 becomes 127, 127 and 46. A count of
// 0 writes nothing, so callers need not test for it.
void AppendSkip(std::vector<std::uint8_t>& out, std::int64_t count) {
    while (count > 0) {
        const std::uint8_t step = count > kMaxSkip ? kMaxSkip : std::uint8_t(count);
        out.push_back(step);
        count -= step;
    }
}

// Writes one run starting at row[at]; returns the cell behind it.
std::size_t AppendRun(std::vector<std::uint8_t>& out, std::span<const BinCell> row, std::size_t at) {
    const std::size_t rowEnd = row.size();
    // The cell at `at` must not be empty, or nothing would be consumed and the loop in AddRow
    // would never end. Two edge cells side by side become the lead and trail of a run with no full
    // pixels.
    const BinCell* lead = IsEdge(row[at]) ? &row[at++] : nullptr;
    const std::size_t fullBegin = at;
    while (at < rowEnd && IsFull(row[at]) && std::int32_t(at - fullBegin) < kMaxFullPixels) ++at;
    const std::size_t fullEnd = at;
    const BinCell* trail = (at < rowEnd && IsEdge(row[at])) ? &row[at++] : nullptr;

    // With a lead of weight 3, five full pixels and no trail, the bytes are 0x85, 0x30 and six
    // indexes. The cap of 127 full pixels keeps this sum within a byte.
    out.push_back(std::uint8_t(kRunFlag + (fullEnd - fullBegin)));
    out.push_back(std::uint8_t(((lead ? lead->Weight : 0) << 4) | (trail ? trail->Weight : 0)));
    if (lead) out.push_back(std::uint8_t(lead->Index));
    for (std::size_t i = fullBegin; i < fullEnd; ++i) out.push_back(std::uint8_t(row[i].Index));
    if (trail) out.push_back(std::uint8_t(trail->Index));
    return at;
}

// A negative index passes as an empty cell. The upper bounds matter because AppendRun narrows the
// index to a byte and packs the weight into four bits, where a larger trailing weight would spill
// into the leading one.
void CheckCells(std::span<const BinCell> cells) {
    for (const BinCell& cell : cells)
        if (cell.Index > 255 || cell.Weight > kMaxWeight)
            throw Error(ErrorCode::BadValue, "BIN frame cell with index " + std::to_string(cell.Index) + " and weight " +
                                        std::to_string(cell.Weight));
}

std::int32_t CheckedInt32(std::size_t value, const char* what) {
    if (value > std::size_t(std::numeric_limits<std::int32_t>::max()))
        throw Error(ErrorCode::TooLarge, std::string("BIN file too large: ") + what);
    return std::int32_t(value);
}

void WriteHeader(std::uint8_t* p, const BinFileContents& layout, std::int32_t fileSize, std::int32_t frameTableOffset) {
    p[0] = 'A';
    p[1] = 'M';
    p[2] = 'O';
    p[3] = 'U';
    WriteLe<std::int32_t>(p + 8, fileSize);
    WriteLe<std::int16_t>(p + 16, layout.MainInitX);
    WriteLe<std::int16_t>(p + 18, layout.MainInitY);
    WriteLe<std::int16_t>(p + 20, layout.MainEndX);
    WriteLe<std::int16_t>(p + 22, layout.MainEndY);
    WriteLe<std::int32_t>(p + 24, CheckedInt32(layout.Palette.size(), "palette"));
    WriteLe<std::int32_t>(p + 28, std::int32_t(kBinHeaderSize));
    WriteLe<std::int32_t>(p + 32, CheckedInt32(layout.Frames.size(), "frames"));
    WriteLe<std::int32_t>(p + 36, frameTableOffset);
}

void WriteFrameEntry(std::uint8_t* p, const BinFrameContents& frame, std::int32_t dataOffsetFromEntry) {
    WriteLe<std::uint16_t>(p + 0, frame.FrameId);
    WriteLe<std::int16_t>(p + 4, frame.InitX);
    WriteLe<std::int16_t>(p + 6, frame.InitY);
    WriteLe<std::int16_t>(p + 8, frame.EndX.value_or(std::int16_t(frame.InitX + frame.Width)));
    WriteLe<std::int16_t>(p + 10, frame.EndY.value_or(std::int16_t(frame.InitY + frame.Height)));
    WriteLe<std::int32_t>(p + 12, dataOffsetFromEntry);
}

}  // namespace

FrameRunEncoder::FrameRunEncoder(std::int32_t width) : width_(std::size_t(std::max(width, 0))) {
    if (width < 0) throw Error(ErrorCode::BadValue, "BIN frame grid with a negative size");
}

void FrameRunEncoder::AddRow(std::span<const BinCell> row) {
    if (row.size() != width_)
        throw Error(ErrorCode::BadValue, "BIN frame row holds " + std::to_string(row.size()) + " cells, expected " + std::to_string(width_));
    // Checked before any state changes, so a rejected row leaves the encoder as it was.
    CheckCells(row);
    ++rows_;
    for (std::size_t at = 0; at < row.size();) {
        if (IsEmpty(row[at])) {
            // Kept open across rows: three empty cells ending one row and two starting the next
            // give a single skip of 5.
            ++pendingSkip_;
            ++at;
            continue;
        }
        AppendSkip(out_, pendingSkip_);
        pendingSkip_ = 0;
        at = AppendRun(out_, row, at);
    }
}

std::vector<std::uint8_t> FrameRunEncoder::Finish() {
    if (rows_ == 0) return {};  // a reader draws nothing and reads nothing
    // A zero-wide grid: each pixel step moves a zero-wide cursor one row down.
    AppendSkip(out_, width_ == 0 ? rows_ : pendingSkip_);  // else brings the cursor past the last row
    pendingSkip_ = 0;
    rows_ = 0;
    // The move leaves out_ empty, so the encoder can take another grid of the same width.
    return std::move(out_);
}

std::vector<std::uint8_t> EncodeFrameRuns(const BinFrameContents& frame) {
    if (frame.RawStream) return *frame.RawStream;
    CheckGrid(frame);
    FrameRunEncoder encoder(frame.Width);
    const std::span<const BinCell> cells(frame.Cells);
    for (std::int32_t y = 0; y < frame.Height; ++y)
        encoder.AddRow(cells.subspan(std::size_t(y) * std::size_t(frame.Width), std::size_t(frame.Width)));
    return encoder.Finish();
}

// Layout written: header, palette right behind it, frame table behind the palette,
// then each frame's run data in frame order.
std::vector<std::uint8_t> BuildBinFile(const BinFileContents& layout) {
    std::vector<std::vector<std::uint8_t>> streams;
    streams.reserve(layout.Frames.size());
    for (const BinFrameContents& frame : layout.Frames) streams.push_back(EncodeFrameRuns(frame));

    // With 256 colours and 2 frames, the table starts at 40 + 1024 = 1064 and the pixels at 1064 +
    // 32 = 1096.
    const std::size_t frameTableOffset = kBinHeaderSize + 4 * layout.Palette.size();
    const std::size_t pixelBase = frameTableOffset + kBinFrameEntrySize * layout.Frames.size();
    std::size_t fileSize = pixelBase;
    for (const auto& s : streams) fileSize += s.size();

    std::vector<std::uint8_t> file(fileSize, 0);
    WriteHeader(file.data(), layout, CheckedInt32(fileSize, "file size"), CheckedInt32(frameTableOffset, "frame table"));

    std::uint8_t* palette = file.data() + kBinHeaderSize;
    for (const PaletteColour& c : layout.Palette) {
        *palette++ = c.Red;
        *palette++ = c.Green;
        *palette++ = c.Blue;
        *palette++ = c.Transparency;
    }

    std::size_t streamAt = pixelBase;
    for (std::size_t i = 0; i < layout.Frames.size(); ++i) {
        const std::size_t entryAt = frameTableOffset + kBinFrameEntrySize * i;
        // The offset counts from the entry itself. In the example above the first entry gets 1096
        // - 1064 = 32; if its stream is 10 bytes long, the second gets 1106 - 1080 = 26. The
        // narrowing cannot overflow, because the whole file size has already passed CheckedInt32.
        WriteFrameEntry(file.data() + entryAt, layout.Frames[i], std::int32_t(streamAt - entryAt));
        std::copy(streams[i].begin(), streams[i].end(), file.begin() + std::ptrdiff_t(streamAt));
        streamAt += streams[i].size();
    }
    return file;
}

}  // namespace velmora
