// PNG writing. Pictures without interlace are filtered and deflated here: the filter
// is chosen per band of rows rather than per row, and the pixel data goes through
// libdeflate in one piece (or in parts on several threads, when the caller has them to
// spare), which is several times faster than zlib's streaming deflate for the same
// size. Adam7 pictures go through libpng. libpng reports errors by
// longjmp, so the one frame that calls setjmp (EncodeWithLibpng) holds only plain
// values and pointers: nothing there has a destructor that a longjmp could skip.
#include <libdeflate.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/base/filewrite.h"
#include "core/picture/deflateparts.h"
#include "core/picture/png.h"
#include "core/picture/colourquant.h"

namespace velmora {

namespace {

// Hands the encoder one row at a time.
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
    WorkShare* Share = nullptr;  // threads to deflate the pixel data in parts on, if any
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

// Filtering and deflating without libpng.

constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// libpng's own default limit on either side, kept so both paths refuse the same pictures.
constexpr png_uint_32 kMaxSide = 1000000;
// Filtered pixel data up to this size is deflated in one piece (libdeflate has no
// streaming); beyond it, band by band through zlib, so a huge picture is never held twice.
constexpr std::size_t kWholeDataLimit = std::size_t(64) << 20;
std::atomic<std::size_t> wholeDataLimit{kWholeDataLimit};
// Rows that share one filter: enough to be worth choosing for, few enough to follow a
// picture's changes from an empty border to the figure.
constexpr std::size_t kBandBytes = std::size_t(512) << 10;
// Pixel data deflated on several threads goes in parts of this size: small enough to
// keep two threads busy on one frame to its end, large enough that each part's own
// history costs well under a percent.
constexpr std::size_t kPartBytes = std::size_t(1) << 20;
std::atomic<std::size_t> partBytes{kPartBytes};
// Rows of a band that the choice looks at, spread over it.
constexpr std::size_t kSampledRows = 4;

enum PngFilter : std::uint8_t { kFilterNone = 0, kFilterSub = 1, kFilterUp = 2, kFilterAverage = 3 };

constexpr std::uint64_t kHighBits = 0x8080808080808080ull;

std::uint64_t Load8(const std::uint8_t* p) {
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

void Store8(std::uint8_t* p, std::uint64_t v) { std::memcpy(p, &v, sizeof v); }

// Eight byte-wise differences a - b (mod 256) at once, no borrow crossing bytes.
std::uint64_t SubtractBytes(std::uint64_t a, std::uint64_t b) {
    return ((a | kHighBits) - (b & ~kHighBits)) ^ ((a ^ ~b) & kHighBits);
}

// Eight byte-wise (a + b) >> 1 at once.
std::uint64_t AverageBytes(std::uint64_t a, std::uint64_t b) {
    return (a & b) + (((a ^ b) & ~0x0101010101010101ull) >> 1);
}

// One row through `filter`; `prev` is the row above (all zero above the first row).
void FilterRow(PngFilter filter, const std::uint8_t* cur, const std::uint8_t* prev, std::size_t n, std::size_t bpp,
               std::uint8_t* out) {
    std::size_t i = 0;
    switch (filter) {
        case kFilterNone:
            std::memcpy(out, cur, n);
            return;
        case kFilterSub:
            for (; i < bpp && i < n; ++i) out[i] = cur[i];
            for (; i + 8 <= n; i += 8) Store8(out + i, SubtractBytes(Load8(cur + i), Load8(cur + i - bpp)));
            for (; i < n; ++i) out[i] = std::uint8_t(cur[i] - cur[i - bpp]);
            return;
        case kFilterUp:
            for (; i + 8 <= n; i += 8) Store8(out + i, SubtractBytes(Load8(cur + i), Load8(prev + i)));
            for (; i < n; ++i) out[i] = std::uint8_t(cur[i] - prev[i]);
            return;
        case kFilterAverage:
            for (; i < bpp && i < n; ++i) out[i] = std::uint8_t(cur[i] - (prev[i] >> 1));
            for (; i + 8 <= n; i += 8)
                Store8(out + i, SubtractBytes(Load8(cur + i), AverageBytes(Load8(cur + i - bpp), Load8(prev + i))));
            for (; i < n; ++i) out[i] = std::uint8_t(cur[i] - ((cur[i - bpp] + prev[i]) >> 1));
            return;
    }
}

// The usual estimate of how well a filtered row deflates: the sum of its bytes taken
// as signed distances from 0.
std::uint64_t Cost(const std::uint8_t* bytes, std::size_t n) {
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i < n; ++i) sum += bytes[i] < 128 ? bytes[i] : 256u - bytes[i];
    return sum;
}

int LibdeflateLevel(int zlibLevel) {
    // libdeflate's level 4 deflates art about as small as zlib's 5 and 6, at about
    // zlib's level 1 speed; 0 stores, and the rest keep their order.
    static constexpr int kLevels[10] = {0, 1, 2, 3, 4, 4, 4, 6, 8, 10};
    return kLevels[zlibLevel];
}

bool WriteChunk(PngSink& sink, const char (&type)[5], const std::uint8_t* data, std::size_t length) {
    std::uint8_t head[8];
    const auto length32 = std::uint32_t(length);
    for (int i = 0; i < 4; ++i) head[i] = std::uint8_t(length32 >> (24 - 8 * i));
    std::memcpy(head + 4, type, 4);
    std::uint32_t crc = libdeflate_crc32(0, head + 4, 4);
    if (length > 0) crc = libdeflate_crc32(crc, data, length);  // a null buffer would restart it
    std::uint8_t tail[4];
    for (int i = 0; i < 4; ++i) tail[i] = std::uint8_t(crc >> (24 - 8 * i));
    return sink.Append(head, sizeof head) && (length == 0 || sink.Append(data, length)) &&
           sink.Append(tail, sizeof tail);
}

// The image's rows, filtered and wrapped in a zlib stream, out to a sink as IDAT chunks.
class PixelDataWriter {
public:
    PixelDataWriter(const PngLayout& layout, PngSink& sink, std::size_t rowBytes, std::size_t bpp)
        : layout_(layout), sink_(sink), rowBytes_(rowBytes), bpp_(bpp) {}

