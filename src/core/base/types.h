// Shared value types of Velmora's core: pixels, bitmaps, palette entries and
// frame records, plus the one error type the core raises (core/base/error.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/base/error.h"

namespace velmora {

// A pixel: alpha in bits 24..31, red 16..23, green 8..15, blue 0..7.
// Stored little-endian, so in memory the bytes read blue, green, red, alpha.
using Rgba32 = std::uint32_t;

constexpr Rgba32 MakeColor32(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    return (Rgba32(a) << 24) | (Rgba32(r) << 16) | (Rgba32(g) << 8) | Rgba32(b);
}
constexpr std::uint8_t AlphaOf(Rgba32 c) { return std::uint8_t(c >> 24); }
constexpr std::uint8_t RedOf(Rgba32 c) { return std::uint8_t(c >> 16); }
constexpr std::uint8_t GreenOf(Rgba32 c) { return std::uint8_t(c >> 8); }
constexpr std::uint8_t BlueOf(Rgba32 c) { return std::uint8_t(c); }

// Width x Height pixels, row by row from the top; pixel (x, y) is Pixels[y * Width + x].
struct Bitmap32 {
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::vector<Rgba32> Pixels;

    bool Empty() const { return Width <= 0 || Height <= 0; }
    Rgba32 At(std::int32_t x, std::int32_t y) const { return Pixels[std::size_t(y) * std::size_t(Width) + std::size_t(x)]; }
};

// One palette entry: the same four bytes in the file and in memory.
struct PaletteColour {
    std::uint8_t Red = 0;
    std::uint8_t Green = 0;
    std::uint8_t Blue = 0;
    std::uint8_t Transparency = 0;
    friend bool operator==(const PaletteColour&, const PaletteColour&) = default;
};

// One frame of a loaded animation. Height stands before Width, as in the file's
// in-memory record; both are signed differences, never made absolute.
struct FrameRecord {
    std::uint16_t FrameId = 0;
    std::int16_t InitCoordsX = 0;
    std::int16_t InitCoordsY = 0;
    std::int16_t EndCoordsX = 0;
    std::int16_t EndCoordsY = 0;
    std::int32_t DataOffset = 0;  // absolute file offset of the frame's run data
    std::int32_t Height = 0;
    std::int32_t Width = 0;
};

}  // namespace velmora
