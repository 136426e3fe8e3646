#include "core/format/animdata.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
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

LoadResult Damaged(const std::string& what) {
    return {LoadStatus::Damaged, Error(ErrorCode::Damaged, kDamagedPrefix + what)};
}

// A header is trusted only once every region it names lies inside the buffer; the
// counts then bound every allocation by the file's own size. Nothing when it is.
std::optional<LoadResult> FindLayoutDamage(const BinHeader& h, std::int64_t fileLength, const BinLimits& limits) {
    if (h.ColorCount < 0) return Damaged("negative palette size (ColorCount " + std::to_string(h.ColorCount) + ")");
    if (h.FrameCount < 0) return Damaged("negative frame count (FrameCount " + std::to_string(h.FrameCount) + ")");
    if (h.PaletteOffset < 0) return Damaged("negative palette offset (" + std::to_string(h.PaletteOffset) + ")");
    if (h.FrameTableOffset < 0) return Damaged("negative frame table offset (" + std::to_string(h.FrameTableOffset) + ")");
    if (h.PaletteEnd() > fileLength) return Damaged("palette reaches past the end of the file");
    if (h.PixelBase() > fileLength) return Damaged("frame table reaches past the end of the file");
    if (h.FileSize > fileLength)
        return Damaged("header states " + std::to_string(h.FileSize) + " bytes but the file holds only " +
               std::to_string(fileLength));
    if (h.FileSize < h.PixelBase())
        return Damaged("pixel stream ends (FileSize " + std::to_string(h.FileSize) + ") before it begins (" +
               std::to_string(h.PixelBase()) + ")");
    if (h.FileSize > limits.MaxFileSize)
        return Damaged("header states " + std::to_string(h.FileSize) + " bytes, more than the " +
               std::to_string(limits.MaxFileSize) + " bytes a BIN animation may hold");
    if (h.PaletteEnd() > limits.MaxFileSize)
        return Damaged("palette ends at byte " + std::to_string(h.PaletteEnd()) + ", past the " +
               std::to_string(limits.MaxFileSize) + " bytes a BIN animation may hold");
    return std::nullopt;
}

std::string CannotReadMessage(const std::filesystem::path& path, const std::string& cause) {
    return "Cannot read file \"" + path.string() + "\". " + cause;
}

// Where the parser takes its bytes from: a buffer already in memory, or an open file
// read region by region, so that nothing but the regions the header names is held.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual std::int64_t Length() const = 0;
    // Fills `out` from `offset`; throws Error when the bytes cannot all be had.
    virtual void ReadAt(std::int64_t offset, std::span<std::uint8_t> out) = 0;
};

class MemorySource final : public ByteSource {
public:
    explicit MemorySource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    std::int64_t Length() const override { return std::int64_t(bytes_.size()); }
    void ReadAt(std::int64_t offset, std::span<std::uint8_t> out) override {
        // Every region was checked against the buffer's length first, so this cannot happen.
        if (offset < 0 || std::uint64_t(offset) + out.size() > bytes_.size())
            throw Error(ErrorCode::Damaged, std::string(kDamagedPrefix) + "the file could not be read whole");
        if (!out.empty()) std::memcpy(out.data(), bytes_.data() + offset, out.size());
    }

private:
    std::span<const std::uint8_t> bytes_;
};

class FileSource final : public ByteSource {
public:
    FileSource(int fd, std::int64_t length, const std::filesystem::path& path) : fd_(fd), length_(length), path_(path) {}
    std::int64_t Length() const override { return length_; }
    void ReadAt(std::int64_t offset, std::span<std::uint8_t> out) override {
        while (!out.empty()) {
            const std::size_t chunk = std::min<std::size_t>(out.size(), std::size_t(1) << 30);
            const ssize_t got = ::pread(fd_, out.data(), chunk, off_t(offset));
            if (got < 0 && errno == EINTR) continue;
            // The file failed, or it shrank since its size was taken.
            if (got < 0) throw Error(ErrorCode::Read, CannotReadMessage(path_, std::strerror(errno)), path_);
            if (got == 0)
                throw Error(ErrorCode::Read, CannotReadMessage(path_, "The file became shorter while it was read."), path_);
            out = out.subspan(std::size_t(got));
            offset += got;
        }
    }

private:
    int fd_;
    std::int64_t length_;
    const std::filesystem::path& path_;
};

static_assert(sizeof(PaletteColour) == kPaletteEntrySize, "palette entries are read straight into place");