    // False when a row could not be had or the sink failed.
    bool Write() {
        const std::size_t lineBytes = rowBytes_ + 1;
        const std::size_t total = lineBytes * layout_.Height;
        const bool whole = total / lineBytes == layout_.Height && total <= wholeDataLimit.load(std::memory_order_relaxed);
        const std::size_t bandRows = std::clamp<std::size_t>(kBandBytes / lineBytes, 1, layout_.Height);
        above_.assign(rowBytes_, 0);
        band_.resize(bandRows * rowBytes_);
        // Not cleared first: every byte is written before it is read.
        filteredSize_ = whole ? total : bandRows * lineBytes;
        filtered_ = std::make_unique_for_overwrite<std::uint8_t[]>(filteredSize_);
        if (!whole && !StartStream()) return false;
        std::size_t at = 0;
        for (png_uint_32 y = 0; y < layout_.Height;) {
            const std::size_t rows = std::min<std::size_t>(bandRows, layout_.Height - y);
            for (std::size_t r = 0; r < rows; ++r) {
                const png_byte* row = layout_.Rows.RowAt(layout_.Rows.Source, png_uint_32(y + r));
                if (!row) return false;
                std::memcpy(band_.data() + r * rowBytes_, row, rowBytes_);
            }
            if (!whole) at = 0;
            FilterBand(rows, filtered_.get() + at);
            at += rows * lineBytes;
            y += png_uint_32(rows);
            if (!whole && !DeflateBand(at, y == layout_.Height)) return false;
        }
        return whole ? DeflateWhole() : true;
    }

