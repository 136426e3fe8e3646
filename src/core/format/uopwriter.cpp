/*
 * Writes a UOP archive front to back through a UopSink, either into memory or into a file. The
 * constructor writes the header, which already announces the entry count; NextSlot then reserves a
 * zeroed table for each block, the entry's data is appended behind it, and its record is patched
 * in afterwards with WriteAt. Offsets come from the sink's Size, so the sink must be empty at the
 * start. Callers add exactly the announced number of entries, used or not, and then call Finish.
 */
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

// The largest value a 32-bit field of the format can hold; it bounds the entry count as well as
// both lengths of an entry.
constexpr std::uint64_t kMaxLength = std::numeric_limits<std::uint32_t>::max();

// Fills all 34 bytes at `at`, which must have room for them: the last field starts at 32 and takes
// two.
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

std::string EntryText(const std::string& name) { return name.empty() ? std::string("a UOP entry") : "\"" + name + "\""; }

// Entries go out in pieces of this size, read and deflated.
constexpr std::size_t kChunk = std::size_t(1) << 20;

class VectorSink final : public UopSink {
public:
    void Write(std::span<const std::uint8_t> bytes) override { bytes_.insert(bytes_.end(), bytes.begin(), bytes.end()); }
    // Overwrites bytes already written and does not grow the vector, so the whole range must lie
    // below Size().
    void WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) override {
        std::copy(bytes.begin(), bytes.end(), bytes_.begin() + std::ptrdiff_t(offset));
    }
    std::uint64_t Size() const override { return bytes_.size(); }
    std::vector<std::uint8_t> Take() { return std::move(bytes_); }

private:
    std::vector<std::uint8_t> bytes_;
};

void WriteZeros(UopSink& sink, std::uint64_t count) {
    static const std::uint8_t kZeros[4096] = {};
    while (count > 0) {
        const std::size_t piece = std::size_t(std::min<std::uint64_t>(count, sizeof kZeros));
        sink.Write(std::span(kZeros, piece));
        count -= piece;
    }
}

// Ends the deflate stream on every way out of StoreDeflated, exceptions included. Open is set only
// once deflateInit has succeeded, so a stream that never started is not ended.
struct DeflateStream {
    z_stream Stream{};
    bool Open = false;
    ~DeflateStream() {
        if (Open) deflateEnd(&Stream);
    }
};

// The reader borrows `bytes`, which must outlive it, and keeps its own position. Once everything
// is handed out it returns 0, which the store loops take as the end of the entry.
UopChunkReader ReaderOf(const std::vector<std::uint8_t>& bytes) {
    return [&bytes, at = std::size_t(0)](std::span<std::uint8_t> into) mutable {
        const std::size_t piece = std::min(into.size(), bytes.size() - at);
        std::copy_n(bytes.begin() + std::ptrdiff_t(at), piece, into.begin());
        at += piece;
        return piece;
    };
}

}  // namespace

void UopFileSink::Write(std::span<const std::uint8_t> bytes) { file_.Write(std::as_bytes(bytes)); }
void UopFileSink::WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
    file_.WriteAt(offset, std::as_bytes(bytes));
}
std::uint64_t UopFileSink::Size() const { return file_.Written(); }

UopStreamWriter::UopStreamWriter(UopSink& sink, std::size_t entryCount, const UopWriteOptions& options)
    : sink_(sink), entryCount_(entryCount), blockCapacity_(options.BlockCapacity) {
    // NextSlot divides by the capacity, so zero has to be refused here.
    if (options.BlockCapacity == 0) throw Error(ErrorCode::BadValue, "UOP block capacity must be at least 1");
    if (entryCount > kMaxLength) throw Error(ErrorCode::TooLarge, "Too many entries for one UOP archive");
    // A first block inside the header is moved up to byte 28. With FirstBlock 512, 484 zeros
    // follow the header; an empty archive gets the same padding but a first block of 0, meaning no
    // chain.
    const std::uint64_t firstBlock = std::max<std::uint64_t>(options.FirstBlock, kUopHeaderSize);
    std::vector<std::uint8_t> header(kUopHeaderSize, 0);
    header[0] = 'M';
    header[1] = 'Y';
    header[2] = 'P';
    WriteLe<std::uint32_t>(header.data() + 4, options.Version);
    WriteLe<std::uint32_t>(header.data() + 8, options.Signature);
    WriteLe<std::uint64_t>(header.data() + 12, entryCount == 0 ? 0 : firstBlock);
    WriteLe<std::uint32_t>(header.data() + 20, options.BlockCapacity);
    WriteLe<std::uint32_t>(header.data() + 24, std::uint32_t(entryCount));
    sink_.Write(header);
    WriteZeros(sink_, firstBlock - kUopHeaderSize);
}

