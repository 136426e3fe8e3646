#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/picture/bmp.h"
#include "core/picture/png.h"
#include "pngreadback.h"
#include "support/errorcode.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using testing::ReadBackPng;
using testing::ReadPngBack;

constexpr int kTrueColour = 2;
constexpr int kTrueColourAlpha = 6;
constexpr int kPaletteColour = 3;

// Odd sides so Adam7's passes are uneven; alpha runs through every value,
// including 0 with a colour that must survive.
Bitmap32 Varied(std::int32_t width = 13, std::int32_t height = 11) {
    Bitmap32 b{width, height, {}};
    for (std::int32_t y = 0; y < height; ++y)
        for (std::int32_t x = 0; x < width; ++x)
            b.Pixels.push_back(MakeColor32(std::uint8_t(x * 19 + y), std::uint8_t(y * 23 + 5), std::uint8_t(x * y * 7),
                                           std::uint8_t((x + y * width) * 37)));
    b.Pixels[1] = MakeColor32(17, 34, 51, 128);
    b.Pixels[2] = MakeColor32(200, 100, 50, 0);
    return b;
}

ReadBackPng Decode(const std::vector<std::uint8_t>& png) {
    std::optional<ReadBackPng> read = ReadPngBack(png);
    EXPECT_TRUE(read.has_value()) << "libpng could not read it back";
    return read.value_or(ReadBackPng{});
}

void ExpectOnlyCriticalChunks(const ReadBackPng& png, bool withPalette) {
    ASSERT_GE(png.Chunks.size(), 3u);
    EXPECT_EQ(png.Chunks.front(), "IHDR");
    EXPECT_EQ(png.Chunks.back(), "IEND");
    std::size_t at = 1;
    if (withPalette) {
        EXPECT_EQ(png.Chunks[at], "PLTE");
        ++at;
        if (png.Chunks[at] == "tRNS") ++at;
    }
    for (; at + 1 < png.Chunks.size(); ++at) EXPECT_EQ(png.Chunks[at], "IDAT");
}

struct TrueColourCase {
    bool Transparent;
    int Interlace;
};

class TrueColourPng : public ::testing::TestWithParam<TrueColourCase> {};

TEST_P(TrueColourPng, DecodesToTheBitmapsStraightPixels) {
    const auto [transparent, interlace] = GetParam();
    const Bitmap32 bitmap = Varied();
    const ReadBackPng png = Decode(EncodePng(bitmap, false, transparent, 0, 6, interlace));
    EXPECT_EQ(png.Width, 13u);
    EXPECT_EQ(png.Height, 11u);
    EXPECT_EQ(png.BitDepth, 8);
    EXPECT_EQ(png.ColourType, transparent ? kTrueColourAlpha : kTrueColour);
    EXPECT_EQ(png.Interlace, interlace);
    ExpectOnlyCriticalChunks(png, false);
    ASSERT_EQ(png.Pixels.size(), bitmap.Pixels.size());
    for (std::size_t i = 0; i < bitmap.Pixels.size(); ++i) {
        const TColor32 expected = transparent ? bitmap.Pixels[i] : (bitmap.Pixels[i] | 0xFF000000u);
        ASSERT_EQ(png.Pixels[i], expected) << "pixel " << i;
    }
    // the worked pixels: not premultiplied, and colour kept under alpha 0
    EXPECT_EQ(png.Pixels[1], MakeColor32(17, 34, 51, transparent ? 128 : 255));
    EXPECT_EQ(png.Pixels[2], MakeColor32(200, 100, 50, transparent ? 0 : 255));
}

INSTANTIATE_TEST_SUITE_P(AlphaAndInterlace, TrueColourPng,
                         ::testing::Values(TrueColourCase{true, 0}, TrueColourCase{true, 1},
                                           TrueColourCase{false, 0}, TrueColourCase{false, 1}));

TEST(EncodePng, CompressionLevelIsHonoured) {
    Bitmap32 stripes{64, 64, {}};
    for (int i = 0; i < 64 * 64; ++i) stripes.Pixels.push_back((i / 8) % 2 ? 0xFF102030u : 0x80FFEEDDu);
    std::vector<std::size_t> sizes;
    for (int level = 0; level <= 9; ++level) {
        const std::vector<std::uint8_t> png = EncodePng(stripes, false, true, 0, level, 0);
        EXPECT_EQ(Decode(png).Pixels, stripes.Pixels) << "level " << level;
        sizes.push_back(png.size());
    }
    // level 0 stores the 16 KiB of pixel data uncompressed
    EXPECT_GT(sizes[0], 64u * 64u * 4u);
    EXPECT_LT(sizes[9] * 20, sizes[0]);
}

