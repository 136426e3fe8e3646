// Reading the game's UOP archives: a header, a chain of blocks of 34-byte entries, and
// the entries' data, stored or zlib-compressed. The archive is read on demand through
// one open file, never whole; every count, offset and length is checked against the
// file and the limits before anything is allocated for it.
//
// Layout (little-endian):
//   header  0 "MYP\0"  4 u32 version  8 u32 signature  12 u64 first block
//           20 u32 block capacity  24 u32 entry count, then padding up to the first block
//   block   0 u32 entries in this block  4 u64 next block (0 ends the chain), then
//           the entries: 0 u64 data offset  8 u32 header length  12 u32 compressed length
//           16 u32 decompressed length  20 u64 name hash  28 u32 checksum  32 u16 flag
//   An entry whose data offset is 0 is unused. Its data starts at data offset + header
//   length and is compressed-length bytes long.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/format/uophashindex.h"

namespace velmora {

inline constexpr std::size_t kUopHeaderSize = 28;
inline constexpr std::size_t kUopBlockHeaderSize = 12;
inline constexpr std::size_t kUopEntrySize = 34;

enum class UopCompression : std::uint16_t { Stored = 0, Zlib = 1 };

// Settable ceilings; the defaults are far above what the game ships and far below what
// would exhaust memory.
struct UopLimits {
    std::uint64_t MaxEntries = 1u << 20;         // entries the header may announce
    std::uint32_t MaxBlockCapacity = 1u << 16;   // entries per block
    std::uint64_t MaxEntryLength = 64u << 20;    // compressed or decompressed bytes of one entry
};

struct UopEntry {
    std::uint64_t DataOffset = 0;
    std::uint32_t HeaderLength = 0;
    std::uint32_t CompressedLength = 0;
    std::uint32_t DecompressedLength = 0;
    std::uint64_t Hash = 0;
    std::uint32_t Checksum = 0;
    UopCompression Compression = UopCompression::Stored;
};

class UopArchive {
public:
    // Reads the header and the whole block chain; throws Error naming the archive and the
    // cause when any of them, or any used entry, breaks the layout or the limits.
    static UopArchive Open(const std::filesystem::path& path, const UopLimits& limits = {});

    const std::filesystem::path& Path() const { return path_; }
    std::uint64_t FileLength() const { return fileLength_; }
    // The used entries in the order the chain lists them.
    std::span<const UopEntry> Entries() const { return entries_; }
    // The entry of that hash (the last listed when several share it), or null.
    const UopEntry* Find(std::uint64_t hash) const;

    // The entry's bytes, decompressed; throws Error naming the archive and the cause.
    // Safe to call from several threads at once.
    std::vector<std::uint8_t> Read(const UopEntry& entry) const;

private:
    struct FileHandle;
    std::filesystem::path path_;
    std::shared_ptr<FileHandle> file_;
    std::uint64_t fileLength_ = 0;
    std::vector<UopEntry> entries_;
    UopHashIndex byHash_;
};

}  // namespace velmora
