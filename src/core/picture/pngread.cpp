// PNG reading through libpng. libpng reports errors by longjmp, so the two frames
// that call setjmp (ReadHeader, ReadRows) hold only plain values and pointers:
// nothing there has a destructor that a longjmp could skip. The text of an error is
// copied into the reader's own buffer before the jump.
//
// Not libpng's simplified API (png_image): it decodes the whole picture in one call, so
// a stop would not be heard until the end; it cannot be told to skip ancillary chunks
// or to cap their size; and it converts 8-bit colours to sRGB by the file's gAMA, where
// Velmora keeps the colours the file stores.
#include "core/picture/pngread.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "core/base/bitmaplimits.h"
#include "core/base/filewrite.h"
#include "core/base/inputfile.h"

namespace velmora {

namespace {

// Larger chunks than this (ancillary text, profiles) are refused by libpng instead of
// being allocated; the image data comes in many chunks and is not affected.
constexpr png_alloc_size_t kMaxChunkBytes = png_alloc_size_t(16) << 20;

struct ReadState {
    const std::uint8_t* Data = nullptr;
    std::size_t Size = 0;
    std::size_t At = 0;
    const CancelToken* Cancel = nullptr;
    bool Cancelled = false;
    char Message[160] = {};
};

void FailReading(png_structp png, png_const_charp message) {
    auto* state = static_cast<ReadState*>(png_get_error_ptr(png));
    std::strncpy(state->Message, message ? message : "unknown libpng error", sizeof state->Message - 1);
    png_longjmp(png, 1);
}

void IgnoreWarning(png_structp, png_const_charp) {}

void ReadFromMemory(png_structp png, png_bytep out, png_size_t length) {
    auto* state = static_cast<ReadState*>(png_get_io_ptr(png));
    // libpng reads the image data a few KiB at a time, so a stop is heard within a row or two.
    if (state->Cancel->Requested()) {
        state->Cancelled = true;
        png_error(png, "cancelled");
    }
    if (length > state->Size - state->At) png_error(png, "the file ends before the picture does");
    std::memcpy(out, state->Data + state->At, length);
    state->At += length;
}

struct Header {
    png_uint_32 Width = 0;
    png_uint_32 Height = 0;
    bool Good = false;
};

// Reads the chunks up to the image data and asks for every pixel as blue, green, red,
// alpha bytes - the memory order of Rgba32.
Header ReadHeader(png_structp png, png_infop info, png_uint_32 maxSide) {
    Header header;
    if (setjmp(png_jmpbuf(png))) return header;
    png_set_user_limits(png, maxSide, maxSide);
    png_set_chunk_malloc_max(png, kMaxChunkBytes);
    // Only the pixels and their transparency matter: text, profiles, suggested palettes
    // and the rest are skipped unread instead of allocated.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_set_chunk_cache_max(png, 16);
    png_read_info(png, info);
    int bitDepth = 0, colourType = 0;
    png_get_IHDR(png, info, &header.Width, &header.Height, &bitDepth, &colourType, nullptr, nullptr, nullptr);
    const bool hasTrns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    png_set_expand(png);
    png_set_strip_16(png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    if ((colourType & PNG_COLOR_MASK_ALPHA) == 0 && !hasTrns) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_bgr(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    header.Good = png_get_rowbytes(png, info) == png_size_t(header.Width) * 4;
    if (!header.Good) std::strncpy(static_cast<ReadState*>(png_get_error_ptr(png))->Message,
                                   "its pixels do not come out as four bytes each", 159);
    return header;
}

bool ReadRows(png_structp png, png_bytepp rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_image(png, rows);
    return true;
}

struct ReadStructs {
    png_structp Png = nullptr;
    png_infop Info = nullptr;
    ~ReadStructs() { png_destroy_read_struct(&Png, Info ? &Info : nullptr, nullptr); }
};

// Every chunk up to IEND must fit in the file as its length says: libpng would otherwise
// allocate what a lying length asks before finding the file too short.
void CheckChunkLengths(std::span<const std::uint8_t> bytes) {
    std::size_t at = 8;
    while (bytes.size() - at >= 8) {
        const std::uint32_t length = (std::uint32_t(bytes[at]) << 24) | (std::uint32_t(bytes[at + 1]) << 16) |
                                     (std::uint32_t(bytes[at + 2]) << 8) | bytes[at + 3];
        const std::string type(reinterpret_cast<const char*>(bytes.data() + at + 4), 4);
        const std::size_t room = bytes.size() - at - 8;
        if (length > 0x7FFFFFFFu || length > room || room - length < 4) {
            std::string shown;
            for (char c : type) shown += std::isalpha(static_cast<unsigned char>(c)) ? c : '?';
            throw Error(ErrorCode::Damaged, "it is not a PNG picture that can be read: its " + shown + " chunk declares " +
                                                std::to_string(length) + " bytes, more than the " +
                                                std::to_string(bytes.size()) + "-byte file holds");
        }
        if (type == "IEND") return;
        at += 12 + std::size_t(length);
    }
}

}  // namespace

Bitmap32 DecodePng(std::span<const std::uint8_t> bytes, const BitmapLimits& limits, const CancelToken& cancel) {
    if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0)
        throw Error(ErrorCode::Damaged, "it is not a PNG picture (the PNG signature is missing)");
    CheckChunkLengths(bytes);
    ReadState state;
    state.Data = bytes.data();
    state.Size = bytes.size();
    state.Cancel = &cancel;
    ReadStructs structs;
    structs.Png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, FailReading, IgnoreWarning);
    if (!structs.Png) throw Error(ErrorCode::Library, "libpng could not start reading");
    structs.Info = png_create_info_struct(structs.Png);
    if (!structs.Info) throw Error(ErrorCode::Library, "libpng could not start reading");
    png_set_read_fn(structs.Png, &state, ReadFromMemory);