// What cannot be encoded, in memory and as a file alike; the file is then never created.
struct RefusedPicture {
    const char* What;
    Bitmap32 Bitmap;
    int Level;
    int Interlace;
    ErrorCode Code;
};

std::vector<RefusedPicture> RefusedPictures() {
    return {
        {"empty", Bitmap32{}, 5, 0, ErrorCode::BadValue},
        {"zero height", Bitmap32{4, 0, {}}, 5, 0, ErrorCode::BadValue},
        {"negative width", Bitmap32{-4, 2, std::vector<TColor32>(8)}, 5, 0, ErrorCode::BadValue},
        {"fewer pixels than its size", Bitmap32{4, 4, std::vector<TColor32>(15)}, 5, 0, ErrorCode::Internal},
        {"wider than a PNG may be", Bitmap32{2000000, 1, std::vector<TColor32>(2000000)}, 5, 0, ErrorCode::Library},
        {"level below 0", Varied(), -1, 0, ErrorCode::BadValue},
        {"level above 9", Varied(), 10, 0, ErrorCode::BadValue},
        {"unknown interlace", Varied(), 5, 2, ErrorCode::BadValue},
        {"negative interlace", Varied(), 5, -1, ErrorCode::BadValue},
    };
}

TEST(EncodePng, RefusesWhatItCannotEncode) {
    for (const RefusedPicture& c : RefusedPictures()) {
        for (bool palette : {false, true})
            EXPECT_EQ(ThrownCode([&] { EncodePng(c.Bitmap, palette, true, 0, c.Level, c.Interlace); }), c.Code)
                << c.What << (palette ? ", palette" : "");
    }
}

// 16 x 16, 256 distinct colours; the bitmap's alpha varies but a palette
// picture carries no alpha channel.
Bitmap32 TwoHundredFiftySixColours() {
    Bitmap32 b{16, 16, {}};
    for (int i = 0; i < 256; ++i)
        b.Pixels.push_back(MakeColor32(std::uint8_t(i), std::uint8_t(255 - i), std::uint8_t(i * 7), std::uint8_t(i)));
    return b;
}

TEST(PalettePng, AtMost256ColoursAreExact) {
    for (int interlace : {0, 1}) {
        const Bitmap32 bitmap = TwoHundredFiftySixColours();
        const ReadBackPng png = Decode(EncodePng(bitmap, true, false, 0, 9, interlace));
        EXPECT_EQ(png.ColourType, kPaletteColour);
        EXPECT_EQ(png.BitDepth, 8);
        EXPECT_EQ(png.Interlace, interlace);
        EXPECT_EQ(png.PaletteSize, 256u);
        EXPECT_TRUE(png.Alphas.empty());
        ExpectOnlyCriticalChunks(png, true);
        ASSERT_EQ(png.Pixels.size(), bitmap.Pixels.size());
        for (std::size_t i = 0; i < bitmap.Pixels.size(); ++i)
            ASSERT_EQ(png.Pixels[i], bitmap.Pixels[i] | 0xFF000000u) << "pixel " << i;
    }
}

// The keyed colour is given as a system colour value, red in the low byte.
constexpr std::uint32_t SystemColour(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return std::uint32_t(r) | (std::uint32_t(g) << 8) | (std::uint32_t(b) << 16);
}

TEST(PalettePng, TransparencyIsKeyedOnOneColour) {
    const TColor32 key = MakeColor32(10, 20, 30, 255);
    const Bitmap32 bitmap{4, 1, {MakeColor32(1, 1, 1, 0), key, MakeColor32(30, 20, 10, 255), key & 0x00FFFFFFu}};

    const ReadBackPng keyed = Decode(EncodePng(bitmap, true, true, SystemColour(10, 20, 30), 5, 0));
    EXPECT_EQ(keyed.ColourType, kPaletteColour);
    EXPECT_EQ(keyed.PaletteSize, 3u);
    ASSERT_EQ(keyed.Pixels.size(), 4u);
    // both key pixels transparent whatever their own alpha; the others opaque, their alpha 0 ignored
    EXPECT_EQ(keyed.Pixels, (std::vector<TColor32>{MakeColor32(1, 1, 1, 255), key & 0x00FFFFFFu,
                                                   MakeColor32(30, 20, 10, 255), key & 0x00FFFFFFu}));

    // a key colour that is not in the picture leaves every entry opaque
    const ReadBackPng unkeyed = Decode(EncodePng(bitmap, true, true, SystemColour(30, 20, 11), 5, 0));
    for (TColor32 c : unkeyed.Pixels) EXPECT_EQ(AlphaOf(c), 255);
}

// 64 x 64 smooth gradient: 4096 distinct colours, far more than a palette holds.
Bitmap32 Gradient() {
    Bitmap32 b{64, 64, {}};
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            b.Pixels.push_back(MakeColor32(std::uint8_t(x * 4), std::uint8_t(y * 4), std::uint8_t((x + y) * 2), 255));
    return b;
}

