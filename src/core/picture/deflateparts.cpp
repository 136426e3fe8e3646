#include "core/picture/deflateparts.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>
#include <new>

#include "core/base/workshare.h"

namespace velmora {

namespace {

// Bits of a deflate stream, least significant first.
class BitReader {
public:
    BitReader(const std::uint8_t* bytes, std::size_t length) : bytes_(bytes), length_(length) {}

    std::size_t Position() const { return at_; }
    bool Past() const { return at_ > length_ * 8; }

    // The next `n` (at most 32) bits without taking them; zeros past the end.
    std::uint32_t Peek(unsigned n) const {
        const std::size_t byte = at_ / 8;
        std::uint64_t word = 0;
        if (byte + 8 <= length_) {
            std::memcpy(&word, bytes_ + byte, 8);
            word = Little(word);
        } else {
            for (std::size_t i = 0; byte + i < length_ && i < 8; ++i) word |= std::uint64_t(bytes_[byte + i]) << (8 * i);
        }
        return std::uint32_t((word >> (at_ % 8)) & ((std::uint64_t(1) << n) - 1));
    }
    void Skip(std::size_t n) { at_ += n; }
    std::uint32_t Take(unsigned n) {
        const std::uint32_t bits = Peek(n);
        at_ += n;
        return bits;
    }
    void AlignToByte() { at_ = (at_ + 7) / 8 * 8; }

private:
    static std::uint64_t Little(std::uint64_t v) {
        if constexpr (std::endian::native == std::endian::little) return v;
        std::uint64_t r = 0;
        for (int i = 0; i < 8; ++i) r |= ((v >> (8 * i)) & 0xFF) << (8 * (7 - i));
        return r;
    }
    const std::uint8_t* bytes_;
    std::size_t length_;
    std::size_t at_ = 0;
};

constexpr unsigned kMaxCodeBits = 15;
constexpr unsigned kTableBits = 10;  // codes up to this long decode in one look-up

// A canonical Huffman code read from its code lengths: short codes through a table,
// longer ones a bit at a time.
class HuffmanCode {
public:
    // False for lengths that give no code deflate allows (oversubscribed).
    bool Build(const std::uint8_t* lengths, std::size_t count) {
        counts_.fill(0);
        for (std::size_t s = 0; s < count; ++s) ++counts_[lengths[s]];
        counts_[0] = 0;
        int left = 1;
        for (unsigned len = 1; len <= kMaxCodeBits; ++len) {
            left = left * 2 - counts_[len];
            if (left < 0) return false;
        }
        std::array<std::uint16_t, kMaxCodeBits + 2> offsets{};
        for (unsigned len = 1; len <= kMaxCodeBits; ++len) offsets[len + 1] = std::uint16_t(offsets[len] + counts_[len]);
        symbols_.assign(count, 0);
        for (std::size_t s = 0; s < count; ++s)
            if (lengths[s] != 0) symbols_[offsets[lengths[s]]++] = std::uint16_t(s);
        // The table: every code of up to kTableBits, bit-reversed as the stream holds it,
        // in every entry that starts with it.
        table_.fill(0);
        unsigned code = 0;
        std::size_t index = 0;
        for (unsigned len = 1; len <= kTableBits; ++len) {
            for (unsigned k = 0; k < counts_[len]; ++k, ++code, ++index) {
                unsigned reversed = 0;
                for (unsigned b = 0; b < len; ++b) reversed |= ((code >> b) & 1u) << (len - 1 - b);
                for (unsigned fill = reversed; fill < (1u << kTableBits); fill += 1u << len)
                    table_[fill] = std::uint16_t(unsigned(symbols_[index]) << 4 | len);
            }
            code <<= 1;
        }
        return true;
    }

