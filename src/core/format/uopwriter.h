// Writing UOP archives (the layout is described in uoparchive.h): what `pack`, the demo
// library and the tests use to make archives.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "core/format/uoparchive.h"

namespace velmora {

struct UopInput {
    std::uint64_t Hash = 0;
    std::vector<std::uint8_t> Bytes;  // the entry's data as readers get it back
    UopCompression Compression = UopCompression::Stored;
    std::uint32_t HeaderLength = 0;  // zero bytes put in front of the data, skipped by readers
    bool Unused = false;             // an empty slot (data offset 0): Bytes are not written
};

struct UopWriteOptions {
    std::uint32_t BlockCapacity = 100;
    std::uint32_t Version = 5;
    std::uint32_t Signature = 0xFD23EC43u;
    std::uint64_t FirstBlock = 0x200;  // the header is padded up to here
};

// Each block lists up to BlockCapacity entries and is followed by their data. The header
// announces every listed slot, unused ones included. Throws Error when an entry cannot
// be compressed or does not fit the format's 32-bit lengths.
std::vector<std::uint8_t> BuildUopArchive(const std::vector<UopInput>& entries, const UopWriteOptions& options = {});

// Builds the archive and writes it to `path`, replacing any file there.
void WriteUopArchive(const std::filesystem::path& path, const std::vector<UopInput>& entries,
                     const UopWriteOptions& options = {});

}  // namespace velmora
