#include "core/format/binwriter.h"

#include <algorithm>
#include <limits>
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
    if (frame.Cells.size() != std::size_t(frame.Width) * std::size_t(frame.Height))
        throw Error(ErrorCode::BadValue, "BIN frame grid holds " + std::to_string(frame.Cells.size()) +
                                    " cells, expected " + std::to_string(frame.Width) + " x " +
                                    std::to_string(frame.Height));
    for (const BinCell& cell : frame.Cells)
        if (cell.Index > 255 || cell.Weight > kMaxWeight)
            throw Error(ErrorCode::BadValue, "BIN frame cell with index " + std::to_string(cell.Index) + " and weight " +
                                        std::to_string(cell.Weight));
}

void AppendSkip(std::vector<std::uint8_t>& out, std::int64_t count) {
    while (count > 0) {
        const std::uint8_t step = count > kMaxSkip ? kMaxSkip : std::uint8_t(count);
        out.push_back(step);
        count -= step;
    }
}

// Writes one run starting at cells[at], ending before rowEnd; returns the cell behind it.
std::size_t AppendRun(std::vector<std::uint8_t>& out, const std::vector<BinCell>& cells, std::size_t at,
                      std::size_t rowEnd) {
    const BinCell* lead = IsEdge(cells[at]) ? &cells[at++] : nullptr;
    const std::size_t fullBegin = at;
    while (at < rowEnd && IsFull(cells[at]) && std::int32_t(at - fullBegin) < kMaxFullPixels) ++at;
    const std::size_t fullEnd = at;
    const BinCell* trail = (at < rowEnd && IsEdge(cells[at])) ? &cells[at++] : nullptr;

    out.push_back(std::uint8_t(kRunFlag + (fullEnd - fullBegin)));
    out.push_back(std::uint8_t(((lead ? lead->Weight : 0) << 4) | (trail ? trail->Weight : 0)));
    if (lead) out.push_back(std::uint8_t(lead->Index));
    for (std::size_t i = fullBegin; i < fullEnd; ++i) out.push_back(std::uint8_t(cells[i].Index));
    if (trail) out.push_back(std::uint8_t(trail->Index));
    return at;
}

std::vector<std::uint8_t> EncodeGrid(const BinFrameContents& frame) {
    std::vector<std::uint8_t> out;
    if (frame.Height == 0) return out;  // a reader draws nothing and reads nothing
    if (frame.Width == 0) {
        // Each pixel step moves a zero-wide cursor one row down.
        AppendSkip(out, frame.Height);
        return out;
    }
    const std::size_t width = std::size_t(frame.Width);
    const std::vector<BinCell>& cells = frame.Cells;
    std::size_t pendingSkip = 0;
    for (std::size_t rowStart = 0; rowStart < cells.size(); rowStart += width) {
        const std::size_t rowEnd = rowStart + width;
        std::size_t at = rowStart;
        while (at < rowEnd) {
            if (IsEmpty(cells[at])) {
                ++pendingSkip;
                ++at;
                continue;
            }
            AppendSkip(out, std::int64_t(pendingSkip));
            pendingSkip = 0;
            at = AppendRun(out, cells, at, rowEnd);
        }
    }
    AppendSkip(out, std::int64_t(pendingSkip));  // brings the cursor past the last row
    return out;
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

std::vector<std::uint8_t> EncodeFrameRuns(const BinFrameContents& frame) {
    if (frame.RawStream) return *frame.RawStream;
    CheckGrid(frame);
    return EncodeGrid(frame);
}

// Layout written: header, palette right behind it, frame table behind the palette,
// then each frame's run data in frame order.
std::vector<std::uint8_t> BuildBinFile(const BinFileContents& layout) {
    std::vector<std::vector<std::uint8_t>> streams;
    streams.reserve(layout.Frames.size());
    for (const BinFrameContents& frame : layout.Frames) streams.push_back(EncodeFrameRuns(frame));

    const std::size_t frameTableOffset = kBinHeaderSize + 4 * layout.Palette.size();
    const std::size_t pixelBase = frameTableOffset + kBinFrameEntrySize * layout.Frames.size();
    std::size_t fileSize = pixelBase;
    for (const auto& s : streams) fileSize += s.size();

    std::vector<std::uint8_t> file(fileSize, 0);
    WriteHeader(file.data(), layout, CheckedInt32(fileSize, "file size"), CheckedInt32(frameTableOffset, "frame table"));

    std::uint8_t* palette = file.data() + kBinHeaderSize;
    for (const TBINColor& c : layout.Palette) {
        *palette++ = c.Red;
        *palette++ = c.Green;
        *palette++ = c.Blue;
        *palette++ = c.Transparency;
    }

    std::size_t streamAt = pixelBase;
    for (std::size_t i = 0; i < layout.Frames.size(); ++i) {
        const std::size_t entryAt = frameTableOffset + kBinFrameEntrySize * i;
        WriteFrameEntry(file.data() + entryAt, layout.Frames[i], std::int32_t(streamAt - entryAt));
        std::copy(streams[i].begin(), streams[i].end(), file.begin() + std::ptrdiff_t(streamAt));
        streamAt += streams[i].size();
    }
    return file;
}

}  // namespace velmora
