// The one 32-bit BMP layout every picture and export writes.
//
// BMP: a 54-byte header, no colour table, then the pixels top row first.
//   0 "BM"  2 file size (54 + 4wh)  6 reserved 0  10 pixel offset 54
//   14 info size 40  18 width  22 -height (negative: top-down rows)
//   26 planes 1  28 bits 32  30 compression 0  34 image size 4wh
//   38..53 resolution and colour counts, all 0
// Each pixel is its Rgba32 stored little-endian (blue, green, red, alpha),
// alpha written exactly as held.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "core/base/filewrite.h"
#include "core/base/types.h"

namespace velmora {

constexpr std::size_t kBmpHeaderSize = 54;

std::vector<std::uint8_t> EncodeBmp(const Bitmap32& bitmap);

// Creates or replaces the file and writes it in one piece. Throws Error
// "Cannot create file \"<full path>\". <cause>" when the file cannot be created,
// and an Error naming the file when writing fails.
void SaveBitmapAsBmp(const Bitmap32& bitmap, const std::filesystem::path& path, const WriteOptions& write = {});

}  // namespace velmora
