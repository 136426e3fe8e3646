// PNG through libpng. libpng reports errors by longjmp, so the one frame that
// calls setjmp (EncodeWithLibpng) holds only plain values and pointers: nothing
// there has a destructor that a longjmp could skip.
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <limits>
#include <exception>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/base/filewrite.h"
#include "core/picture/png.h"
#include "core/picture/quantize.h"

namespace velmora {

namespace {

// Hands libpng one row at a time, so a picture is never held a second time in full.
// A null row stops the encoding.
struct PngRows {
    const png_byte* (*RowAt)(void* source, png_uint_32 y) noexcept = nullptr;
    void* Source = nullptr;
};

// Everything libpng needs, prepared beforehand by ordinary C++ code.
struct PngLayout {
    png_uint_32 Width = 0;
    png_uint_32 Height = 0;
    int ColourType = PNG_COLOR_TYPE_RGB;
    int InterlaceType = PNG_INTERLACE_NONE;
    int CompressionLevel = 0;
    PngRows Rows;
    const png_color* Palette = nullptr;
    int PaletteSize = 0;
    const png_byte* Alphas = nullptr;  // tRNS of a palette image
    int AlphaCount = 0;
};

// Where the encoded bytes go: a vector in memory or an output file. Append never
// throws (libpng must not be unwound by an exception); a failure is kept for later.
class PngSink {
public:
    virtual ~PngSink() = default;
    virtual bool Append(const png_byte* data, std::size_t length) noexcept = 0;
    std::optional<Error> Failure;  // what to report, when Append failed
};

class MemorySink final : public PngSink {
public:
    explicit MemorySink(std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
    bool Append(const png_byte* data, std::size_t length) noexcept override {
        try {
            bytes_.insert(bytes_.end(), data, data + length);
            return true;
        } catch (...) {
            Failure = Error(ErrorCode::OutOfMemory, "Not enough memory to encode the picture as PNG.");
            return false;
        }
    }

private:
    std::vector<std::uint8_t>& bytes_;
};

class FileSink final : public PngSink {
public:
    explicit FileSink(AtomicFileWriter& file) : file_(file) {}
    bool Append(const png_byte* data, std::size_t length) noexcept override {
        try {
            file_.Write(std::as_bytes(std::span(data, length)));
            return true;
        } catch (const Error& e) {
            Failure = e;
            return false;
        } catch (const std::exception& e) {
            Failure = Error(ErrorCode::Write, e.what());
            return false;
        } catch (...) {
            Failure = Error(ErrorCode::Write, "Cannot write the PNG file.");
            return false;
        }
    }

private:
    AtomicFileWriter& file_;
};

void WriteToSink(png_structp png, png_bytep data, png_size_t length) {
    auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
    if (!sink->Append(data, length)) png_error(png, "output failed");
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
    // With Adam7 libpng takes every full row once per pass and picks the pass's pixels itself.
    const int passes = png_set_interlace_handling(png);
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < layout.Height; ++y) {
            const png_byte* row = layout.Rows.RowAt(layout.Rows.Source, y);
            if (!row) png_error(png, "no row");  // the row's source failed and kept why
            png_write_row(png, row);
        }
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

// The palette and transparency of a palette image, with its index rows.
struct PalettePicture {
    std::size_t RowBytes = 0;
    std::vector<png_byte> Data;
    std::vector<png_color> Palette;
    std::vector<png_byte> Alphas;
};

// One row of the bitmap at a time as red, green, blue (and alpha) bytes.
struct TrueColourRows {
    const Bitmap32* Bitmap = nullptr;
    bool WithAlpha = false;
    std::vector<png_byte> Row;