    // The next symbol, or -1 for bits that are no code.
    int Decode(BitReader& in) const {
        const std::uint16_t entry = table_[in.Peek(kTableBits)];
        if (entry != 0) {
            in.Skip(entry & 0xF);
            return entry >> 4;
        }
        int code = 0, first = 0, index = 0;
        for (unsigned len = 1; len <= kMaxCodeBits; ++len) {
            code |= int(in.Take(1));
            const int count = counts_[len];
            if (code - count < first) return symbols_[std::size_t(index + code - first)];
            index += count;
            first = (first + count) << 1;
            code <<= 1;
        }
        return -1;
    }

private:
    std::array<std::uint16_t, kMaxCodeBits + 1> counts_{};
    std::vector<std::uint16_t> symbols_;
    std::array<std::uint16_t, std::size_t(1) << kTableBits> table_{};
};

constexpr std::uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                           2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::uint8_t kDistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6,
                                             6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// The code lengths of a dynamic block's two codes; false for a broken header.
bool ReadDynamicCodes(BitReader& in, HuffmanCode& literals, HuffmanCode& distances) {
    static constexpr std::uint8_t kOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    const unsigned literalCount = in.Take(5) + 257;
    const unsigned distanceCount = in.Take(5) + 1;
    const unsigned lengthCodeCount = in.Take(4) + 4;
    std::array<std::uint8_t, 19> lengthCodeLengths{};
    for (unsigned i = 0; i < lengthCodeCount; ++i) lengthCodeLengths[kOrder[i]] = std::uint8_t(in.Take(3));
    HuffmanCode lengthCode;
    if (!lengthCode.Build(lengthCodeLengths.data(), lengthCodeLengths.size())) return false;
    std::array<std::uint8_t, 288 + 32> lengths{};
    for (unsigned i = 0; i < literalCount + distanceCount;) {
        const int symbol = lengthCode.Decode(in);
        if (symbol < 0 || in.Past()) return false;
        if (symbol < 16) {
            lengths[i++] = std::uint8_t(symbol);
            continue;
        }
        unsigned repeat = 0;
        std::uint8_t value = 0;
        if (symbol == 16) {
            if (i == 0) return false;
            value = lengths[i - 1];
            repeat = 3 + in.Take(2);
        } else {
            repeat = symbol == 17 ? 3 + in.Take(3) : 11 + in.Take(7);
        }
        if (i + repeat > literalCount + distanceCount) return false;
        std::fill_n(lengths.begin() + i, repeat, value);
        i += repeat;
    }
    return literals.Build(lengths.data(), literalCount) && distances.Build(lengths.data() + literalCount, distanceCount);
}

void FixedCodes(HuffmanCode& literals, HuffmanCode& distances) {
    std::array<std::uint8_t, 288> lengths{};
    std::fill(lengths.begin(), lengths.begin() + 144, 8);
    std::fill(lengths.begin() + 144, lengths.begin() + 256, 9);
    std::fill(lengths.begin() + 256, lengths.begin() + 280, 7);
    std::fill(lengths.begin() + 280, lengths.end(), 8);
    literals.Build(lengths.data(), lengths.size());
    std::array<std::uint8_t, 30> distanceLengths{};
    distanceLengths.fill(5);
    distances.Build(distanceLengths.data(), distanceLengths.size());
}

// Reads symbols up to the block's end; false for bits that are no code.
bool SkipCodedBlock(BitReader& in, const HuffmanCode& literals, const HuffmanCode& distances) {
    for (;;) {
        if (in.Past()) return false;
        const int symbol = literals.Decode(in);
        if (symbol < 0 || symbol > 285) return false;
        if (symbol < 256) continue;
        if (symbol == 256) return true;
        in.Skip(kLengthExtra[symbol - 257]);
        const int distance = distances.Decode(in);
        if (distance < 0 || distance >= 30) return false;
        in.Skip(kDistanceExtra[distance]);
    }
}

// Where the last block of a complete stream starts and where the stream ends, in bits.
struct StreamEnd {
    std::size_t FinalBlock = 0;
    std::size_t End = 0;
};

std::optional<StreamEnd> FindStreamEnd(const std::uint8_t* bytes, std::size_t length) {
    BitReader in(bytes, length);
    HuffmanCode literals, distances;
    for (;;) {
        const std::size_t start = in.Position();
        const bool final = in.Take(1) != 0;
        const unsigned type = in.Take(2);
        if (type == 0) {
            in.AlignToByte();
            const std::uint32_t stored = in.Take(16);
            if ((in.Take(16) ^ stored) != 0xFFFF) return std::nullopt;
            in.Skip(std::size_t(stored) * 8);
        } else if (type == 1) {
            FixedCodes(literals, distances);
            if (!SkipCodedBlock(in, literals, distances)) return std::nullopt;
        } else if (type == 2) {
            if (!ReadDynamicCodes(in, literals, distances) || !SkipCodedBlock(in, literals, distances))
                return std::nullopt;
        } else {
            return std::nullopt;
        }
        if (in.Past()) return std::nullopt;
        if (final) return StreamEnd{start, in.Position()};
    }
}

struct FreeCompressor {
    void operator()(libdeflate_compressor* c) const noexcept { libdeflate_free_compressor(c); }
};

// One part deflated and ended so that the next may follow.
struct DeflatedPart {
    std::unique_ptr<std::uint8_t[]> Bytes;
    std::size_t Length = 0;
    std::uint32_t Adler = 1;
    bool Readable = true;
};

constexpr std::size_t kSyncBytes = 5;  // at most, to end a part where another follows

DeflatedPart DeflatePart(std::span<const std::uint8_t> data, int level, bool last) {
    const std::unique_ptr<libdeflate_compressor, FreeCompressor> compressor(libdeflate_alloc_compressor(level));
    if (!compressor) throw std::bad_alloc();
    DeflatedPart part;
    // Most parts deflate to a fraction of their data: try a buffer that small first.
    std::size_t capacity = data.size() / 4 + 1024;
    for (int attempt = 0; attempt < 2 && part.Length == 0; ++attempt) {
        if (attempt == 1) capacity = libdeflate_deflate_compress_bound(compressor.get(), data.size()) + kSyncBytes;
        part.Bytes = std::make_unique_for_overwrite<std::uint8_t[]>(capacity);
        part.Length = libdeflate_deflate_compress(compressor.get(), data.data(), data.size(), part.Bytes.get(),
                                                  capacity - kSyncBytes);
    }
    if (!last) {
        const std::optional<std::size_t> open = OpenDeflateEnd(part.Bytes.get(), part.Length, capacity);
        part.Readable = open.has_value();
        part.Length = open.value_or(0);
    }
    part.Adler = libdeflate_adler32(1, data.data(), data.size());
    return part;
}

// The two bytes before the deflate data, those libdeflate writes for `level`.
std::array<std::uint8_t, 2> ZlibHeader(int level) {
    const unsigned hint = level < 2 ? 0 : level < 6 ? 1 : level < 8 ? 2 : 3;
    unsigned header = 0x7800u | hint << 6;
    header |= 31 - header % 31;
    return {std::uint8_t(header >> 8), std::uint8_t(header)};
}

}  // namespace

std::optional<std::size_t> OpenDeflateEnd(std::uint8_t* bytes, std::size_t length, std::size_t capacity) {
    const std::optional<StreamEnd> end = FindStreamEnd(bytes, length);
    if (!end) return std::nullopt;
    bytes[end->FinalBlock / 8] &= std::uint8_t(~(1u << (end->FinalBlock % 8)));
    // The empty stored block: three zero bits for its header (not final, stored), zeros
    // to the byte, then its length 0 and that length's complement. The bits after the
    // last block are zero up to its byte's end; a header that does not fit there takes
    // a byte of its own.
    std::size_t at = (end->End + 7) / 8;
    const std::size_t spare = at * 8 - end->End;
    if (at + (spare < 3 ? 1 : 0) + 4 > capacity) return std::nullopt;
    static constexpr std::uint8_t kEmptyLength[4] = {0x00, 0x00, 0xFF, 0xFF};
    if (spare < 3) bytes[at++] = 0;
    std::memcpy(bytes + at, kEmptyLength, sizeof kEmptyLength);
    return at + sizeof kEmptyLength;
}

std::vector<std::uint8_t> ZlibInParts(std::span<const std::uint8_t> data, int level, std::size_t partBytes,
                                      WorkShare& share) {
    partBytes = std::max<std::size_t>(1, partBytes);
    const std::size_t count = std::max<std::size_t>(1, (data.size() + partBytes - 1) / partBytes);
    std::vector<DeflatedPart> parts(count);
    share.Run(count, [&](std::size_t k) {
        const std::size_t begin = k * partBytes;
        parts[k] = DeflatePart(data.subspan(begin, std::min(partBytes, data.size() - begin)), level, k + 1 == count);
    });
    std::vector<std::uint8_t> stream;
    if (!std::all_of(parts.begin(), parts.end(), [](const DeflatedPart& p) { return p.Readable; })) {
        // Not expected of libdeflate's own output; one piece is still right.
        parts.clear();
        const std::unique_ptr<libdeflate_compressor, FreeCompressor> compressor(libdeflate_alloc_compressor(level));
        if (!compressor) throw std::bad_alloc();
        stream.resize(libdeflate_zlib_compress_bound(compressor.get(), data.size()));
        stream.resize(libdeflate_zlib_compress(compressor.get(), data.data(), data.size(), stream.data(), stream.size()));
        return stream;
    }
    std::size_t total = 2 + 4;
    for (const DeflatedPart& part : parts) total += part.Length;
    stream.resize(total);
    const std::array<std::uint8_t, 2> header = ZlibHeader(level);
    std::size_t at = 0;
    stream[at++] = header[0];
    stream[at++] = header[1];
    uLong adler = parts.front().Adler;
    for (std::size_t k = 0; k < count; ++k) {
        std::memcpy(stream.data() + at, parts[k].Bytes.get(), parts[k].Length);
        at += parts[k].Length;
        parts[k].Bytes.reset();
        if (k > 0) {
            const std::size_t begin = k * partBytes;
            adler = adler32_combine(adler, parts[k].Adler, z_off_t(std::min(partBytes, data.size() - begin)));
        }
    }
    for (int shift = 24; shift >= 0; shift -= 8) stream[at++] = std::uint8_t(adler >> shift);
    return stream;
}

}  // namespace velmora
