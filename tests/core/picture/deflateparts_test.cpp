// A zlib stream deflated in parts inflates to the data, whatever the data, level and
// parts; a stream that does not end within its bytes is refused.
#include <gtest/gtest.h>
#include <libdeflate.h>
#include <zlib.h>

#include <random>
#include <string>
#include <vector>

#include "core/base/workshare.h"
#include "core/picture/deflateparts.h"

namespace velmora {
namespace {

std::vector<std::uint8_t> Inflated(const std::vector<std::uint8_t>& stream, std::size_t size) {
    // The extra byte lets data that is one byte too long be seen as such, and gives the buffer a
    // size even when nothing is expected.
    std::vector<std::uint8_t> data(size + 1);
    uLongf length = uLongf(data.size());
    // uncompress also checks the stream's Adler-32 sum. The single byte returned on failure equals
    // none of the inputs here, so the comparison fails.
    if (uncompress(data.data(), &length, stream.data(), uLong(stream.size())) != Z_OK) return {0xEE};
    data.resize(length);
    return data;
}

std::vector<std::uint8_t> Noise(std::size_t size, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<std::uint8_t> data(size);
    for (std::uint8_t& b : data) b = std::uint8_t(rng());
    return data;
}

// Deflated as stored, fixed and dynamic blocks, and long matches across part ends.
std::vector<std::uint8_t> Mixed() {
    // 140000 bytes in all: 30000 of noise, 30000 zeros, 2000 slightly shifted copies of a
    // 15-character text, and 50000 bytes of a quadratic sequence.
    std::vector<std::uint8_t> data = Noise(30000, 1);
    data.resize(60000, 0);
    for (int i = 0; i < 2000; ++i)
        for (char c : std::string("a row of text, ")) data.push_back(std::uint8_t(c + i % 3));
    for (std::uint32_t i = 0; i < 50000; ++i) data.push_back(std::uint8_t(i * i / 7));
    return data;
}

TEST(DeflateParts, InflatesToTheDataForEveryLevelAndPartSize) {
    const struct {
        const char* What;
        std::vector<std::uint8_t> Data;
    } inputs[] = {
        {"mixed", Mixed()},
        {"noise", Noise(70001, 2)},
        {"one byte", {42}},
        {"nothing", {}},
    };
    WorkShare share;
    // Declared after the WorkShare it helps, so it is destroyed before it.
    const HelpingThreads helper(share, 1);
    for (const auto& input : inputs)
        for (const int level : {0, 1, 4, 6, 12})
            for (const std::size_t part : {std::size_t(1) << 20, std::size_t(4096), std::size_t(777), std::size_t(1)}) {
                // Parts of one byte are kept for the inputs of at most one byte; the others would
                // fall into tens of thousands of parts.
                if (part == 1 && input.Data.size() > 1) continue;
                SCOPED_TRACE(std::string(input.What) + ", level " + std::to_string(level) + ", parts of " + std::to_string(part));
                const std::vector<std::uint8_t> stream = ZlibInParts(input.Data, level, part, share);
                EXPECT_EQ(Inflated(stream, input.Data.size()), input.Data);
            }
}

TEST(DeflateParts, RefusesAStreamCutShort) {
    const std::vector<std::uint8_t> data = Mixed();
    libdeflate_compressor* compressor = libdeflate_alloc_compressor(6);
    ASSERT_NE(compressor, nullptr);
    for (const std::size_t size : {std::size_t(300), std::size_t(40000), data.size()}) {
        // The five spare bytes are room for the empty stored block that closes the stream; the
        // compressor is told of five fewer so it cannot use them.
        std::vector<std::uint8_t> stream(libdeflate_deflate_compress_bound(compressor, size) + 5);
        const std::size_t length = libdeflate_deflate_compress(compressor, data.data(), size, stream.data(), stream.size() - 5);
        ASSERT_GT(length, 0u);
        // Tries about 200 cuts of a long stream and, below 400 bytes, one at every length from 0
        // up.
        for (std::size_t cut = 0; cut < length; cut += std::max<std::size_t>(1, length / 200)) {
            // Works on a copy so that the checks after the loop still see the whole stream.
            std::vector<std::uint8_t> copy = stream;
            EXPECT_FALSE(OpenDeflateEnd(copy.data(), cut, copy.size())) << size << " cut to " << cut;
        }
        EXPECT_TRUE(OpenDeflateEnd(stream.data(), length, stream.size())) << size;
        // No room for the stored block that ends it.
        EXPECT_FALSE(OpenDeflateEnd(stream.data(), length, length)) << size;
    }
    libdeflate_free_compressor(compressor);
}

}  // namespace
}  // namespace velmora
