#include "core/format/animdata.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <system_error>
#include <utility>

#include "core/base/lebytes.h"

namespace velmora {

namespace {

constexpr std::uint8_t kMagic[4] = {'A', 'M', 'O', 'U'};
constexpr std::size_t kPaletteEntrySize = 4;

// The counts and offsets of the 40-byte header, as the file states them.
struct BinHeader {
    std::int32_t FileSize = 0;
    std::int16_t MainInitX = 0;
    std::int16_t MainInitY = 0;
    std::int16_t MainEndX = 0;
    std::int16_t MainEndY = 0;
    std::int32_t ColorCount = 0;
    std::int32_t PaletteOffset = 0;
    std::int32_t FrameCount = 0;
    std::int32_t FrameTableOffset = 0;

    // Every int32 is at most 2^31, so these stay far inside 64 bits.
    std::int64_t PaletteEnd() const { return std::int64_t(PaletteOffset) + std::int64_t(kPaletteEntrySize) * ColorCount; }
    std::int64_t PixelBase() const { return std::int64_t(FrameTableOffset) + std::int64_t(kBinFrameEntrySize) * FrameCount; }
};

BinHeader ReadHeader(const std::uint8_t* p) {
    BinHeader h;
    h.FileSize = ReadLe<std::int32_t>(p + 8);
    h.MainInitX = ReadLe<std::int16_t>(p + 16);
    h.MainInitY = ReadLe<std::int16_t>(p + 18);
    h.MainEndX = ReadLe<std::int16_t>(p + 20);
    h.MainEndY = ReadLe<std::int16_t>(p + 22);
    h.ColorCount = ReadLe<std::int32_t>(p + 24);
    h.PaletteOffset = ReadLe<std::int32_t>(p + 28);
    h.FrameCount = ReadLe<std::int32_t>(p + 32);
    h.FrameTableOffset = ReadLe<std::int32_t>(p + 36);
    return h;
}

LoadResult Damaged(const std::string& what) { return {LoadStatus::Damaged, kDamagedPrefix + what, {}}; }

// A header is trusted only once every region it names lies inside the buffer; the
// counts then bound every allocation by the file's own size.
std::optional<std::string> FindLayoutDamage(const BinHeader& h, std::int64_t fileLength) {
    if (h.ColorCount < 0) return "negative palette size (ColorCount " + std::to_string(h.ColorCount) + ")";
    if (h.FrameCount < 0) return "negative frame count (FrameCount " + std::to_string(h.FrameCount) + ")";
    if (h.PaletteOffset < 0) return "negative palette offset (" + std::to_string(h.PaletteOffset) + ")";
    if (h.FrameTableOffset < 0) return "negative frame table offset (" + std::to_string(h.FrameTableOffset) + ")";
    if (h.PaletteEnd() > fileLength) return "palette reaches past the end of the file";
    if (h.PixelBase() > fileLength) return "frame table reaches past the end of the file";
    if (h.FileSize > fileLength)
        return "header states " + std::to_string(h.FileSize) + " bytes but the file holds only " +
               std::to_string(fileLength);
    if (h.FileSize < h.PixelBase())
        return "pixel stream ends (FileSize " + std::to_string(h.FileSize) + ") before it begins (" +
               std::to_string(h.PixelBase()) + ")";
    return std::nullopt;
}

std::vector<TBINColor> ReadPalette(const std::uint8_t* at, std::int32_t count) {
    std::vector<TBINColor> palette(static_cast<std::size_t>(count));
    for (TBINColor& c : palette) {
        c = {at[0], at[1], at[2], at[3]};
        at += kPaletteEntrySize;
    }
    return palette;
}

std::vector<TDrawFrame> ReadFrameTable(const std::uint8_t* table, const BinHeader& h) {
    std::vector<TDrawFrame> frames(static_cast<std::size_t>(h.FrameCount));
    // The file counts each DataOffset from its own entry; the sum wraps like the
    // 32-bit original, computed unsigned so the wrap is defined.
    std::uint32_t entryOffset = std::uint32_t(h.FrameTableOffset);
    const std::uint8_t* entry = table;
    for (TDrawFrame& f : frames) {
        f.FrameId = ReadLe<std::uint16_t>(entry + 0);
        f.InitCoordsX = ReadLe<std::int16_t>(entry + 4);
        f.InitCoordsY = ReadLe<std::int16_t>(entry + 6);
        f.EndCoordsX = ReadLe<std::int16_t>(entry + 8);
        f.EndCoordsY = ReadLe<std::int16_t>(entry + 10);
        f.DataOffset = std::int32_t(entryOffset + ReadLe<std::uint32_t>(entry + 12));
        f.Height = std::int32_t(f.EndCoordsY) - std::int32_t(f.InitCoordsY);
        f.Width = std::int32_t(f.EndCoordsX) - std::int32_t(f.InitCoordsX);
        entryOffset += std::uint32_t(kBinFrameEntrySize);
        entry += kBinFrameEntrySize;
    }
    return frames;
}

std::string CannotReadMessage(const std::filesystem::path& path, const std::string& cause) {
    return "Cannot read file \"" + path.string() + "\". " + cause;
}

LoadResult ReadError(const std::filesystem::path& path, const std::string& cause) {
    return {LoadStatus::ReadError, {}, CannotReadMessage(path, cause)};
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// FileSize and every offset are int32, so no animation needs more than this; a larger
// file is refused before its bytes are read into memory.
constexpr std::uintmax_t kMaxBinFileLength = std::uintmax_t(1) << 31;

}  // namespace

LoadResult ParseBinFile(std::span<const std::uint8_t> bytes, LoadedAnimation& anim) {
    // Fewer than four bytes cannot show a magic at all: that is a truncated file.
    if (bytes.size() >= sizeof(kMagic) && std::memcmp(bytes.data(), kMagic, sizeof(kMagic)) != 0)
        return {LoadStatus::NotAnimation, kNotBinFileLine, {}};
    if (bytes.size() < kBinHeaderSize)
        return Damaged("file is shorter than its " + std::to_string(kBinHeaderSize) + "-byte header (" +
                       std::to_string(bytes.size()) + " bytes)");

    const BinHeader h = ReadHeader(bytes.data());
    if (auto damage = FindLayoutDamage(h, std::int64_t(bytes.size()))) return Damaged(*damage);

    LoadedAnimation next;
    next.MainInitX = h.MainInitX;
    next.MainInitY = h.MainInitY;
    next.MainEndX = h.MainEndX;
    next.MainEndY = h.MainEndY;
    next.ColorCount = h.ColorCount;
    next.BinPalette = ReadPalette(bytes.data() + h.PaletteOffset, h.ColorCount);
    next.FrameCount = h.FrameCount;
    next.FrameTableOffset = h.FrameTableOffset;
    next.DrawFrames = ReadFrameTable(bytes.data() + h.FrameTableOffset, h);
    next.PixelBase = h.PixelBase();
    next.PixelData.assign(bytes.begin() + next.PixelBase, bytes.begin() + h.FileSize);

    anim = std::move(next);
    return {LoadStatus::Loaded, {}, {}};
}

LoadResult LoadBinFile(const std::filesystem::path& path, LoadedAnimation& anim) {
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (!std::filesystem::exists(status) || std::filesystem::is_directory(status)) return {};
    // A pipe or a device could block or never end; only plain files are read.
    if (!std::filesystem::is_regular_file(status)) return ReadError(path, "It is not a regular file.");

    const std::uintmax_t length = std::filesystem::file_size(path, ec);
    if (ec) return ReadError(path, ec.message());
    if (length > kMaxBinFileLength)
        return ReadError(path, "The file is too large to be a BIN animation (" + std::to_string(length) + " bytes).");

    errno = 0;
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) return ReadError(path, std::strerror(errno));

    std::vector<std::uint8_t> bytes;
    try {
        bytes.resize(std::size_t(length));
    } catch (const std::bad_alloc&) {
        return ReadError(path, "Not enough memory.");
    }
    errno = 0;
    const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), file.get());
    if (std::ferror(file.get())) return ReadError(path, errno ? std::strerror(errno) : "Read failed.");
    bytes.resize(got);  // the file may have shrunk since its size was taken

    return ParseBinFile(bytes, anim);
}

}  // namespace velmora
