#include "core/format/uoparchive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <libdeflate.h>
#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <unordered_set>

#include "core/base/lebytes.h"
#include "core/base/types.h"

namespace velmora {

namespace {

constexpr std::uint8_t kMagic[4] = {'M', 'Y', 'P', 0};

std::string Hex(std::uint64_t value) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
    return text;
}

[[noreturn]] void Fail(const std::filesystem::path& path, const std::string& cause,
                       ErrorCode code = ErrorCode::Damaged) {
    throw Error(code, "UOP archive \"" + path.string() + "\": " + cause, path);
}

}  // namespace

struct UopArchive::FileHandle {
    int Fd = -1;
    ~FileHandle() {
        if (Fd >= 0) ::close(Fd);
    }
};

namespace {

// Reads exactly bytes.size() bytes at `offset`; the caller has checked the range against
// the file's length, so coming up short means the file shrank or the device failed.
void ReadAt(int fd, const std::filesystem::path& path, std::uint64_t offset, std::span<std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got = ::pread(fd, bytes.data() + done, bytes.size() - done, off_t(offset + done));
        if (got < 0) {
            if (errno == EINTR) continue;
            Fail(path, "cannot read " + std::to_string(bytes.size()) + " bytes at " + Hex(offset) + ": " +
                           std::strerror(errno), ErrorCode::Read);
        }
        if (got == 0)
            Fail(path, "the file ended while reading " + std::to_string(bytes.size()) + " bytes at " + Hex(offset) +
                           " (it was changed while open?)", ErrorCode::Read);
        done += std::size_t(got);
    }
}

std::string EntryName(std::uint64_t index, std::uint64_t hash) {
    return "entry " + std::to_string(index) + " (hash " + Hex(hash) + ")";
}

// Checks one used entry against the file and the limits, so that Read never needs to.
void CheckEntry(const std::filesystem::path& path, const UopLimits& limits, std::uint64_t fileLength,
                std::uint64_t index, const UopEntry& e, std::uint16_t flag) {
    const std::string name = EntryName(index, e.Hash);
    if (flag > 1)
        Fail(path, name + " has the unknown compression flag " + std::to_string(flag) +
                       " (0 stored and 1 zlib are known)");
    // Offsets are 64-bit and lengths 32-bit: the sums are checked against the file before
    // they are added, so they cannot wrap.
    if (e.DataOffset > fileLength || e.HeaderLength > fileLength - e.DataOffset ||
        e.CompressedLength > fileLength - e.DataOffset - e.HeaderLength)
        Fail(path, name + " reaches past the end of the file (data at " + Hex(e.DataOffset) + " + " +
                       std::to_string(e.HeaderLength) + " header bytes, " + std::to_string(e.CompressedLength) +
                       " bytes long; the file holds " + std::to_string(fileLength) + " bytes)");
    if (e.CompressedLength > limits.MaxEntryLength || e.DecompressedLength > limits.MaxEntryLength)
        Fail(path, name + " is larger than the limit of " + std::to_string(limits.MaxEntryLength) + " bytes (" +
                       std::to_string(e.CompressedLength) + " compressed, " +
                       std::to_string(e.DecompressedLength) + " decompressed)", ErrorCode::TooLarge);
    if (e.Compression == UopCompression::Stored && e.CompressedLength != e.DecompressedLength)
        Fail(path, name + " is stored but its lengths differ (" + std::to_string(e.CompressedLength) +
                       " stored, " + std::to_string(e.DecompressedLength) + " announced)");
}

// Inflates a whole zlib stream into `out`, never writing past it; false when the stream is
// damaged, ends early or holds more than `out`. One decompressor per thread: it holds
// tables worth keeping between entries.
bool InflateWhole(std::span<const std::uint8_t> in, std::span<std::uint8_t> out, std::size_t& produced) {
    struct Free {
        void operator()(libdeflate_decompressor* d) const noexcept { libdeflate_free_decompressor(d); }
    };
    thread_local std::unique_ptr<libdeflate_decompressor, Free> decompressor;
    if (!decompressor) {
        decompressor.reset(libdeflate_alloc_decompressor());
        if (!decompressor) throw std::bad_alloc();
    }
    produced = 0;
    std::size_t actual = 0;
    const libdeflate_result rc =
        libdeflate_zlib_decompress(decompressor.get(), in.data(), in.size(), out.data(), out.size(), &actual);
    if (rc != LIBDEFLATE_SUCCESS) return false;
    produced = actual;
    return true;
}

