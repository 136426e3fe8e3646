// Reading PNG pictures for a build: chunks that only describe the picture are skipped
// unread, a chunk whose length reaches past the file is refused before libpng allocates
// it, and a stop ends the decoding.
#include <gtest/gtest.h>
#include <zlib.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "core/picture/png.h"
#include "core/picture/pngread.h"
#include "support/errorcode.h"

namespace velmora {
namespace {

Bitmap32 Small() {
    Bitmap32 b{5, 4, {}};
    for (std::uint32_t i = 0; i < 20; ++i) b.Pixels.push_back(MakeColor32(std::uint8_t(i * 11), std::uint8_t(i * 7), 3, std::uint8_t(i * 13)));
    return b;
}

void PutBigEndian(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + std::size_t(i)] = std::uint8_t(value >> (24 - 8 * i));
}

// `png` with a chunk of `type` and `data` inserted after IHDR (whose 25 bytes follow the
// signature); its length field says `declared` and its CRC is right for what is there.
std::vector<std::uint8_t> WithChunk(std::vector<std::uint8_t> png, const char* type, const std::string& data, std::uint32_t declared) {
    std::vector<std::uint8_t> chunk(12 + data.size());
    PutBigEndian(chunk, 0, declared);
    std::memcpy(chunk.data() + 4, type, 4);
    std::memcpy(chunk.data() + 8, data.data(), data.size());
    const uLong crc = crc32(crc32(0, nullptr, 0), chunk.data() + 4, uInt(4 + data.size()));
    PutBigEndian(chunk, 8 + data.size(), std::uint32_t(crc));
    png.insert(png.begin() + 33, chunk.begin(), chunk.end());
    return png;
}

std::span<const std::uint8_t> Bytes(const std::vector<std::uint8_t>& v) { return {v.data(), v.size()}; }

TEST(DecodePng, ChunksThatOnlyDescribeThePictureAreSkipped) {
    const Bitmap32 picture = Small();
    const std::vector<std::uint8_t> png = EncodePng(picture, false, true, 0, 6, 0);
    const std::string text = std::string("Comment") + '\0' + std::string(200000, 'x');
    const struct {
        const char* Type;
        std::string Data;
    } cases[] = {
        {"tEXt", text},
        {"zTXt", std::string("Comment") + '\0' + '\0' + "not deflate at all"},
        {"iTXt", std::string("Comment") + '\0' + '\1' + '\0' + "garbage"},
        {"sPLT", std::string("pal") + '\0' + '\x08' + "12345"},
        {"iCCP", std::string("icc") + '\0' + '\0' + "not a profile"},
        {"gAMA", std::string("\xff\xff\xff\xff", 4)},
        {"gAMA", std::string("\x00\x01\x11\x70", 4)},  // 0.7: the colours still come out as stored
        {"vmRa", "a chunk no one knows"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Type);
        const std::vector<std::uint8_t> with = WithChunk(png, c.Type, c.Data, std::uint32_t(c.Data.size()));
        const Bitmap32 read = DecodePng(Bytes(with));
        EXPECT_EQ(read.Width, 5);
        EXPECT_EQ(read.Pixels, picture.Pixels);
    }
}

TEST(DecodePng, AChunkLongerThanTheFileIsRefusedBeforeItIsRead) {
    const std::vector<std::uint8_t> png = EncodePng(Small(), false, true, 0, 6, 0);
    const struct {
        const char* Type;
        std::uint32_t Declared;
        std::string Shown;
    } cases[] = {
        {"tEXt", 0x7FFFFFFFu, "tEXt chunk declares 2147483647 bytes"},
        {"zTXt", 0x7FFFFFFFu, "zTXt chunk declares 2147483647 bytes"},
        {"iTXt", 0x7FFFFFFFu, "iTXt chunk declares 2147483647 bytes"},
        {"sPLT", 0x7FFFFFFFu, "sPLT chunk declares 2147483647 bytes"},
        {"IDAT", 0x40000000u, "IDAT chunk declares 1073741824 bytes"},
        {"tEXt", 0xFFFFFFFFu, "tEXt chunk declares 4294967295 bytes"},
        {"tEXt", 4096, "more than the"},  // only a little past the end
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Shown);
        const std::vector<std::uint8_t> with = WithChunk(png, c.Type, "Comment", c.Declared);
        try {
            DecodePng(Bytes(with));
            ADD_FAILURE() << "not refused";
        } catch (const Error& e) {
            EXPECT_EQ(e.Code(), ErrorCode::Damaged);
            EXPECT_NE(std::string(e.what()).find(c.Shown), std::string::npos) << e.what();
        }
    }
    // The end cut inside the last chunk's CRC.
    std::vector<std::uint8_t> cut = png;
    cut.resize(cut.size() - 2);
    EXPECT_EQ(ThrownCode([&] { DecodePng(Bytes(cut)); }), ErrorCode::Damaged);
}

TEST(DecodePng, AStopEndsTheDecoding) {
    const std::vector<std::uint8_t> png = EncodePng(Small(), false, true, 0, 6, 1);
    std::stop_source stop;
    stop.request_stop();
    EXPECT_EQ(ThrownCode([&] { DecodePng(Bytes(png), {}, stop.get_token()); }), ErrorCode::Cancelled);
    const std::stop_source unstopped;
    EXPECT_EQ(DecodePng(Bytes(png), {}, unstopped.get_token()).Pixels, Small().Pixels);
}

}  // namespace
}  // namespace velmora