    const png_uint_32 maxSide = limits.MaxSide > 0 && limits.MaxSide < 0x7FFFFFFF ? png_uint_32(limits.MaxSide) : 0x7FFFFFFF;
    const Header header = ReadHeader(structs.Png, structs.Info, maxSide);
    if (state.Cancelled) throw CancelledError(kPngReadCancelledText);
    if (!header.Good) throw Error(ErrorCode::Damaged, std::string("it is not a PNG picture that can be read: ") + state.Message);
    CheckBitmapSize(header.Width, header.Height, limits);

    Bitmap32 bitmap;
    bitmap.Width = std::int32_t(header.Width);
    bitmap.Height = std::int32_t(header.Height);
    bitmap.Pixels.assign(std::size_t(header.Width) * header.Height, 0u);
    std::vector<png_bytep> rows(header.Height);
    for (png_uint_32 y = 0; y < header.Height; ++y)
        rows[y] = reinterpret_cast<png_bytep>(bitmap.Pixels.data() + std::size_t(y) * header.Width);
    if (!ReadRows(structs.Png, rows.data())) {
        if (state.Cancelled) throw CancelledError(kPngReadCancelledText);
        throw Error(ErrorCode::Damaged, std::string("it is not a PNG picture that can be read: ") + state.Message);
    }
    return bitmap;
}

Bitmap32 ReadPngFile(const std::filesystem::path& path, const BitmapLimits& limits, const CancelToken& cancel) {
    // A picture within the limits compresses to far less than four bytes a pixel plus chunks.
    const std::uint64_t most = std::uint64_t(limits.MaxPixels) * 8 + (std::uint64_t(1) << 20);
    const std::string bytes = ReadInputFile(path, most, "a picture", cancel, kPngReadCancelledText);
    try {
        return DecodePng({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, limits, cancel);
    } catch (const Error& e) {
        if (e.Code() == ErrorCode::Cancelled) throw;
        throw Error(e.Code(), "Cannot read \"" + FullPathText(path) + "\": " + e.what() + ".", path);
    }
}

PngSize ReadPngFileSize(const std::filesystem::path& path) {
    const std::string head = ReadInputFileStart(path, 24);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(head.data());
    auto big = [&](std::size_t at) {
        return (std::uint32_t(bytes[at]) << 24) | (std::uint32_t(bytes[at + 1]) << 16) | (std::uint32_t(bytes[at + 2]) << 8) | bytes[at + 3];
    };
    if (head.size() < 8 || png_sig_cmp(bytes, 0, 8) != 0)
        throw Error(ErrorCode::Damaged, "Cannot read \"" + FullPathText(path) + "\": it is not a PNG picture (the PNG signature is missing).", path);
    if (head.size() < 24 || head.compare(12, 4, "IHDR") != 0)
        throw Error(ErrorCode::Damaged, "Cannot read \"" + FullPathText(path) + "\": it is not a PNG picture that can be read: it does not begin with its header.", path);
    return {std::int64_t(big(16)), std::int64_t(big(20))};
}

}  // namespace velmora