    static const png_byte* At(void* source, png_uint_32 y) noexcept {
        auto* self = static_cast<TrueColourRows*>(source);
        const Bitmap32& bitmap = *self->Bitmap;
        const TColor32* in = bitmap.Pixels.data() + std::size_t(y) * std::size_t(bitmap.Width);
        png_byte* out = self->Row.data();
        for (std::int32_t x = 0; x < bitmap.Width; ++x) {
            const TColor32 c = in[x];
            *out++ = RedOf(c);
            *out++ = GreenOf(c);
            *out++ = BlueOf(c);
            if (self->WithAlpha) *out++ = AlphaOf(c);
        }
        return self->Row.data();
    }
};

// Rows asked of a PngRowSource, which may throw: the exception is kept for after
// libpng, which must not be unwound by one.
struct SourceRows {
    const PngRowSource* Source = nullptr;
    std::int32_t Width = 0;
    std::vector<png_byte> Row;
    std::exception_ptr Failed;

    static const png_byte* At(void* source, png_uint_32 y) noexcept {
        auto* self = static_cast<SourceRows*>(source);
        try {
            const TColor32* in = (*self->Source)(std::int32_t(y));
            png_byte* out = self->Row.data();
            for (std::int32_t x = 0; x < self->Width; ++x) {
                const TColor32 c = in[x];
                *out++ = RedOf(c);
                *out++ = GreenOf(c);
                *out++ = BlueOf(c);
                *out++ = AlphaOf(c);
            }
            return self->Row.data();
        } catch (...) {
            self->Failed = std::current_exception();
            return nullptr;
        }
    }
};

const png_byte* PaletteRowAt(void* source, png_uint_32 y) noexcept {
    const auto* picture = static_cast<const PalettePicture*>(source);
    return picture->Data.data() + std::size_t(y) * picture->RowBytes;
}

// A palette picture keys transparency on one colour: the first palette entry
// equal to it is fully transparent, every other entry opaque. The tRNS table
// ends at that entry; entries past its end are opaque by definition.
PalettePicture PalettePixels(const Bitmap32& bitmap, bool transparent, std::uint32_t transparentColor) {
    const std::optional<std::uint32_t> keyed =
        transparent ? std::optional<std::uint32_t>(RgbOfSystemColour(transparentColor)) : std::nullopt;
    IndexedPicture picture = ReduceToPalette(bitmap, keyed);
    PalettePicture pixels;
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

void CheckEncodable(const Bitmap32& bitmap, int compressionLevel, int interlaceMethod) {
    if (bitmap.Empty())
        throw Error(ErrorCode::BadValue, "A picture of " + std::to_string(bitmap.Width) + " x " +
                                             std::to_string(bitmap.Height) + " pixels cannot be stored as PNG.");
    const std::uint64_t count = std::uint64_t(bitmap.Width) * std::uint64_t(bitmap.Height);
    // Four bytes a pixel must be addressable; libpng itself refuses sides past its limits.
    if (count > std::numeric_limits<std::size_t>::max() / 4)
        throw Error(ErrorCode::TooLarge, "The picture is too large to be stored as PNG.");
    if (bitmap.Pixels.size() < count)
        throw Error(ErrorCode::Internal, "The picture holds fewer pixels than its size.");
    if (compressionLevel < 0 || compressionLevel > 9)
        throw Error(ErrorCode::BadValue,
                    "PNG compression level " + std::to_string(compressionLevel) + " is not between 0 and 9.");
    if (interlaceMethod != 0 && interlaceMethod != 1)
        throw Error(ErrorCode::BadValue,
                    "PNG interlace method " + std::to_string(interlaceMethod) + " is neither 0 nor 1.");
}

// Encodes into the sink; throws Error with the sink's failure or libpng's refusal.
void Encode(const Bitmap32& bitmap, bool convertTo8Bit, bool transparent, std::uint32_t transparentColor,
            int compressionLevel, int interlaceMethod, PngSink& sink) {
    CheckEncodable(bitmap, compressionLevel, interlaceMethod);
    PngLayout layout;
    layout.Width = png_uint_32(bitmap.Width);
    layout.Height = png_uint_32(bitmap.Height);
    layout.InterlaceType = interlaceMethod == 1 ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE;
    layout.CompressionLevel = compressionLevel;
    try {
        // Only one of the two is filled; both live until libpng is done with their rows.
        TrueColourRows trueColour;
        PalettePicture palette;
        if (convertTo8Bit) {
            palette = PalettePixels(bitmap, transparent, transparentColor);
            layout.ColourType = PNG_COLOR_TYPE_PALETTE;
            layout.Rows = {PaletteRowAt, &palette};
            layout.Palette = palette.Palette.empty() ? nullptr : palette.Palette.data();
            layout.PaletteSize = int(palette.Palette.size());
            layout.Alphas = palette.Alphas.data();
            layout.AlphaCount = int(palette.Alphas.size());
        } else {
            trueColour.Bitmap = &bitmap;
            trueColour.WithAlpha = transparent;
            trueColour.Row.resize(std::size_t(bitmap.Width) * (transparent ? 4 : 3));
            layout.ColourType = transparent ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB;
            layout.Rows = {TrueColourRows::At, &trueColour};
        }
        if (!EncodeWithLibpng(layout, &sink))
            throw sink.Failure.value_or(Error(ErrorCode::Library, "libpng could not encode the picture."));
    } catch (const std::bad_alloc&) {
        throw Error(ErrorCode::OutOfMemory, "Not enough memory to encode the picture as PNG.");
    }
}

}  // namespace

std::vector<std::uint8_t> EncodePng(const Bitmap32& bitmap, bool convertTo8Bit, bool transparent,
                                    std::uint32_t transparentColor, int compressionLevel, int interlaceMethod) {
    std::vector<std::uint8_t> bytes;
    MemorySink sink(bytes);
    Encode(bitmap, convertTo8Bit, transparent, transparentColor, compressionLevel, interlaceMethod, sink);
    return bytes;
}

void WritePngFile(const Bitmap32& bitmap, bool transparent, TColor32 transparentColor,
                  const std::filesystem::path& fileName, int compressionLevel, int interlaceMethod) {
    try {
        // Nothing is created for a picture that cannot be encoded.
        CheckEncodable(bitmap, compressionLevel, interlaceMethod);
    } catch (const Error& e) {
        throw e.Within(FullPathText(fileName) + ": ", fileName);
    }
    // The encoder writes straight into the file as the rows are compressed.
    AtomicFileWriter file(fileName);
    FileSink sink(file);
    try {
        Encode(bitmap, false, transparent, SystemColourOf(transparentColor), compressionLevel, interlaceMethod, sink);
    } catch (const Error& e) {
        if (sink.Failure) throw;  // the writer's own text names the file
        throw e.Within(FullPathText(fileName) + ": ", fileName);
    }
    file.Commit();
}

void WritePngRows(std::int32_t width, std::int32_t height, const PngRowSource& rows, AtomicFileWriter& file,
                  int compressionLevel) {
    if (width <= 0 || height <= 0 || std::uint64_t(width) * std::uint64_t(height) > std::numeric_limits<std::size_t>::max() / 4)
        throw Error(ErrorCode::BadValue, FullPathText(file.FinalPath()) + ": A picture of " + std::to_string(width) + " x " + std::to_string(height) +
                    " pixels cannot be stored as PNG.");
    if (compressionLevel < 0 || compressionLevel > 9)
        throw Error(ErrorCode::BadValue, FullPathText(file.FinalPath()) + ": PNG compression level " + std::to_string(compressionLevel) +
                    " is not between 0 and 9.");
    PngLayout layout;
    layout.Width = png_uint_32(width);
    layout.Height = png_uint_32(height);
    layout.ColourType = PNG_COLOR_TYPE_RGB_ALPHA;
    layout.CompressionLevel = compressionLevel;
    SourceRows source;
    source.Source = &rows;
    source.Width = width;
    source.Row.resize(std::size_t(width) * 4);
    layout.Rows = {SourceRows::At, &source};
    FileSink sink(file);
    if (EncodeWithLibpng(layout, &sink)) return;
    if (source.Failed) std::rethrow_exception(source.Failed);
    if (sink.Failure) throw *sink.Failure;  // the writer's own text names the file
    throw Error(ErrorCode::Library, FullPathText(file.FinalPath()) + ": libpng could not encode the picture.",
                file.FinalPath());
}

}  // namespace velmora