// Names what is wrong with a stream libdeflate refused (too long, cut short, damaged),
// through zlib's streaming inflate, which tells those apart.
[[noreturn]] void Diagnose(const std::filesystem::path& path, std::span<std::uint8_t> stored, std::uint32_t announced,
                           const std::string& name) {
    // One byte beyond the announced length tells a stream that inflates to more (a bomb,
    // or a lying length) from one that fits exactly, without ever holding more.
    std::vector<std::uint8_t> out(std::size_t(announced) + 1);
    z_stream z{};
    if (inflateInit(&z) != Z_OK) Fail(path, "cannot start zlib for " + name, ErrorCode::Library);
    z.next_in = stored.data();
    z.avail_in = uInt(stored.size());
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    const int rc = inflate(&z, Z_FINISH);
    const std::uint64_t produced = z.total_out;
    const char* zmsg = z.msg;
    const std::string zlibText = zmsg ? zmsg : "";
    inflateEnd(&z);
    if (produced > announced)
        Fail(path, name + " inflates to more than the announced " + std::to_string(announced) + " bytes");
    if (rc != Z_STREAM_END) {
        if (rc == Z_BUF_ERROR || rc == Z_OK)
            Fail(path, name + " holds a zlib stream that ends early (" + std::to_string(produced) + " of " +
                            std::to_string(announced) + " bytes)");
        Fail(path, name + " holds a damaged zlib stream" + (zlibText.empty() ? "" : " (" + zlibText + ")"));
    }
    if (produced != announced)
        Fail(path, name + " inflates to " + std::to_string(produced) + " bytes, not the announced " +
                        std::to_string(announced));
    // zlib took a stream libdeflate refused; nothing known does that, so it is damaged.
    Fail(path, name + " holds a damaged zlib stream");
}

}  // namespace

UopArchive UopArchive::Open(const std::filesystem::path& path, const UopLimits& limits) {
    UopArchive archive;
    archive.path_ = path;
    archive.file_ = std::make_shared<FileHandle>();
    errno = 0;
    archive.file_->Fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (archive.file_->Fd < 0) Fail(path, std::string("cannot open: ") + std::strerror(errno), ErrorCode::Read);
    struct stat st {};
    if (::fstat(archive.file_->Fd, &st) != 0) Fail(path, std::string("cannot read: ") + std::strerror(errno), ErrorCode::Read);
    // A pipe or a device could block or never end.
    if (!S_ISREG(st.st_mode)) Fail(path, "it is not a regular file", ErrorCode::Read);
    const std::uint64_t fileLength = std::uint64_t(st.st_size);
    archive.fileLength_ = fileLength;
    const int fd = archive.file_->Fd;

    if (fileLength < kUopHeaderSize)
        Fail(path, "the header is truncated (" + std::to_string(fileLength) + " bytes, " +
                       std::to_string(kUopHeaderSize) + " needed)");
    std::uint8_t header[kUopHeaderSize];
    ReadAt(fd, path, 0, header);
    if (std::memcmp(header, kMagic, sizeof kMagic) != 0) Fail(path, "not a UOP archive (no \"MYP\" signature)");
    const std::uint64_t firstBlock = ReadLe<std::uint64_t>(header + 12);
    const std::uint32_t capacity = ReadLe<std::uint32_t>(header + 20);
    const std::uint32_t announced = ReadLe<std::uint32_t>(header + 24);
    if (announced > limits.MaxEntries)
        Fail(path, "the header announces " + std::to_string(announced) + " entries, more than the limit of " +
                       std::to_string(limits.MaxEntries), ErrorCode::TooLarge);
    if (firstBlock != 0 && (capacity == 0 || capacity > limits.MaxBlockCapacity))
        Fail(path, "the block capacity " + std::to_string(capacity) + " lies outside 1 to " +
                       std::to_string(limits.MaxBlockCapacity));

    // Blocks may hold unused slots up to their capacity, so the chain may list the
    // announced entries rounded up to whole blocks, and no more. That bound also ends a
    // chain that loops, should the loop not be caught first.
    const std::uint64_t blocksNeeded = capacity == 0 ? 0 : (std::uint64_t(announced) + capacity - 1) / capacity;
    const std::uint64_t maxListed = blocksNeeded * capacity;
    std::uint64_t listed = 0;
    std::uint64_t blocks = 0;
    std::unordered_set<std::uint64_t> visited;
    std::vector<std::uint8_t> table;
    for (std::uint64_t block = firstBlock; block != 0;) {
        if (!visited.insert(block).second) Fail(path, "the block chain loops back to the block at " + Hex(block));
        if (++blocks > blocksNeeded + 1)
            Fail(path, "the block chain is longer than the " + std::to_string(announced) +
                           " announced entries need");
        if (block < kUopHeaderSize || block > fileLength || fileLength - block < kUopBlockHeaderSize)
            Fail(path, "the block at " + Hex(block) + " lies outside the file (" + std::to_string(fileLength) +
                           " bytes)");
        std::uint8_t blockHeader[kUopBlockHeaderSize];
        ReadAt(fd, path, block, blockHeader);
        const std::uint32_t count = ReadLe<std::uint32_t>(blockHeader);
        const std::uint64_t next = ReadLe<std::uint64_t>(blockHeader + 4);
        if (count > capacity)
            Fail(path, "the block at " + Hex(block) + " lists " + std::to_string(count) +
                           " entries, more than the block capacity " + std::to_string(capacity));
        if (listed + count > maxListed)
            Fail(path, "the block chain lists more entries than the " + std::to_string(announced) +
                           " the header announces");
        const std::uint64_t tableBytes = std::uint64_t(count) * kUopEntrySize;
        if (tableBytes > fileLength - block - kUopBlockHeaderSize)
            Fail(path, "the entries of the block at " + Hex(block) + " reach past the end of the file");
        table.resize(std::size_t(tableBytes));
        ReadAt(fd, path, block + kUopBlockHeaderSize, table);
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint8_t* p = table.data() + std::size_t(i) * kUopEntrySize;
            UopEntry e;
            e.DataOffset = ReadLe<std::uint64_t>(p);
            const std::uint64_t index = listed + i;
            if (e.DataOffset == 0) continue;
            e.HeaderLength = ReadLe<std::uint32_t>(p + 8);
            e.CompressedLength = ReadLe<std::uint32_t>(p + 12);
            e.DecompressedLength = ReadLe<std::uint32_t>(p + 16);
            e.Hash = ReadLe<std::uint64_t>(p + 20);
            e.Checksum = ReadLe<std::uint32_t>(p + 28);
            const std::uint16_t flag = ReadLe<std::uint16_t>(p + 32);
            e.Compression = flag == 1 ? UopCompression::Zlib : UopCompression::Stored;
            CheckEntry(path, limits, fileLength, index, e, flag);
            archive.byHash_.Set(e.Hash, std::uint32_t(archive.entries_.size()));
            archive.entries_.push_back(e);
        }
        listed += count;
        block = next;
    }
    return archive;
}