// Opens a block when the last one is full, and moves to the next table record.
void UopStreamWriter::NextSlot() {
    if (added_ >= entryCount_) throw Error(ErrorCode::Internal, "More UOP entries than the archive announced");
    const std::size_t inBlock = added_ % blockCapacity_;
    if (inBlock == 0) {
        // The last block lists only what is left: 250 entries at a capacity of 100 make blocks of
        // 100, 100 and 50.
        const std::size_t count = std::min<std::size_t>(blockCapacity_, entryCount_ - added_);
        const std::uint64_t block = sink_.Size();
        std::uint8_t field[8];
        // Zero means no block came before; the header already points to the first one. A real
        // field is never at 0, because blocks start behind the header.
        if (previousNextField_ != 0) {
            WriteLe<std::uint64_t>(field, block);
            sink_.WriteAt(previousNextField_, field);
        }
        // The link to the next block, at byte 4 of this one, stays zero until another block opens,
        // so the last block ends the chain by itself.
        previousNextField_ = block + 4;
        std::uint8_t head[kUopBlockHeaderSize] = {};
        WriteLe<std::uint32_t>(head, std::uint32_t(count));
        sink_.Write(head);
        // The whole table is reserved before any data. For 100 entries in a block at 512, the
        // first record is at 524 and the data can start at 524 + 3400 = 3924.
        WriteZeros(sink_, count * kUopEntrySize);
        slot_ = block + kUopBlockHeaderSize;
    } else {
        slot_ += kUopEntrySize;
    }
    ++added_;
}

void UopStreamWriter::AddUnused() { NextSlot(); }  // its record stays all zeros: data offset 0

// `length` is added to, not reset, so callers pass it in as 0; the result then serves as both the
// stored and the decompressed length, which UopArchive requires to be equal for stored entries.
std::uint64_t UopStreamWriter::StorePlain(const UopChunkReader& read, std::uint64_t& length) {
    in_.resize(kChunk);
    for (;;) {
        const std::size_t got = read(in_);
        if (got == 0) break;
        sink_.Write(std::span(in_.data(), got));
        length += got;
    }
    return length;
}

// The same bytes compress2 makes of the whole entry at once: zlib's output does not
// depend on how its input is cut.
std::uint64_t UopStreamWriter::StoreDeflated(const UopChunkReader& read, std::uint64_t& length,
                                             const std::string& name) {
    DeflateStream z;
    if (deflateInit(&z.Stream, Z_DEFAULT_COMPRESSION) != Z_OK)
        throw Error(ErrorCode::Library, "Cannot compress " + EntryText(name) + ": zlib could not start");
    z.Open = true;
    in_.resize(kChunk);
    out_.resize(kChunk);
    std::uint64_t stored = 0;
    bool end = false;
    while (!end) {
        const std::size_t got = read(in_);
        // An empty read is the only end mark, so the stream is finished in a last pass without
        // input. An empty entry therefore still yields a short zlib stream.
        end = got == 0;
        length += got;
        z.Stream.next_in = in_.data();
        z.Stream.avail_in = uInt(got);
        int status;
        do {
            z.Stream.next_out = out_.data();
            z.Stream.avail_out = uInt(out_.size());
            status = deflate(&z.Stream, end ? Z_FINISH : Z_NO_FLUSH);
            // Z_BUF_ERROR is let through: it only says that no progress was possible, as when the
            // previous call filled the output buffer exactly and nothing was pending.
            if (status == Z_STREAM_ERROR)
                throw Error(ErrorCode::Library, "Cannot compress " + EntryText(name) + " of " + std::to_string(length) + " bytes");
            const std::size_t produced = out_.size() - z.Stream.avail_out;
            sink_.Write(std::span(out_.data(), produced));
            stored += produced;
        } while (z.Stream.avail_out == 0 || (end && status != Z_STREAM_END));
    }
    return stored;
}

