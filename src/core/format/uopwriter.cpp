#include "core/format/uopwriter.h"

#include <zlib.h>

#include <algorithm>
#include <limits>
#include <span>
#include <string>

#include "core/base/filewrite.h"
#include "core/base/lebytes.h"
#include "core/base/types.h"

namespace velmora {

namespace {

constexpr std::uint64_t kMaxLength = std::numeric_limits<std::uint32_t>::max();

std::vector<std::uint8_t> Deflate(const std::vector<std::uint8_t>& bytes) {
    if (bytes.size() > kMaxLength) throw Error("UOP entry of " + std::to_string(bytes.size()) + " bytes is too large");
    uLongf length = compressBound(uLong(bytes.size()));
    std::vector<std::uint8_t> out(length);
    if (compress2(out.data(), &length, bytes.data(), uLong(bytes.size()), Z_DEFAULT_COMPRESSION) != Z_OK)
        throw Error("Cannot compress a UOP entry of " + std::to_string(bytes.size()) + " bytes");
    out.resize(length);
    return out;
}

void WriteEntry(std::uint8_t* at, std::uint64_t offset, std::uint32_t headerLength, std::uint32_t compressed,
                std::uint32_t decompressed, std::uint64_t hash, std::uint16_t flag) {
    WriteLe<std::uint64_t>(at, offset);
    WriteLe<std::uint32_t>(at + 8, headerLength);
    WriteLe<std::uint32_t>(at + 12, compressed);
    WriteLe<std::uint32_t>(at + 16, decompressed);
    WriteLe<std::uint64_t>(at + 20, hash);
    WriteLe<std::uint32_t>(at + 28, 0);  // the checksum is not read by Velmora
    WriteLe<std::uint16_t>(at + 32, flag);
}

}  // namespace

std::vector<std::uint8_t> BuildUopArchive(const std::vector<UopInput>& entries, const UopWriteOptions& options) {
    if (options.BlockCapacity == 0) throw Error("UOP block capacity must be at least 1");
    if (entries.size() > kMaxLength) throw Error("Too many entries for one UOP archive");
    const std::uint64_t firstBlock = std::max<std::uint64_t>(options.FirstBlock, kUopHeaderSize);
    std::vector<std::uint8_t> out(std::size_t(firstBlock), 0);
    out[0] = 'M';
    out[1] = 'Y';
    out[2] = 'P';
    WriteLe<std::uint32_t>(out.data() + 4, options.Version);
    WriteLe<std::uint32_t>(out.data() + 8, options.Signature);
    WriteLe<std::uint64_t>(out.data() + 12, entries.empty() ? 0 : firstBlock);
    WriteLe<std::uint32_t>(out.data() + 20, options.BlockCapacity);
    WriteLe<std::uint32_t>(out.data() + 24, std::uint32_t(entries.size()));

    std::size_t previousNextField = 0;  // where the last block's "next" offset goes
    for (std::size_t first = 0; first < entries.size(); first += options.BlockCapacity) {
        const std::size_t count = std::min<std::size_t>(options.BlockCapacity, entries.size() - first);
        const std::size_t block = out.size();
        if (previousNextField != 0) WriteLe<std::uint64_t>(out.data() + previousNextField, block);
        previousNextField = block + 4;
        out.resize(block + kUopBlockHeaderSize + count * kUopEntrySize, 0);
        WriteLe<std::uint32_t>(out.data() + block, std::uint32_t(count));
        for (std::size_t i = 0; i < count; ++i) {
            const UopInput& input = entries[first + i];
            const std::size_t slot = block + kUopBlockHeaderSize + i * kUopEntrySize;
            if (input.Unused) continue;  // all zeros: data offset 0
            const bool zlib = input.Compression == UopCompression::Zlib;
            std::vector<std::uint8_t> deflated;
            if (zlib) deflated = Deflate(input.Bytes);
            const std::vector<std::uint8_t>& stored = zlib ? deflated : input.Bytes;
            if (input.Bytes.size() > kMaxLength || stored.size() > kMaxLength)
                throw Error("UOP entry of " + std::to_string(input.Bytes.size()) + " bytes is too large");
            const std::uint64_t dataOffset = out.size();
            out.resize(out.size() + input.HeaderLength, 0);
            out.insert(out.end(), stored.begin(), stored.end());
            WriteEntry(out.data() + slot, dataOffset, input.HeaderLength, std::uint32_t(stored.size()),
                       std::uint32_t(input.Bytes.size()), input.Hash, zlib ? 1 : 0);
        }
    }
    return out;
}

void WriteUopArchive(const std::filesystem::path& path, const std::vector<UopInput>& entries,
                     const UopWriteOptions& options) {
    const std::vector<std::uint8_t> bytes = BuildUopArchive(entries, options);
    WriteWholeFile(path, {std::as_bytes(std::span(bytes))});
}

}  // namespace velmora
