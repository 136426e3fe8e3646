/*
 * Checks the signature, walks the chunk list by hand, then has libpng decode the same bytes from
 * memory. The walk comes first because the Width and Height it takes from IHDR size the pixel
 * vector the decoding writes into. A libpng error jumps back to the setjmp in DecodeWithLibpng,
 * which frees the read structs and returns false, and the caller gets an empty optional.
 */
#include "pngreadback.h"

#include <png.h>

#include <cstring>

namespace velmora::testing {

namespace {

constexpr std::size_t kSignatureSize = 8;

std::uint32_t ReadBe32(const std::uint8_t* at) {
    return (std::uint32_t(at[0]) << 24) | (std::uint32_t(at[1]) << 16) | (std::uint32_t(at[2]) << 8) | at[3];
}

// Walks the chunks and fills in what the file states, before any decoding.
bool ReadChunks(const std::vector<std::uint8_t>& bytes, ReadBackPng& png) {
    std::size_t at = kSignatureSize;
    while (at + 12 <= bytes.size()) {
        const std::uint32_t length = ReadBe32(&bytes[at]);
        // The 12 bytes are the length, type and CRC fields; the loop condition keeps the
        // subtraction from wrapping. With 20 bytes left, a length of 8 passes and 9 fails.
        if (length > bytes.size() - at - 12) return false;
        const std::string type(reinterpret_cast<const char*>(&bytes[at + 4]), 4);
        const std::uint8_t* data = &bytes[at + 8];
        png.Chunks.push_back(type);
        if (type == "IHDR" && length == 13) {
            png.Width = ReadBe32(data);
            png.Height = ReadBe32(data + 4);
            png.BitDepth = data[8];
            png.ColourType = data[9];
            png.Interlace = data[12];
        }
        if (type == "PLTE") png.PaletteSize = length / 3;
        if (type == "tRNS") png.Alphas.assign(data, data + length);
        at += 12 + length;
    }
    // One to eleven bytes left after the last chunk end the loop early and fail here.
    return at == bytes.size();
}

struct Source {
    const std::uint8_t* Data = nullptr;
    std::size_t Size = 0;
    std::size_t Position = 0;
};

void ReadFromSource(png_structp png, png_bytep out, png_size_t length) {
    auto* source = static_cast<Source*>(png_get_io_ptr(png));
    // Position never passes Size, so the difference cannot wrap. png_error does not return, so the
    // copy is not reached.
    if (length > source->Size - source->Position) png_error(png, "truncated");
    std::memcpy(out, source->Data + source->Position, length);
    source->Position += length;
}

// libpng requires that an error handler does not return.
[[noreturn]] void FailQuietly(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void IgnoreWarning(png_structp, png_const_charp) {}

// Copies the decoded rows out; called inside the setjmp frame, so it must not throw
// past it: the pixel vector is sized beforehand by the caller.
void CopyRows(png_structp png, png_infop info, Rgba32* out) {
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    const int channels = png_get_channels(png, info);
    png_bytepp rows = png_get_rows(png, info);
    for (png_uint_32 y = 0; y < height; ++y) {
        for (png_uint_32 x = 0; x < width; ++x) {
            const png_byte* p = rows[y] + std::size_t(x) * std::size_t(channels);
            *out++ = MakeColor32(p[0], p[1], p[2], channels == 4 ? p[3] : 255);
        }
    }
}

bool DecodeWithLibpng(Source* source, Rgba32* out, std::size_t pixelCount) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, FailQuietly, IgnoreWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    // Returns 0 when set up and 1 after an error in the calls below; png and info are not changed
    // in between, so both can still be freed.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, source, ReadFromSource);
    // Palette, grey and 16-bit pictures all become 8-bit RGB or RGBA, the layout CopyRows reads.
    png_read_png(png, info, PNG_TRANSFORM_EXPAND | PNG_TRANSFORM_STRIP_16 | PNG_TRANSFORM_GRAY_TO_RGB, nullptr);
    // Keeps CopyRows inside the caller's buffer, which was sized from the hand-read IHDR.
    const bool fits = std::size_t(png_get_image_width(png, info)) * png_get_image_height(png, info) == pixelCount &&
                      png_get_channels(png, info) >= 3;
    if (fits) CopyRows(png, info, out);
    png_destroy_read_struct(&png, &info, nullptr);
    return fits;
}

}  // namespace

std::optional<ReadBackPng> ReadPngBack(const std::vector<std::uint8_t>& bytes) {
    if (bytes.size() < kSignatureSize || png_sig_cmp(bytes.data(), 0, kSignatureSize) != 0) return std::nullopt;
    ReadBackPng png;
    if (!ReadChunks(bytes, png)) return std::nullopt;
    png.Pixels.resize(std::size_t(png.Width) * png.Height);
    Source source{bytes.data(), bytes.size(), 0};
    if (!DecodeWithLibpng(&source, png.Pixels.data(), png.Pixels.size())) return std::nullopt;
    return png;
}

}  // namespace velmora::testing