    ~PixelDataWriter() {
        if (streaming_) deflateEnd(&stream_);
    }
    PixelDataWriter(const PixelDataWriter&) = delete;
    PixelDataWriter& operator=(const PixelDataWriter&) = delete;

private:
    // One filter for the band, the one whose sample of rows adds up least. Palette
    // pictures stay unfiltered, as filtering indices rarely helps.
    PngFilter ChooseFilter(std::size_t rows) {
        if (layout_.ColourType == PNG_COLOR_TYPE_PALETTE || layout_.CompressionLevel == 0) return kFilterNone;
        constexpr PngFilter kChoices[] = {kFilterNone, kFilterSub, kFilterUp, kFilterAverage};
        std::array<std::uint64_t, std::size(kChoices)> costs{};
        scratch_.resize(rowBytes_);
        const std::size_t step = std::max<std::size_t>(1, rows / kSampledRows);
        for (std::size_t r = 0; r < rows; r += step) {
            const std::uint8_t* cur = band_.data() + r * rowBytes_;
            const std::uint8_t* prev = r == 0 ? above_.data() : cur - rowBytes_;
            for (std::size_t f = 0; f < std::size(kChoices); ++f) {
                FilterRow(kChoices[f], cur, prev, rowBytes_, bpp_, scratch_.data());
                costs[f] += Cost(scratch_.data(), rowBytes_);
            }
        }
        return kChoices[std::size_t(std::min_element(costs.begin(), costs.end()) - costs.begin())];
    }

    void FilterBand(std::size_t rows, std::uint8_t* out) {
        const PngFilter filter = ChooseFilter(rows);
        for (std::size_t r = 0; r < rows; ++r) {
            const std::uint8_t* cur = band_.data() + r * rowBytes_;
            const std::uint8_t* prev = r == 0 ? above_.data() : cur - rowBytes_;
            out[r * (rowBytes_ + 1)] = filter;
            FilterRow(filter, cur, prev, rowBytes_, bpp_, out + r * (rowBytes_ + 1) + 1);
        }
        std::memcpy(above_.data(), band_.data() + (rows - 1) * rowBytes_, rowBytes_);
    }

    bool DeflateWhole() {
        const std::size_t part = partBytes.load(std::memory_order_relaxed);
        if (layout_.Share && filteredSize_ > part) {
            const std::vector<std::uint8_t> stream = ZlibInParts(
                std::span(filtered_.get(), filteredSize_), LibdeflateLevel(layout_.CompressionLevel), part, *layout_.Share);
            filtered_.reset();
            return WriteIdat(stream.data(), stream.size());
        }
        struct Free {
            void operator()(libdeflate_compressor* c) const noexcept { libdeflate_free_compressor(c); }
        };
        const std::unique_ptr<libdeflate_compressor, Free> compressor(
            libdeflate_alloc_compressor(LibdeflateLevel(layout_.CompressionLevel)));
        if (!compressor) throw std::bad_alloc();
        // Most pictures deflate to a fraction of their data: try a buffer that small first.
        std::size_t capacity = filteredSize_ / 4 + 1024;
        auto out = std::make_unique_for_overwrite<std::uint8_t[]>(capacity);
        std::size_t length =
            libdeflate_zlib_compress(compressor.get(), filtered_.get(), filteredSize_, out.get(), capacity);
        if (length == 0) {
            out.reset();
            capacity = libdeflate_zlib_compress_bound(compressor.get(), filteredSize_);
            out = std::make_unique_for_overwrite<std::uint8_t[]>(capacity);
            length = libdeflate_zlib_compress(compressor.get(), filtered_.get(), filteredSize_, out.get(), capacity);
        }
        if (length == 0) return false;
        filtered_.reset();
        return WriteIdat(out.get(), length);
    }

    bool StartStream() {
        if (deflateInit(&stream_, layout_.CompressionLevel) != Z_OK) return false;
        streaming_ = true;
        chunk_.resize(std::size_t(1) << 18);
        return true;
    }

    bool DeflateBand(std::size_t length, bool last) {
        stream_.next_in = filtered_.get();
        stream_.avail_in = uInt(length);
        const int flush = last ? Z_FINISH : Z_NO_FLUSH;
        for (;;) {
            stream_.next_out = chunk_.data();
            stream_.avail_out = uInt(chunk_.size());
            const int rc = deflate(&stream_, flush);
            if (rc == Z_STREAM_ERROR) return false;
            const std::size_t made = chunk_.size() - stream_.avail_out;
            if (made > 0 && !WriteIdat(chunk_.data(), made)) return false;
            if (last ? rc == Z_STREAM_END : stream_.avail_in == 0 && stream_.avail_out != 0) return true;
        }
    }

