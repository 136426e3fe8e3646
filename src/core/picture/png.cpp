// PNG through libpng. libpng reports errors by longjmp, so the one frame that
// calls setjmp (EncodeWithLibpng) holds only plain values and pointers: nothing
// there has a destructor that a longjmp could skip.
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <limits>
#include <new>
#include <span>
#include <string>

#include "core/base/filewrite.h"
#include "core/picture/png.h"
#include "core/picture/quantize.h"

namespace velmora {

namespace {

// Everything libpng needs, prepared beforehand by ordinary C++ code.
struct PngLayout {
    png_uint_32 Width = 0;
    png_uint_32 Height = 0;
    int ColourType = PNG_COLOR_TYPE_RGB;
    int InterlaceType = PNG_INTERLACE_NONE;
    int CompressionLevel = 0;
    png_bytep* Rows = nullptr;
    const png_color* Palette = nullptr;
    int PaletteSize = 0;
    const png_byte* Alphas = nullptr;  // tRNS of a palette image
    int AlphaCount = 0;
};

struct PngSink {
    std::vector<std::uint8_t>* Bytes = nullptr;
    bool Append(const png_byte* data, std::size_t length) noexcept {
        try {
            Bytes->insert(Bytes->end(), data, data + length);
            return true;
        } catch (...) {
            return false;
        }
    }
};

void WriteToSink(png_structp png, png_bytep data, png_size_t length) {
    auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
    if (!sink->Append(data, length)) png_error(png, "out of memory");
}

void FlushSink(png_structp) {}

[[noreturn]] void FailQuietly(png_structp png, png_const_charp) { png_longjmp(png, 1); }

void IgnoreWarning(png_structp, png_const_charp) {}

bool EncodeWithLibpng(const PngLayout& layout, PngSink* sink) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, FailQuietly, IgnoreWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, sink, WriteToSink, FlushSink);
    png_set_compression_level(png, layout.CompressionLevel);
    png_set_IHDR(png, info, layout.Width, layout.Height, 8, layout.ColourType, layout.InterlaceType,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (layout.Palette) png_set_PLTE(png, info, layout.Palette, layout.PaletteSize);
    if (layout.AlphaCount > 0) png_set_tRNS(png, info, layout.Alphas, layout.AlphaCount, nullptr);
    png_write_info(png, info);
    png_write_image(png, layout.Rows);  // walks the Adam7 passes itself
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// The system colour value 0x00BBGGRR as 0x00RRGGBB.
std::uint32_t RgbOfSystemColour(std::uint32_t systemColour) {
    return ((systemColour & 0xFF) << 16) | (systemColour & 0xFF00) | ((systemColour >> 16) & 0xFF);
}

std::uint32_t SystemColourOf(TColor32 colour) {
    return std::uint32_t(RedOf(colour)) | (std::uint32_t(GreenOf(colour)) << 8) | (std::uint32_t(BlueOf(colour)) << 16);
}

// Image rows plus the palette and transparency a palette image carries.
struct PngPixels {
    int ColourType = PNG_COLOR_TYPE_RGB;
    std::size_t RowBytes = 0;
    std::vector<png_byte> Data;
    std::vector<png_color> Palette;
    std::vector<png_byte> Alphas;
};

PngPixels TrueColourPixels(const Bitmap32& bitmap, bool withAlpha) {
    PngPixels pixels;
    pixels.ColourType = withAlpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB;
    const std::size_t channels = withAlpha ? 4 : 3;
    const std::size_t count = std::size_t(bitmap.Width) * std::size_t(bitmap.Height);
    pixels.RowBytes = std::size_t(bitmap.Width) * channels;
    pixels.Data.resize(count * channels);
    png_byte* out = pixels.Data.data();
    for (std::size_t i = 0; i < count; ++i) {
        const TColor32 c = bitmap.Pixels[i];
        *out++ = RedOf(c);
        *out++ = GreenOf(c);
        *out++ = BlueOf(c);
        if (withAlpha) *out++ = AlphaOf(c);
    }
    return pixels;
}

// A palette picture keys transparency on one colour: the first palette entry
// equal to it is fully transparent, every other entry opaque. The tRNS table
// ends at that entry; entries past its end are opaque by definition.
PngPixels PalettePixels(const Bitmap32& bitmap, bool transparent, std::uint32_t transparentColor) {
    const std::optional<std::uint32_t> keyed =
        transparent ? std::optional<std::uint32_t>(RgbOfSystemColour(transparentColor)) : std::nullopt;
    IndexedPicture picture = ReduceToPalette(bitmap, keyed);
    PngPixels pixels;
    pixels.ColourType = PNG_COLOR_TYPE_PALETTE;
    pixels.RowBytes = std::size_t(bitmap.Width);
    pixels.Data = std::move(picture.Indices);
    for (std::uint32_t rgb : picture.Palette)
        pixels.Palette.push_back({png_byte(rgb >> 16), png_byte(rgb >> 8), png_byte(rgb)});
    if (keyed) {
        for (std::size_t i = 0; i < picture.Palette.size(); ++i) {
            if (picture.Palette[i] != *keyed) continue;
            pixels.Alphas.assign(i + 1, 255);
            pixels.Alphas[i] = 0;
            break;
        }
    }
    return pixels;
}

bool UsableBitmap(const Bitmap32& bitmap) {
    if (bitmap.Empty()) return false;
    const std::uint64_t count = std::uint64_t(bitmap.Width) * std::uint64_t(bitmap.Height);
    // Four bytes a pixel must be addressable; libpng itself refuses sides past its limits.
    if (count > std::numeric_limits<std::size_t>::max() / 4) return false;
    return bitmap.Pixels.size() >= count;
}

}  // namespace

std::vector<std::uint8_t> EncodePng(const Bitmap32& bitmap, bool convertTo8Bit, bool transparent,
                                    std::uint32_t transparentColor, int compressionLevel, int interlaceMethod) {
    if (bitmap.Empty())
        throw Error("A picture of " + std::to_string(bitmap.Width) + " x " + std::to_string(bitmap.Height) +
                    " pixels cannot be stored as PNG.");
    if (!UsableBitmap(bitmap)) throw Error("The picture is too large to be stored as PNG.");
    if (compressionLevel < 0 || compressionLevel > 9)
        throw Error("PNG compression level " + std::to_string(compressionLevel) + " is not between 0 and 9.");
    if (interlaceMethod != 0 && interlaceMethod != 1)
        throw Error("PNG interlace method " + std::to_string(interlaceMethod) + " is neither 0 nor 1.");
    std::vector<std::uint8_t> bytes;
    try {
        const PngPixels pixels = convertTo8Bit ? PalettePixels(bitmap, transparent, transparentColor)
                                               : TrueColourPixels(bitmap, transparent);
        std::vector<png_bytep> rows(std::size_t(bitmap.Height));
        for (std::size_t y = 0; y < rows.size(); ++y)
            rows[y] = const_cast<png_bytep>(pixels.Data.data() + y * pixels.RowBytes);

        PngLayout layout;
        layout.Width = png_uint_32(bitmap.Width);
        layout.Height = png_uint_32(bitmap.Height);
        layout.ColourType = pixels.ColourType;
        layout.InterlaceType = interlaceMethod == 1 ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE;
        layout.CompressionLevel = compressionLevel;
        layout.Rows = rows.data();
        layout.Palette = pixels.Palette.empty() ? nullptr : pixels.Palette.data();
        layout.PaletteSize = int(pixels.Palette.size());
        layout.Alphas = pixels.Alphas.data();
        layout.AlphaCount = int(pixels.Alphas.size());

        bytes.reserve(pixels.Data.size() / 4 + 1024);
        PngSink sink{&bytes};
        if (!EncodeWithLibpng(layout, &sink)) throw Error("libpng could not encode the picture.");
    } catch (const std::bad_alloc&) {
        throw Error("Not enough memory to encode the picture as PNG.");
    }
    return bytes;
}

std::optional<std::vector<std::uint8_t>> BitmapToPng(const Bitmap32& bitmap, bool convertTo8Bit,
                                                     bool transparent, std::uint32_t transparentColor,
                                                     int compressionLevel, int interlaceMethod) {
    try {
        return EncodePng(bitmap, convertTo8Bit, transparent, transparentColor, compressionLevel, interlaceMethod);
    } catch (...) {
        return std::nullopt;
    }
}

void WritePngFile(const Bitmap32& bitmap, bool transparent, TColor32 transparentColor,
                  const std::filesystem::path& fileName, int compressionLevel, int interlaceMethod) {
    std::vector<std::uint8_t> png;
    try {
        png = EncodePng(bitmap, false, transparent, SystemColourOf(transparentColor), compressionLevel, interlaceMethod);
    } catch (const Error& e) {
        // Nothing is created for a picture that cannot be encoded.
        throw Error(FullPathText(fileName) + ": " + e.what());
    }
    WriteWholeFile(fileName, {std::as_bytes(std::span(png.data(), png.size()))});
}

bool SaveBitmapAsPng(const Bitmap32& bitmap, bool transparent, TColor32 transparentColor,
                     const std::filesystem::path& fileName, int compressionLevel,
                     int interlaceMethod) noexcept {
    try {
        WritePngFile(bitmap, transparent, transparentColor, fileName, compressionLevel, interlaceMethod);
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace velmora