std::vector<FrameRecord> ReadFrameTable(ByteSource& source, const BinHeader& h) {
    std::vector<FrameRecord> frames(static_cast<std::size_t>(h.FrameCount));
    // The file counts each DataOffset from its own entry; the sum wraps like the
    // 32-bit original, computed unsigned so the wrap is defined.
    std::uint32_t entryOffset = std::uint32_t(h.FrameTableOffset);
    // The table is read a slice at a time, so it is never held twice.
    constexpr std::size_t kSliceEntries = 4096;
    std::vector<std::uint8_t> slice(std::min(frames.size(), kSliceEntries) * kBinFrameEntrySize);
    for (std::size_t first = 0; first < frames.size(); first += kSliceEntries) {
        const std::size_t count = std::min(kSliceEntries, frames.size() - first);
        const std::span<std::uint8_t> bytes(slice.data(), count * kBinFrameEntrySize);
        source.ReadAt(std::int64_t(h.FrameTableOffset) + std::int64_t(first * kBinFrameEntrySize), bytes);
        const std::uint8_t* entry = bytes.data();
        for (std::size_t i = first; i < first + count; ++i) {
            FrameRecord& f = frames[i];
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
    }
    return frames;
}

// Reads and checks the header, then exactly the palette, the frame table and the pixel
// stream up to FileSize. On anything but Loaded, `anim` is untouched. Throws the source's
// Error when bytes inside the file cannot be had.
LoadResult Parse(ByteSource& source, LoadedAnimation& anim, const BinLimits& limits) {
    const std::int64_t length = source.Length();
    std::uint8_t head[kBinHeaderSize] = {};
    const std::size_t headLength = std::size_t(std::min<std::int64_t>(length, std::int64_t(kBinHeaderSize)));
    source.ReadAt(0, std::span(head, headLength));
    // Fewer than four bytes cannot show a magic at all: that is a truncated file.
    if (headLength >= sizeof(kMagic) && std::memcmp(head, kMagic, sizeof(kMagic)) != 0)
        return {LoadStatus::NotAnimation, Error(ErrorCode::NotABin, kNotBinFileLine)};
    if (headLength < kBinHeaderSize)
        return Damaged("file is shorter than its " + std::to_string(kBinHeaderSize) + "-byte header (" +
                       std::to_string(length) + " bytes)");

    const BinHeader h = ReadHeader(head);
    if (auto damage = FindLayoutDamage(h, length, limits)) return *damage;

    LoadedAnimation next;
    next.MainInitX = h.MainInitX;
    next.MainInitY = h.MainInitY;
    next.MainEndX = h.MainEndX;
    next.MainEndY = h.MainEndY;
    next.ColorCount = h.ColorCount;
    next.BinPalette.resize(std::size_t(h.ColorCount));
    const std::span<std::uint8_t> paletteBytes(reinterpret_cast<std::uint8_t*>(next.BinPalette.data()),
                                               next.BinPalette.size() * kPaletteEntrySize);
    source.ReadAt(h.PaletteOffset, paletteBytes);
    next.FrameCount = h.FrameCount;
    next.FrameTableOffset = h.FrameTableOffset;
    next.DrawFrames = ReadFrameTable(source, h);
    next.PixelBase = h.PixelBase();
    next.PixelData.resize(std::size_t(h.FileSize - next.PixelBase));
    source.ReadAt(next.PixelBase, std::span(next.PixelData));

    anim = std::move(next);
    return {LoadStatus::Loaded, std::nullopt};
}

LoadResult ReadError(const std::filesystem::path& path, const std::string& cause,
                     ErrorCode code = ErrorCode::Read) {
    return {LoadStatus::ReadError, Error(code, CannotReadMessage(path, cause), path)};
}

struct FileCloser {
    void operator()(const int* fd) const { ::close(*fd); }
};

// FileSize and every offset are int32, so no animation can reach behind this; a longer
// file is refused before anything of it is read.
constexpr std::uintmax_t kMaxBinFileLength = std::uintmax_t(1) << 31;

}  // namespace

LoadResult ParseBinFile(std::span<const std::uint8_t> bytes, LoadedAnimation& anim, const BinLimits& limits) {
    MemorySource source(bytes);
    try {
        return Parse(source, anim, limits);
    } catch (const Error& e) {
        return {LoadStatus::Damaged, e};
    }
}

LoadResult LoadAction(const std::filesystem::path& path, LoadedAnimation& anim, const BinLimits& limits) {
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (!std::filesystem::exists(status) || std::filesystem::is_directory(status)) return {};
    // A pipe or a device could block or never end; only plain files are read.
    if (!std::filesystem::is_regular_file(status)) return ReadError(path, "It is not a regular file.");

    const std::uintmax_t length = std::filesystem::file_size(path, ec);
    if (ec) return ReadError(path, ec.message());
    if (length > kMaxBinFileLength)
        return ReadError(path, "The file is too large to be a BIN animation (" + std::to_string(length) + " bytes).",
                         ErrorCode::TooLarge);

    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return ReadError(path, std::strerror(errno));
    const std::unique_ptr<int, FileCloser> closer(&fd);

    FileSource source(fd, std::int64_t(length), path);
    try {
        LoadResult result = Parse(source, anim, limits);
        if (result.Failure) result.Failure = result.Failure->Within("", path);
        return result;
    } catch (const Error& e) {
        return {LoadStatus::ReadError, e};
    } catch (const std::bad_alloc&) {
        return ReadError(path, "Not enough memory.", ErrorCode::OutOfMemory);
    }
}

Error LoadFailure(const LoadResult& result, const std::string& name, const std::string& missing) {
    switch (result.Status) {
        case LoadStatus::NoFile:
            return Error(ErrorCode::Missing, name + ": " + missing, name);
        case LoadStatus::NotAnimation:
        case LoadStatus::Damaged:
            if (result.Failure) return result.Failure->Within(name + ": ", name);
            break;
        case LoadStatus::ReadError:
            if (result.Failure) return *result.Failure;
            break;
        case LoadStatus::Loaded:
            break;
    }
    return Error(ErrorCode::Internal, name + ": cannot be loaded", name);
}

}  // namespace velmora
