/*
 * Replays a frame's run stream into an array of palette indices, then uses it to tell which entry
 * a pixel shows, how often an entry occurs and how the frame looks with one entry highlighted.
 * MapFrameIndices builds the array; the probe, text and marking functions read it and never go
 * back to the stream. Where they also take an animation, it has to be the one the indices were
 * mapped from, since an index has a colour only through that palette.
 */
#include "core/render/frameindices.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "core/render/decoder.h"
#include "core/render/pixelrules.h"

namespace velmora {
namespace {

// The decoder's walk (decoder.cpp) with index bytes for pixels: a skip moves the
// cursor, a run stores as many of its bytes as lie inside both the stream and the
// frame, and the walk ends once the cursor leaves the last row or the stream ends.
void WalkIndices(std::span<const std::uint8_t> stream, std::int64_t writable, std::int64_t stop, std::int16_t* out) {
    const std::uint8_t* data = stream.data();
    const std::int64_t end = std::int64_t(stream.size());
    std::int64_t pos = 0;
    std::int64_t cursor = 0;
    while (pos < end) {
        const std::uint8_t control = data[pos++];
        if (control < 0x80) {
            cursor += control;
        } else {
            if (pos >= end) break;
            const std::uint8_t header = data[pos++];
            // The low seven bits of control count pixels and each non-zero nibble of header adds
            // one more, so a run takes 0 to 129 bytes. Control 0x83 with header 0x50 gives 1 + 3 +
            // 0 = 4.
            const std::int64_t length = ((header >> 4) != 0) + std::int64_t(control - 0x80) + ((header & 0x0F) != 0);
            const std::int64_t available = std::min(length, end - pos);
            // Only the bytes that fit are stored, yet the cursor later moves by the full length:
            // with 10 writable pixels, the cursor at 8 and a run of 4, two bytes are stored and
            // the cursor reaches 12, which ends the walk.
            const std::int64_t room = std::clamp<std::int64_t>(writable - cursor, 0, available);
            for (std::int64_t j = 0; j < room; ++j) out[cursor + j] = data[pos + j];
            if (available < length) return;  // the stream ended inside the run
            pos += length;
            cursor += length;
        }
        if (cursor >= stop) break;
    }
}

std::string Hex(const PaletteColour& c) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", unsigned(c.Red), unsigned(c.Green), unsigned(c.Blue));
    return text;
}

}  // namespace

std::optional<std::uint8_t> FrameIndices::At(std::int32_t x, std::int32_t y) const {
    if (x < 0 || y < 0 || x >= Width || y >= Height) return std::nullopt;
    const std::int16_t index = Indices[std::size_t(y) * std::size_t(Width) + std::size_t(x)];
    if (index == kTransparent) return std::nullopt;
    return std::uint8_t(index);
}

std::int64_t FrameIndices::CountOf(std::uint8_t entry) const {
    // Entry 255 widens to 255, not to -1, so it is never confused with kTransparent.
    return std::count(Indices.begin(), Indices.end(), std::int16_t(entry));
}

void MapFrameIndices(const LoadedAnimation& anim, std::int32_t index, FrameIndices& out, const BitmapLimits& limits) {
    const FrameRecord& frame = DrawFrameAt(anim, index);
    // No 1 is added here, unlike the canvas size in frameview.cpp: corners 10 and 20 give a width
    // of 10, and equal corners give 0.
    const std::int32_t width = std::abs(std::int32_t(frame.EndCoordsX) - std::int32_t(frame.InitCoordsX));
    const std::int32_t height = std::abs(std::int32_t(frame.EndCoordsY) - std::int32_t(frame.InitCoordsY));
    CheckBitmapSize(width, height, limits, "Frame " + std::to_string(index));
    const std::int64_t pixelCount = std::int64_t(width) * height;
    out.Indices.assign(std::size_t(pixelCount), FrameIndices::kTransparent);
    out.Width = width;
    out.Height = height;
    // A zero-width frame has nothing writable, so its walk only moves the cursor until it reaches
    // height.
    if (height > 0) WalkIndices(FrameRunData(anim, frame), pixelCount, width == 0 ? height : pixelCount, out.Indices.data());
}

