// Picture files: the one 32-bit BMP layout every export writes, and PNG through libpng.
//
// BMP: a 54-byte header, no colour table, then the pixels top row first.
//   0 "BM"  2 file size (54 + 4wh)  6 reserved 0  10 pixel offset 54
//   14 info size 40  18 width  22 -height (negative: top-down rows)
//   26 planes 1  28 bits 32  30 compression 0  34 image size 4wh
//   38..53 resolution and colour counts, all 0
// Each pixel is its TColor32 stored little-endian (blue, green, red, alpha),
// alpha written exactly as held.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "types.h"

namespace velmora {

constexpr std::size_t kBmpHeaderSize = 54;

std::vector<std::uint8_t> EncodeBmp(const Bitmap32& bitmap);

// Creates or replaces the file and writes it in one piece. Throws Error
// "Cannot create file \"<full path>\". <cause>" when the file cannot be created,
// and an Error naming the file when writing fails.
void SaveBitmapAsBmp(const Bitmap32& bitmap, const std::filesystem::path& path);

// The PNG file in memory, or nothing on any failure (an empty bitmap included).
// transparentColor is a system colour value 0x00BBGGRR; it matters only for a
// palette picture (convertTo8Bit). interlaceMethod: 0 none, 1 Adam7.
std::optional<std::vector<std::uint8_t>> BitmapToPng(const Bitmap32& bitmap, bool convertTo8Bit,
                                                     bool transparent, std::uint32_t transparentColor,
                                                     int compressionLevel, int interlaceMethod);

// Writes a true-colour PNG (alpha from the bitmap when `transparent`). Returns false
// on any failure and never throws.
bool SaveBitmapAsPng(const Bitmap32& bitmap, bool transparent, TColor32 transparentColor,
                     const std::filesystem::path& fileName, int compressionLevel,
                     int interlaceMethod) noexcept;

}  // namespace velmora
