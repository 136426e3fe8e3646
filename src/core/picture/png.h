// PNG pictures through libpng: true colour with or without alpha, or a palette picture.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "core/base/types.h"

namespace velmora {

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