FrameIndices MapFrameIndices(const LoadedAnimation& anim, std::int32_t index, const BitmapLimits& limits) {
    FrameIndices indices;
    MapFrameIndices(anim, index, indices, limits);
    return indices;
}

CanvasPoint OriginOnCanvas(const LoadedAnimation& anim) {
    return {-std::int32_t(anim.MainInitX), -std::int32_t(anim.MainInitY)};
}

PixelProbe ProbeFrame(const FrameIndices& indices, std::int32_t x, std::int32_t y) { return {x, y, indices.At(x, y)}; }

PixelProbe ProbeCanvas(const LoadedAnimation& anim, std::int32_t index, const FrameIndices& indices, std::int32_t x,
                       std::int32_t y) {
    const CanvasPoint origin = OriginOnCanvas(anim);
    const CanvasPoint place = FramePlace(anim, index);
    // The shown coordinates and the lookup use different offsets. With MainInitX -40 and
    // InitCoordsX -30, canvas column 15 reads as x -25 but is column 5 of the frame. Canvas points
    // beside the frame get no index.
    return {x - origin.X, y - origin.Y, indices.At(x - place.X, y - place.Y)};
}

std::string PaletteEntryText(const LoadedAnimation& anim, std::uint8_t entry) {
    const std::string index = "index " + std::to_string(entry);
    // The count is never larger than the palette, so passing this test is what makes the access
    // below valid.
    if (entry >= AddressableColorCount(anim)) return index + ", not in the palette";
    return index + ", " + Hex(anim.BinPalette[entry]);
}

std::string PixelProbeText(const LoadedAnimation& anim, const PixelProbe& probe) {
    const std::string place = "x " + std::to_string(probe.X) + ", y " + std::to_string(probe.Y) + ": ";
    return place + (probe.Index ? PaletteEntryText(anim, *probe.Index) : std::string("transparent"));
}

std::string MarkedEntryText(const LoadedAnimation& anim, std::uint8_t entry, const FrameIndices& indices) {
    const std::int64_t count = indices.CountOf(entry);
    const std::string pixels = count == 0   ? "no pixel"
                               : count == 1 ? "1 pixel"
                                            : std::to_string(count) + " pixels";
    return PaletteEntryText(anim, entry) + ": " + pixels + " of this frame";
}

Rgba32 MarkColourFor(const PaletteColour& entry) {
    // All three limits are strict: (200, 50, 200) is marked green, while (200, 110, 200) still
    // gets magenta.
    const bool nearMagenta = entry.Red > 160 && entry.Blue > 160 && entry.Green < 110;
    return nearMagenta ? 0xFF00FF00u : 0xFFFF00FFu;
}

std::int64_t MarkEntryPixels(const FrameIndices& indices, std::uint8_t entry, Rgba32 colour, Bitmap32& frame) {
    const std::size_t count = std::size_t(std::max(indices.Width, 0)) * std::size_t(std::max(indices.Height, 0));
    if (frame.Width != indices.Width || frame.Height != indices.Height || frame.Pixels.size() < count ||
        indices.Indices.size() < count)
        return 0;
    std::int64_t marked = 0;
    for (std::size_t i = 0; i < count; ++i) {
        Rgba32& pixel = frame.Pixels[i];
        if (indices.Indices[i] == std::int16_t(entry)) {
            pixel = colour;
            ++marked;
        } else {
            // The colour bits stay and only alpha shrinks, 255 to 63. A second call on the same
            // bitmap would fade it again, 63 to 15, so start from a freshly decoded frame.
            pixel = (pixel & 0x00FFFFFFu) | (Rgba32(AlphaOf(pixel) / 4) << 24);
        }
    }
    return marked;
}

}  // namespace velmora