const UopEntry* UopArchive::Find(std::uint64_t hash) const {
    const std::optional<std::uint32_t> at = byHash_.Find(hash);
    return at ? &entries_[*at] : nullptr;
}

std::vector<std::uint8_t> UopArchive::Read(const UopEntry& entry) const {
    const std::uint64_t start = entry.DataOffset + entry.HeaderLength;
    if (entry.Compression == UopCompression::Stored) {
        std::vector<std::uint8_t> stored(entry.CompressedLength);
        ReadAt(file_->Fd, path_, start, stored);
        return stored;
    }
    // The compressed bytes go to a buffer each thread keeps, up to a size: a fresh one
    // costs a clearing and, when large, the pages' first faults, which add up to a good
    // part of reading a typical action.
    constexpr std::size_t kKeptInput = std::size_t(4) << 20;
    thread_local std::vector<std::uint8_t> kept;
    std::vector<std::uint8_t> own;
    std::vector<std::uint8_t>& input = entry.CompressedLength <= kKeptInput ? kept : own;
    if (input.size() < entry.CompressedLength) input.resize(entry.CompressedLength);
    const std::span<std::uint8_t> stored(input.data(), entry.CompressedLength);
    ReadAt(file_->Fd, path_, start, stored);

    // An entry is one whole buffer, which libdeflate inflates several times faster than
    // zlib's streaming inflate; any stream it refuses goes through zlib again, only to
    // say why in zlib's own words.
    std::vector<std::uint8_t> out(std::size_t(entry.DecompressedLength));
    std::size_t produced = 0;
    const bool inflated = InflateWhole(stored, out, produced);
    if (inflated && produced == out.size()) return out;
    const std::string name = "the entry at " + Hex(entry.DataOffset) + " (hash " + Hex(entry.Hash) + ")";
    if (inflated)
        Fail(path_, name + " inflates to " + std::to_string(produced) + " bytes, not the announced " +
                        std::to_string(entry.DecompressedLength));
    Diagnose(path_, stored, entry.DecompressedLength, name);
}

}  // namespace velmora