    bool WriteIdat(const std::uint8_t* data, std::size_t length) {
        // Chunks hold at most 2^31 - 1 bytes.
        constexpr std::size_t kMaxChunk = std::size_t(1) << 30;
        for (std::size_t at = 0; at < length; at += kMaxChunk)
            if (!WriteChunk(sink_, "IDAT", data + at, std::min(kMaxChunk, length - at))) return false;
        return true;
    }

private:
    const PngLayout& layout_;
    PngSink& sink_;
    std::size_t rowBytes_;
    std::size_t bpp_;
    std::vector<std::uint8_t> band_;      // the band's rows as given
    std::vector<std::uint8_t> above_;     // the row above the band
    std::unique_ptr<std::uint8_t[]> filtered_;  // filter bytes and filtered rows
    std::size_t filteredSize_ = 0;
    std::vector<std::uint8_t> scratch_;
    std::vector<std::uint8_t> chunk_;
    z_stream stream_{};
    bool streaming_ = false;
};

// A picture without interlace, chunk by chunk. False, with nothing more written, when a
// row could not be had or the sink failed; may throw std::bad_alloc.
bool EncodeDirect(const PngLayout& layout, PngSink* sink) {
    if (layout.Width == 0 || layout.Height == 0 || layout.Width > kMaxSide || layout.Height > kMaxSide) return false;
    const std::size_t bpp = layout.ColourType == PNG_COLOR_TYPE_PALETTE ? 1
                            : layout.ColourType == PNG_COLOR_TYPE_RGB_ALPHA ? 4
                                                                            : 3;
    if (!sink->Append(kPngSignature, sizeof kPngSignature)) return false;
    std::uint8_t header[13];
    for (int i = 0; i < 4; ++i) {
        header[i] = std::uint8_t(layout.Width >> (24 - 8 * i));
        header[4 + i] = std::uint8_t(layout.Height >> (24 - 8 * i));
    }
    header[8] = 8;
    header[9] = std::uint8_t(layout.ColourType);
    header[10] = header[11] = header[12] = 0;
    if (!WriteChunk(*sink, "IHDR", header, sizeof header)) return false;
    if (layout.Palette) {
        std::vector<std::uint8_t> palette;
        for (int i = 0; i < layout.PaletteSize; ++i)
            palette.insert(palette.end(), {layout.Palette[i].red, layout.Palette[i].green, layout.Palette[i].blue});
        if (!WriteChunk(*sink, "PLTE", palette.data(), palette.size())) return false;
    }
    if (layout.AlphaCount > 0 &&
        !WriteChunk(*sink, "tRNS", layout.Alphas, std::size_t(layout.AlphaCount)))
        return false;
    PixelDataWriter pixels(layout, *sink, std::size_t(layout.Width) * bpp, bpp);
    return pixels.Write() && WriteChunk(*sink, "IEND", nullptr, 0);
}

bool EncodePicture(const PngLayout& layout, PngSink* sink) {
    return layout.InterlaceType == PNG_INTERLACE_NONE ? EncodeDirect(layout, sink) : EncodeWithLibpng(layout, sink);
}

// The system colour value 0x00BBGGRR as 0x00RRGGBB.
std::uint32_t RgbOfSystemColour(std::uint32_t systemColour) {
    return ((systemColour & 0xFF) << 16) | (systemColour & 0xFF00) | ((systemColour >> 16) & 0xFF);
}

std::uint32_t SystemColourOf(Rgba32 colour) {
    return std::uint32_t(RedOf(colour)) | (std::uint32_t(GreenOf(colour)) << 8) | (std::uint32_t(BlueOf(colour)) << 16);
}

// The palette and transparency of a palette image, with its index rows.
struct PalettePicture {
    std::size_t RowBytes = 0;
    std::vector<png_byte> Data;
    std::vector<png_color> Palette;
    std::vector<png_byte> Alphas;
};

// Pixels as red, green, blue and alpha bytes: a whole pixel at a time, which compilers
// turn into vector code.
void RgbaBytes(const Rgba32* in, std::int32_t width, png_byte* out) {
    for (std::int32_t x = 0; x < width; ++x) {
        const Rgba32 c = in[x];
        const std::uint32_t bytes = std::uint32_t(RedOf(c)) | std::uint32_t(GreenOf(c)) << 8 |
                                    std::uint32_t(BlueOf(c)) << 16 | std::uint32_t(AlphaOf(c)) << 24;
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(out + 4 * std::size_t(x), &bytes, 4);
        } else {
            out[4 * std::size_t(x)] = RedOf(c);
            out[4 * std::size_t(x) + 1] = GreenOf(c);
            out[4 * std::size_t(x) + 2] = BlueOf(c);
            out[4 * std::size_t(x) + 3] = AlphaOf(c);
        }
    }
}

// One row of the bitmap at a time as red, green, blue (and alpha) bytes.
struct TrueColourRows {
    const Bitmap32* Bitmap = nullptr;
    bool WithAlpha = false;
    std::vector<png_byte> Row;