void UopStreamWriter::Add(std::uint64_t hash, UopCompression compression, std::uint32_t headerLength,
                          const UopChunkReader& read, const std::string& name) {
    NextSlot();
    const std::uint64_t slot = slot_;
    // Taken after NextSlot, which may have appended a block; an earlier Size() would point at that
    // block instead of the data.
    const std::uint64_t dataOffset = sink_.Size();
    WriteZeros(sink_, headerLength);
    const bool zlib = compression == UopCompression::Zlib;
    std::uint64_t length = 0;
    const std::uint64_t stored = zlib ? StoreDeflated(read, length, name) : StorePlain(read, length);
    // The lengths are known only once the data is in the sink, so a throw here leaves those bytes
    // behind with the record still zero. The casts below rely on this check.
    if (length > kMaxLength || stored > kMaxLength)
        throw Error(ErrorCode::TooLarge, "UOP entry " + (name.empty() ? std::string() : EntryText(name) + " ") + "of " +
                    std::to_string(length) + " bytes is too large");
    std::uint8_t record[kUopEntrySize];
    WriteEntry(record, dataOffset, headerLength, std::uint32_t(stored), std::uint32_t(length), hash, zlib ? 1 : 0);
    sink_.WriteAt(slot, record);
}

// Takes over an entry without recompressing it: hash, lengths, checksum and flag stay as they are
// and only the data offset changes. `read` must deliver the entry's header bytes followed by its
// compressed bytes.
void UopStreamWriter::AddCopy(std::span<const std::uint8_t> record, const UopChunkReader& read,
                              const std::string& name) {
    if (record.size() != kUopEntrySize) throw Error(ErrorCode::Internal, "A UOP table record is 34 bytes long");
    NextSlot();
    const std::uint64_t slot = slot_;
    const std::uint64_t dataOffset = sink_.Size();
    // Added in 64 bits, since two 32-bit lengths can exceed 32 bits. A header of 136 and 1000
    // compressed bytes must yield exactly 1136; more is refused as well as less.
    const std::uint64_t expected =
        std::uint64_t(ReadLe<std::uint32_t>(record.data() + 8)) + ReadLe<std::uint32_t>(record.data() + 12);
    std::uint64_t length = 0;
    StorePlain(read, length);
    if (length != expected)
        throw Error(ErrorCode::Read, "Cannot copy " + EntryText(name) + ": " + std::to_string(length) + " of its " +
                    std::to_string(expected) + " bytes could be read");
    std::uint8_t copy[kUopEntrySize];
    std::copy(record.begin(), record.end(), copy);
    WriteLe<std::uint64_t>(copy, dataOffset);
    sink_.WriteAt(slot, copy);
}

// Writes nothing; it only checks that the count announced in the header was reached.
void UopStreamWriter::Finish() {
    if (added_ != entryCount_)
        throw Error(ErrorCode::Internal, "The UOP archive announced " + std::to_string(entryCount_) + " entries but holds " +
                    std::to_string(added_));
}

namespace {

void WriteEntries(UopSink& sink, const std::vector<UopInput>& entries, const UopWriteOptions& options) {
    UopStreamWriter writer(sink, entries.size(), options);
    for (const UopInput& input : entries) {
        if (input.Unused) {
            writer.AddUnused();
            continue;
        }
        // Refuses an oversized input before Add reserves a slot or compresses anything.
        if (input.Bytes.size() > kMaxLength)
            throw Error(ErrorCode::TooLarge, "UOP entry of " + std::to_string(input.Bytes.size()) + " bytes is too large");
        writer.Add(input.Hash, input.Compression, input.HeaderLength, ReaderOf(input.Bytes));
    }
    writer.Finish();
}

}  // namespace

std::vector<std::uint8_t> BuildUopArchive(const std::vector<UopInput>& entries, const UopWriteOptions& options) {
    VectorSink sink;
    WriteEntries(sink, entries, options);
    return sink.Take();
}

void WriteUopArchive(const std::filesystem::path& path, const std::vector<UopInput>& entries,
                     const UopWriteOptions& options, const WriteOptions& write) {
    AtomicFileWriter file(path, write);
    UopFileSink sink(file);
    WriteEntries(sink, entries, options);
    // Reached only when every entry was written and Finish found the count complete; an exception
    // skips the commit.
    file.Commit();
}

}  // namespace velmora
