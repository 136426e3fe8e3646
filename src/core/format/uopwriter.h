// Writing UOP archives (the layout is described in uoparchive.h): what `pack`, the demo
// library and the tests use to make archives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <vector>

#include <string>

#include "core/base/filewrite.h"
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

// Where an archive's bytes go, in order, with the places of its tables filled in later.
class UopSink {
public:
    virtual ~UopSink() = default;
    virtual void Write(std::span<const std::uint8_t> bytes) = 0;
    // Replaces bytes written before, from `offset` on.
    virtual void WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) = 0;
    virtual std::uint64_t Size() const = 0;
};

class AtomicFileWriter;

// The sink of an archive written to a file through the atomic writer.
class UopFileSink final : public UopSink {
public:
    explicit UopFileSink(AtomicFileWriter& file) : file_(file) {}
    void Write(std::span<const std::uint8_t> bytes) override;
    void WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) override;
    std::uint64_t Size() const override;

private:
    AtomicFileWriter& file_;
};

// Fills `into` with the next bytes of an entry and says how many it gave; 0 at the end.
using UopChunkReader = std::function<std::size_t(std::span<std::uint8_t> into)>;

// Writes an archive one entry at a time, as BuildUopArchive lays it out: the header and
// each block's table go out as zeros and are filled in once the entries behind them
// are written, so only a piece of one entry is ever in memory. The number of entries is
// given first; Add or AddUnused takes each in order and Finish checks they all came.
class UopStreamWriter {
public:
    UopStreamWriter(UopSink& sink, std::size_t entryCount, const UopWriteOptions& options = {});
    // `name` is how errors call the entry (its file); `read` gives its bytes as readers get them back.
    void Add(std::uint64_t hash, UopCompression compression, std::uint32_t headerLength, const UopChunkReader& read,
             const std::string& name = "");
    void AddUnused();
    // Copies an entry of another archive as it is stored: `record` is its 34-byte table
    // record, kept whole but for the data offset, and `read` gives its header and data
    // bytes (header length + compressed length of them), which go out unchanged.
    void AddCopy(std::span<const std::uint8_t> record, const UopChunkReader& read, const std::string& name = "");
    void Finish();

private:
    void NextSlot();
    std::uint64_t StoreDeflated(const UopChunkReader& read, std::uint64_t& length, const std::string& name);
    std::uint64_t StorePlain(const UopChunkReader& read, std::uint64_t& length);

    UopSink& sink_;
    std::size_t entryCount_;
    std::uint32_t blockCapacity_;
    std::size_t added_ = 0;
    std::uint64_t slot_ = 0;            // where the current entry's table record goes
    std::uint64_t previousNextField_ = 0;  // where the last block's "next" offset goes
    std::vector<std::uint8_t> in_;
    std::vector<std::uint8_t> out_;
};

// Each block lists up to BlockCapacity entries and is followed by their data. The header
// announces every listed slot, unused ones included. Throws Error when an entry cannot
// be compressed or does not fit the format's 32-bit lengths.
std::vector<std::uint8_t> BuildUopArchive(const std::vector<UopInput>& entries, const UopWriteOptions& options = {});

// Builds the archive and writes it to `path`, replacing any file there, one entry at a time.
void WriteUopArchive(const std::filesystem::path& path, const std::vector<UopInput>& entries,
                     const UopWriteOptions& options = {}, const WriteOptions& write = {});

}  // namespace velmora