int LargestChannelError(TColor32 a, TColor32 b) {
    return std::max({std::abs(RedOf(a) - RedOf(b)), std::abs(GreenOf(a) - GreenOf(b)),
                     std::abs(BlueOf(a) - BlueOf(b))});
}

TEST(PalettePng, ManyColoursReduceToNearbyOnes) {
    const Bitmap32 bitmap = Gradient();
    const ReadBackPng png = Decode(EncodePng(bitmap, true, false, 0, 5, 0));
    EXPECT_EQ(png.ColourType, kPaletteColour);
    EXPECT_EQ(png.Width, 64u);
    EXPECT_EQ(png.Height, 64u);
    EXPECT_LE(png.PaletteSize, 256u);
    ASSERT_EQ(png.Pixels.size(), bitmap.Pixels.size());
    long totalError = 0;
    for (std::size_t i = 0; i < bitmap.Pixels.size(); ++i) {
        const int error = LargestChannelError(png.Pixels[i], bitmap.Pixels[i]);
        EXPECT_LE(error, 24) << "pixel " << i;
        totalError += error;
    }
    EXPECT_LT(double(totalError) / double(bitmap.Pixels.size()), 10.0);
}

TEST(PalettePng, KeyedColourStaysExactAmongManyColours) {
    Bitmap32 bitmap = Gradient();
    const TColor32 key = MakeColor32(6, 6, 6, 255);  // close to the gradient's dark corner
    for (std::size_t i = 0; i < bitmap.Pixels.size(); i += 37) bitmap.Pixels[i] = key;
    const ReadBackPng png = Decode(EncodePng(bitmap, true, true, SystemColour(6, 6, 6), 5, 0));
    ASSERT_EQ(png.Pixels.size(), bitmap.Pixels.size());
    for (std::size_t i = 0; i < bitmap.Pixels.size(); ++i) {
        if (bitmap.Pixels[i] == key) {
            ASSERT_EQ(png.Pixels[i], key & 0x00FFFFFFu) << "pixel " << i;
        } else {
            ASSERT_EQ(AlphaOf(png.Pixels[i]), 255) << "pixel " << i;
            EXPECT_LE(LargestChannelError(png.Pixels[i], bitmap.Pixels[i]), 24) << "pixel " << i;
        }
    }
}

class PngFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::temp_directory_path() / ("velmora-png-" + std::to_string(::getpid()) + "-" + info->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST_F(PngFileTest, ReplacesTheFileWithTheTrueColourPicture) {
    const fs::path path = dir_ / "picture.png";
    std::ofstream(path, std::ios::binary) << std::string(100000, 'x');
    const Bitmap32 bitmap = Varied();
    WritePngFile(bitmap, true, 0xFF000000u, path, 5, 0);
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(bytes, EncodePng(bitmap, false, true, 0, 5, 0));
    const ReadBackPng png = Decode(bytes);
    EXPECT_EQ(png.ColourType, kTrueColourAlpha);
    EXPECT_EQ(png.Pixels, bitmap.Pixels);
}

// The Error names the file it concerns, so a front end can say which picture failed.
std::optional<Error> WriteFailure(const Bitmap32& bitmap, const fs::path& path, int level, int interlace) {
    try {
        WritePngFile(bitmap, true, 0xFF000000u, path, level, interlace);
    } catch (const Error& e) {
        return e;
    }
    return std::nullopt;
}

TEST_F(PngFileTest, APictureThatCannotBeEncodedCreatesNothing) {
    const fs::path path = dir_ / "picture.png";
    for (const RefusedPicture& c : RefusedPictures()) {
        const std::optional<Error> failure = WriteFailure(c.Bitmap, path, c.Level, c.Interlace);
        ASSERT_TRUE(failure) << c.What;
        EXPECT_EQ(failure->Code(), c.Code) << c.What;
        EXPECT_EQ(failure->File(), path) << c.What;
        EXPECT_FALSE(fs::exists(path)) << c.What;
    }
}

TEST_F(PngFileTest, AnUnwritablePlaceIsAWriteError) {
    for (const fs::path& path : {dir_ / "missing" / "picture.png", dir_}) {  // no such folder; a folder, not a file
        const std::optional<Error> failure = WriteFailure(Varied(), path, 5, 0);
        ASSERT_TRUE(failure) << path;
        EXPECT_EQ(failure->Code(), ErrorCode::Write) << path;
        EXPECT_NE(std::string(failure->what()).find(path.string()), std::string::npos) << failure->what();
    }
    EXPECT_TRUE(fs::is_directory(dir_));
}

}  // namespace
}  // namespace velmora
