// Reading PNG pictures into 32-bit bitmaps with straight alpha, whatever their colour
// type: palette, grey, true colour, with or without alpha or tRNS, 8 or 16 bits.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

#include "core/base/bitmaplimits.h"
#include "core/base/cancel.h"
#include "core/base/types.h"

namespace velmora {

// The picture in memory. Colours come out as the file stores them (no gamma
// conversion of 8-bit data); 16-bit channels keep their high byte. Throws Error saying
// why the bytes are not a PNG that can be read, or the picture is over the limits
// (checked from the header, before the pixels are allocated). Only the chunks that make
// the pixels are read (the rest skipped), and a chunk whose length reaches past the end
// is refused before anything is allocated for it. A stop asked through `cancel` ends the
// decoding within a few rows, with an Error of code Cancelled (kPngReadCancelledText).
Bitmap32 DecodePng(std::span<const std::uint8_t> bytes, const BitmapLimits& limits = {}, const CancelToken& cancel = {});

inline constexpr const char* kPngReadCancelledText = "Reading the picture was cancelled.";

// The file, read whole and decoded; throws Error naming the file and the cause. Only a
// regular file is read: a FIFO, device or socket is refused before it is read from.
Bitmap32 ReadPngFile(const std::filesystem::path& path, const BitmapLimits& limits = {}, const CancelToken& cancel = {});

// The width and height the file's header states, read from its first bytes alone;
// throws Error naming the file when they are not a PNG's header.
struct PngSize {
    std::int64_t Width = 0;
    std::int64_t Height = 0;
};
PngSize ReadPngFileSize(const std::filesystem::path& path);

}  // namespace velmora
