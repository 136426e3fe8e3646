#include "core/render/decoder.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>

#include "core/render/pixelrules.h"

namespace velmora {
namespace {

// Where the stream's pixels land. The cursor is kept as one linear position: stepping
// past the last column to column 0 of the next row is exactly position + 1 in a
// row-by-row bitmap, so runs need no row-wrap logic. With Width 0 every step goes to
// the next row, so the stream then ends after Height steps and nothing is written.
struct PixelTarget {
    Rgba32* Pixels = nullptr;
    std::int64_t Writable = 0;  // positions below this lie inside the bitmap
    std::int64_t End = 0;       // the stream ends once the cursor reaches this
};

// Edge-pixel painters, one per way a mode treats edge pixels.
struct EdgeAsFull {
    const PixelTable& Full;
    Rgba32 operator()(std::uint8_t index, std::uint32_t) const { return Full[index]; }
};
struct EdgeLeftClear {
    Rgba32 operator()(std::uint8_t, std::uint32_t) const { return 0; }
};
struct EdgeCombine {
    const PixelTable& Source;
    std::size_t Count;
    std::uint64_t SpreadScrollBar;
    Rgba32 operator()(std::uint8_t index, std::uint32_t m) const {
        return index < Count ? CombineEdgePixel(Source[index], m, SpreadScrollBar) : 0;
    }
};
struct EdgeCombineOld {
    const PixelTable& Source;
    std::size_t Count;
    Rgba32 operator()(std::uint8_t index, std::uint32_t m) const {
        return index < Count ? CombineOldEdgePixel(Source[index], m) : 0;
    }
};

// Full pixels of a run: table lookups and stores. On little-endian machines four
// index bytes are read in one load, which saves most of the byte loads of the loop.
void DrawFullPixels(const std::uint8_t* indices, std::int64_t count, const PixelTable& full, Rgba32* out) {
    std::int64_t j = 0;
    if constexpr (std::endian::native == std::endian::little) {
        for (; j + 4 <= count; j += 4) {
            std::uint32_t four;
            std::memcpy(&four, indices + j, sizeof four);
            out[j] = full[four & 0xFF];
            out[j + 1] = full[(four >> 8) & 0xFF];
            out[j + 2] = full[(four >> 16) & 0xFF];
            out[j + 3] = full[four >> 24];
        }
    }
    for (; j < count; ++j) out[j] = full[indices[j]];
}

// Draws one run whose index bytes start at `indices`, of which `available` exist
// before the stream ends. Pixels past the bitmap's end are read but not written.
// Returns how many pixels from the cursor on were written.
template <class EdgePainter>
std::int64_t DrawRun(std::uint8_t control, std::uint8_t header, const std::uint8_t* indices, std::int64_t available,
                     std::int64_t cursor, const PixelTable& full, const EdgePainter& edge, const PixelTarget& target) {
    const std::uint32_t lead = header >> 4;
    const std::uint32_t trail = header & 0x0F;
    const std::int64_t length = (lead != 0) + std::int64_t(control - 0x80) + (trail != 0);
    const std::int64_t room = std::clamp<std::int64_t>(target.Writable - cursor, 0, available);
    if (room == 0) return 0;  // a zero-wide bitmap, or nothing left of the stream
    Rgba32* out = target.Pixels + cursor;

    const std::int64_t k = lead != 0 ? 1 : 0;
    if (lead != 0) out[0] = edge(indices[0], lead);
    const std::int64_t fullEnd = std::min(trail != 0 ? length - 1 : length, room);
    if (fullEnd > k) DrawFullPixels(indices + k, fullEnd - k, full, out + k);
    if (trail != 0 && length <= room) out[length - 1] = edge(indices[length - 1], trail);
    return room;
}

// Skipped pixels are cleared here rather than up front, so every pixel of the
// bitmap is stored exactly once.
void ClearPixels(const PixelTarget& target, std::int64_t from, std::int64_t to) {
    to = std::min(to, target.Writable);
    if (from < to) std::fill(target.Pixels + from, target.Pixels + to, Rgba32(0));
}

// Walks the stream until the cursor leaves the last row or the bytes run out.
// Returns the position below which every pixel has been stored.
template <class EdgePainter>
std::int64_t WalkStream(std::span<const std::uint8_t> stream, const PixelTable& fullTable, const EdgePainter& edge,
                        const PixelTarget& target) {
    const std::uint8_t* data = stream.data();
    const std::int64_t end = std::int64_t(stream.size());
    std::int64_t pos = 0;
    std::int64_t cursor = 0;
    while (pos < end) {
        const std::uint8_t control = data[pos++];
        if (control < 0x80) {
            ClearPixels(target, cursor, cursor + control);
            cursor += control;
        } else {
            if (pos >= end) break;
            const std::uint8_t header = data[pos++];
            const std::uint32_t lead = header >> 4;
            const std::uint32_t trail = header & 0x0F;
            const std::int64_t full = std::int64_t(control - 0x80);
            const std::int64_t length = (lead != 0) + full + (trail != 0);
            if (length <= end - pos && length <= target.Writable - cursor) {
                // The usual run, wholly inside the stream and the bitmap: nothing in it
                // needs checking.
                const std::uint8_t* in = data + pos;
                Rgba32* out = target.Pixels + cursor;
                if (lead != 0) *out++ = edge(*in++, lead);
                DrawFullPixels(in, full, fullTable, out);
                if (trail != 0) out[full] = edge(in[full], trail);
                pos += length;
                cursor += length;
                if (cursor >= target.End) break;
                continue;
            }
            const std::int64_t available = std::min(length, end - pos);
            const std::int64_t written = DrawRun(control, header, data + pos, available, cursor, fullTable, edge, target);
            if (available < length) return cursor + written;  // the stream ended inside the run
            pos += length;
            cursor += length;
        }
        if (cursor >= target.End) break;
    }
    return std::min(cursor, target.Writable);
}

std::int64_t PaintPixels(const LoadedAnimation& anim, std::span<const std::uint8_t> stream,
                         const RenderSettings& settings, const PixelTarget& target) {
    const PixelTable full = BuildFullPixelTable(anim, settings);
    const std::size_t count = AddressableColorCount(anim);
    switch (settings.Mode) {
        case BlendMode::Combine: {
            const PixelTable source = BuildEdgeSourceTable(anim, BlendMode::Combine);
            const EdgeCombine edge{source, count, blendmath::SpreadChannels(settings.ScrollBarColor)};
            return WalkStream(stream, full, edge, target);
        }
        case BlendMode::CombineOld: {
            const PixelTable source = BuildEdgeSourceTable(anim, BlendMode::CombineOld);
            return WalkStream(stream, full, EdgeCombineOld{source, count}, target);
        }
        case BlendMode::Alpha:
            return WalkStream(stream, full, EdgeLeftClear{}, target);
        case BlendMode::Normal:
        case BlendMode::NormalBlack:
            break;
    }
    return WalkStream(stream, full, EdgeAsFull{full}, target);
}

}  // namespace

const FrameRecord& DrawFrameAt(const LoadedAnimation& anim, std::int32_t index) {
    const std::size_t count = anim.DrawFrames.size();
    if (index < 0 || std::size_t(index) >= count) {
        const std::string frames = count == 0   ? "no frames"
                                   : count == 1 ? "1 frame"
                                                : std::to_string(count) + " frames";
        throw Error(ErrorCode::BadValue, "Frame " + std::to_string(index) + " does not exist: the animation has " + frames);
    }
    return anim.DrawFrames[std::size_t(index)];
}

std::span<const std::uint8_t> FrameRunData(const LoadedAnimation& anim, const FrameRecord& frame) {
    const std::int64_t start = std::int64_t(frame.DataOffset) - anim.PixelBase;
    if (start < 0 || start >= std::int64_t(anim.PixelData.size())) return {};
    return std::span<const std::uint8_t>(anim.PixelData).subspan(std::size_t(start));
}

void DecodeFrame(const LoadedAnimation& anim, std::int32_t index, const RenderSettings& settings, Bitmap32& out,
                 const BitmapLimits& limits) {
    const FrameRecord& frame = DrawFrameAt(anim, index);
    const std::int32_t width = std::abs(std::int32_t(frame.EndCoordsX) - std::int32_t(frame.InitCoordsX));
    const std::int32_t height = std::abs(std::int32_t(frame.EndCoordsY) - std::int32_t(frame.InitCoordsY));
    CheckBitmapSize(width, height, limits, "Frame " + std::to_string(index));
    if (!IsKnownBlendMode(settings.Mode))
        throw Error(ErrorCode::BadValue, "Unknown blend mode " + std::to_string(std::int32_t(settings.Mode)));

    // Every pixel is stored by the walk or cleared behind it, so a bitmap of the right
    // size is reused as it stands.
    out.Pixels.resize(std::size_t(width) * std::size_t(height));
    out.Width = width;
    out.Height = height;
    const std::int64_t pixelCount = std::int64_t(width) * height;
    const PixelTarget target{out.Pixels.data(), pixelCount, width == 0 ? height : pixelCount};
    const std::int64_t drawn = height == 0 ? 0 : PaintPixels(anim, FrameRunData(anim, frame), settings, target);
    ClearPixels(target, drawn, pixelCount);
}

}  // namespace velmora
