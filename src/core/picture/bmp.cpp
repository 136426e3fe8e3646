// The 32-bit top-down BMP that every export writes.
#include "core/picture/bmp.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <span>
#include <string>

#include "core/base/filewrite.h"
#include "core/base/lebytes.h"

namespace velmora {

namespace {

// The size fields of a BMP are 32-bit; anything larger cannot be described.
constexpr std::uint64_t kMaxBmpFileSize = std::numeric_limits<std::uint32_t>::max();

struct BmpSize {
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::uint64_t PixelCount = 0;
};

// A frame can be w x 0 or 0 x h: the header keeps the side it has, so every picture
// of that frame agrees, and with no pixels the file is the header alone. A negative
// side cannot come from a frame and is written as 0.
BmpSize CheckedBmpSize(const Bitmap32& bitmap) {
    if (bitmap.Empty()) return {std::max(bitmap.Width, 0), std::max(bitmap.Height, 0), 0};
    const std::uint64_t count = std::uint64_t(bitmap.Width) * std::uint64_t(bitmap.Height);
    if (kBmpHeaderSize + 4 * count > kMaxBmpFileSize)
        throw Error(ErrorCode::TooLarge, "Bitmap of " + std::to_string(bitmap.Width) + " x " + std::to_string(bitmap.Height) +
                    " pixels is too large for a BMP file");
    if (bitmap.Pixels.size() < count) throw Error(ErrorCode::BadValue, "Bitmap holds fewer pixels than its size needs");
    return {bitmap.Width, bitmap.Height, count};
}

std::vector<std::uint8_t> BmpHeader(const BmpSize& size) {
    const auto imageSize = std::uint32_t(4 * size.PixelCount);
    std::vector<std::uint8_t> header(kBmpHeaderSize, 0);
    std::uint8_t* h = header.data();
    h[0] = 'B';
    h[1] = 'M';
    WriteLe<std::uint32_t>(h + 2, std::uint32_t(kBmpHeaderSize) + imageSize);
    WriteLe<std::uint32_t>(h + 10, std::uint32_t(kBmpHeaderSize));
    WriteLe<std::uint32_t>(h + 14, 40);
    WriteLe<std::int32_t>(h + 18, size.Width);
    WriteLe<std::int32_t>(h + 22, -size.Height);  // negative: top row first
    WriteLe<std::uint16_t>(h + 26, 1);
    WriteLe<std::uint16_t>(h + 28, 32);
    WriteLe<std::uint32_t>(h + 34, imageSize);
    return header;
}

// Rgba32 stored little-endian is exactly blue, green, red, alpha.
void AppendPixelBytes(const Bitmap32& bitmap, std::uint64_t count, std::vector<std::uint8_t>& out) {
    const std::size_t start = out.size();
    out.resize(start + std::size_t(4 * count));
    std::uint8_t* at = out.data() + start;
    for (std::size_t i = 0; i < count; ++i, at += 4) WriteLe<std::uint32_t>(at, bitmap.Pixels[i]);
}

}  // namespace

std::vector<std::uint8_t> EncodeBmp(const Bitmap32& bitmap) {
    const BmpSize size = CheckedBmpSize(bitmap);
    std::vector<std::uint8_t> bytes = BmpHeader(size);
    AppendPixelBytes(bitmap, size.PixelCount, bytes);
    return bytes;
}

void SaveBitmapAsBmp(const Bitmap32& bitmap, const std::filesystem::path& path, const WriteOptions& write) {
    const BmpSize size = CheckedBmpSize(bitmap);
    const std::vector<std::uint8_t> header = BmpHeader(size);
    // On a little-endian machine the pixel buffer already is the file's pixel
    // array, so it goes out as it is held instead of through a second copy.
    std::vector<std::uint8_t> swapped;
    const void* pixels = bitmap.Pixels.data();
    if constexpr (std::endian::native != std::endian::little) {
        AppendPixelBytes(bitmap, size.PixelCount, swapped);
        pixels = swapped.data();
    }
    const auto pixelBytes = std::size_t(4 * size.PixelCount);

    WriteWholeFile(path, {std::as_bytes(std::span(header)),
                          std::span(static_cast<const std::byte*>(pixels), pixelBytes)},
                   write);
}

}  // namespace velmora