    static const png_byte* At(void* source, png_uint_32 y) noexcept {
        auto* self = static_cast<TrueColourRows*>(source);
        const Bitmap32& bitmap = *self->Bitmap;
        const Rgba32* in = bitmap.Pixels.data() + std::size_t(y) * std::size_t(bitmap.Width);
        png_byte* out = self->Row.data();
        if (self->WithAlpha) {
            RgbaBytes(in, bitmap.Width, out);
            return out;
        }
        for (std::int32_t x = 0; x < bitmap.Width; ++x) {
            const Rgba32 c = in[x];
            *out++ = RedOf(c);
            *out++ = GreenOf(c);
            *out++ = BlueOf(c);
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
            RgbaBytes((*self->Source)(std::int32_t(y)), self->Width, self->Row.data());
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
        if (!EncodePicture(layout, &sink))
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

void WritePngFile(const Bitmap32& bitmap, bool transparent, Rgba32 transparentColor,
                  const std::filesystem::path& fileName, int compressionLevel, int interlaceMethod,
                  const WriteOptions& write) {
    try {
        // Nothing is created for a picture that cannot be encoded.
        CheckEncodable(bitmap, compressionLevel, interlaceMethod);
    } catch (const Error& e) {
        throw e.Within(FullPathText(fileName) + ": ", fileName);
    }
    // The encoder writes straight into the file as the rows are compressed.
    AtomicFileWriter file(fileName, write);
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
                  int compressionLevel, WorkShare* share) {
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
    layout.Share = share;
    SourceRows source;
    source.Source = &rows;
    source.Width = width;
    source.Row.resize(std::size_t(width) * 4);
    layout.Rows = {SourceRows::At, &source};
    FileSink sink(file);
    try {
        if (EncodePicture(layout, &sink)) return;
    } catch (const std::bad_alloc&) {
        throw Error(ErrorCode::OutOfMemory,
                    FullPathText(file.FinalPath()) + ": Not enough memory to encode the picture as PNG.",
                    file.FinalPath());
    }
    if (source.Failed) std::rethrow_exception(source.Failed);
    if (sink.Failure) throw *sink.Failure;  // the writer's own text names the file
    throw Error(ErrorCode::Library, FullPathText(file.FinalPath()) + ": libpng could not encode the picture.",
                file.FinalPath());
}

void SetPngWholeDataLimitForTesting(std::optional<std::size_t> bytes) {
    wholeDataLimit.store(bytes.value_or(kWholeDataLimit), std::memory_order_relaxed);
}

void SetPngPartBytesForTesting(std::optional<std::size_t> bytes) {
    partBytes.store(std::max<std::size_t>(1, bytes.value_or(kPartBytes)), std::memory_order_relaxed);
}

}  // namespace velmora
