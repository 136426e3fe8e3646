#include <gtest/gtest.h>
#include <unistd.h>

#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <set>
#include <fstream>
#include <iterator>

#include "core/base/filewrite.h"
#include "core/base/workshare.h"
#include "core/picture/bmp.h"
#include "core/picture/png.h"
#include "core/picture/pngread.h"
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
        const Rgba32 expected = transparent ? bitmap.Pixels[i] : (bitmap.Pixels[i] | 0xFF000000u);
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

// Stretches of rows that suit different filters, each over two bands of 1000-pixel
// rows long: smooth left to right only, flat top to bottom, small noise about 0, smooth
// both ways.
Bitmap32 MixedRows(std::int32_t width, std::int32_t height) {
    Bitmap32 b{width, height, {}};
    std::mt19937 rng(9);
    for (std::int32_t y = 0; y < height; ++y)
        for (std::int32_t x = 0; x < width; ++x) {
            const std::int32_t stretch = (y / 300) % 4;
            if (stretch == 2) {  // every byte on its own, a few steps either side of 0
                auto near0 = [&] { return std::uint8_t(rng() % 9 + 252); };
                b.Pixels.push_back(MakeColor32(near0(), near0(), near0(), near0()));
                continue;
            }
            const std::uint8_t v = stretch == 0   ? std::uint8_t(x * 3 + y * 37)
                                   : stretch == 1 ? std::uint8_t(x % 7 == 0 ? 200 : 30 + x % 5)
                                                  : std::uint8_t((x * 5 + y * 3) / 4);
            b.Pixels.push_back(MakeColor32(v, v, std::uint8_t(255 - v), std::uint8_t(v | 0x80)));
        }
    return b;
}

// The filter byte of every row, read from the inflated pixel data of a PNG without interlace.
std::vector<std::uint8_t> RowFilters(const std::vector<std::uint8_t>& png, std::size_t rowBytes, std::size_t rows) {
    std::vector<std::uint8_t> deflated;
    for (std::size_t at = 8; at + 12 <= png.size();) {
        const std::size_t length = std::size_t(png[at]) << 24 | std::size_t(png[at + 1]) << 16 |
                                   std::size_t(png[at + 2]) << 8 | png[at + 3];
        if (std::string(png.begin() + std::ptrdiff_t(at) + 4, png.begin() + std::ptrdiff_t(at) + 8) == "IDAT")
            deflated.insert(deflated.end(), png.begin() + std::ptrdiff_t(at) + 8,
                            png.begin() + std::ptrdiff_t(at + 8 + length));
        at += length + 12;
    }
    std::vector<std::uint8_t> data((rowBytes + 1) * rows);
    uLongf length = uLongf(data.size());
    EXPECT_EQ(uncompress(data.data(), &length, deflated.data(), uLong(deflated.size())), Z_OK);
    EXPECT_EQ(length, data.size());
    std::vector<std::uint8_t> filters;
    for (std::size_t y = 0; y < rows; ++y) filters.push_back(data[y * (rowBytes + 1)]);
    return filters;
}

// The pixel data goes through in bands of rows, each with its own filter, deflated in
// one piece or (past a size) band by band; heights that are no multiple of a band,
// rows shorter than the eight bytes filtered at once, and both ways read back exactly.
TEST(EncodePng, BandsOfRowsReadBackExactly) {
    const struct {
        const char* What;
        std::int32_t Width, Height;
        bool Transparent;
        bool Palette;
    } cases[] = {
        {"RGBA, a band and a part", 1000, 200, true, false},
        {"RGBA, the mixed stretches", 1000, 1000, true, false},
        {"RGB, odd sizes", 333, 701, false, false},
        {"one pixel wide", 1, 37, true, false},
        {"two pixels, RGB", 2, 5, false, false},
        {"a single row", 9, 1, true, false},
        {"palette", 301, 250, false, true},
    };
    for (const bool streamed : {false, true}) {
        SetPngWholeDataLimitForTesting(streamed ? std::optional<std::size_t>(0) : std::nullopt);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.What) + (streamed ? ", band by band" : ", in one piece"));
            Bitmap32 bitmap = MixedRows(c.Width, c.Height);
            if (c.Palette)  // 256 colours at most, so the palette is exact
                for (Rgba32& p : bitmap.Pixels) p = (p & 0xFFC0C0C0u) | 0xFF000000u;
            const std::vector<std::uint8_t> bytes = EncodePng(bitmap, c.Palette, c.Transparent, 0, 6, 0);
            const ReadBackPng png = Decode(bytes);
            ASSERT_EQ(png.Width, std::uint32_t(c.Width));
            ASSERT_EQ(png.Height, std::uint32_t(c.Height));
            ExpectOnlyCriticalChunks(png, c.Palette);
            ASSERT_EQ(png.Pixels.size(), bitmap.Pixels.size());
            for (std::size_t i = 0; i < bitmap.Pixels.size(); ++i)
                ASSERT_EQ(png.Pixels[i], c.Transparent ? bitmap.Pixels[i] : bitmap.Pixels[i] | 0xFF000000u) << i;
        }
    }
    SetPngWholeDataLimitForTesting(std::nullopt);
}

TEST(EncodePng, EachBandHasTheFilterThatSuitsIt) {
    const Bitmap32 bitmap = MixedRows(1000, 1000);
    const std::vector<std::uint8_t> filters = RowFilters(EncodePng(bitmap, false, true, 0, 6, 0), 4000, 1000);
    const std::set<std::uint8_t> used(filters.begin(), filters.end());
    EXPECT_GE(used.size(), 3u);
    EXPECT_EQ(filters[10], 1);   // smooth left to right: each byte less the one before
    EXPECT_EQ(filters[450], 2);  // flat top to bottom: less the one above
    EXPECT_EQ(filters[700], 0);  // noise: as it is
    // Level 0 stores the rows as they are.
    const std::vector<std::uint8_t> stored = RowFilters(EncodePng(bitmap, false, true, 0, 0, 0), 4000, 1000);
    EXPECT_EQ(std::set<std::uint8_t>(stored.begin(), stored.end()), std::set<std::uint8_t>{0});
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
        {"negative width", Bitmap32{-4, 2, std::vector<Rgba32>(8)}, 5, 0, ErrorCode::BadValue},
        {"fewer pixels than its size", Bitmap32{4, 4, std::vector<Rgba32>(15)}, 5, 0, ErrorCode::Internal},
        {"wider than a PNG may be", Bitmap32{2000000, 1, std::vector<Rgba32>(2000000)}, 5, 0, ErrorCode::Library},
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
    const Rgba32 key = MakeColor32(10, 20, 30, 255);
    const Bitmap32 bitmap{4, 1, {MakeColor32(1, 1, 1, 0), key, MakeColor32(30, 20, 10, 255), key & 0x00FFFFFFu}};

    const ReadBackPng keyed = Decode(EncodePng(bitmap, true, true, SystemColour(10, 20, 30), 5, 0));
    EXPECT_EQ(keyed.ColourType, kPaletteColour);
    EXPECT_EQ(keyed.PaletteSize, 3u);
    ASSERT_EQ(keyed.Pixels.size(), 4u);
    // both key pixels transparent whatever their own alpha; the others opaque, their alpha 0 ignored
    EXPECT_EQ(keyed.Pixels, (std::vector<Rgba32>{MakeColor32(1, 1, 1, 255), key & 0x00FFFFFFu,
                                                   MakeColor32(30, 20, 10, 255), key & 0x00FFFFFFu}));

    // a key colour that is not in the picture leaves every entry opaque
    const ReadBackPng unkeyed = Decode(EncodePng(bitmap, true, true, SystemColour(30, 20, 11), 5, 0));
    for (Rgba32 c : unkeyed.Pixels) EXPECT_EQ(AlphaOf(c), 255);
}

// 64 x 64 smooth gradient: 4096 distinct colours, far more than a palette holds.
Bitmap32 Gradient() {
    Bitmap32 b{64, 64, {}};
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            b.Pixels.push_back(MakeColor32(std::uint8_t(x * 4), std::uint8_t(y * 4), std::uint8_t((x + y) * 2), 255));
    return b;
}

int LargestChannelError(Rgba32 a, Rgba32 b) {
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
    const Rgba32 key = MakeColor32(6, 6, 6, 255);  // close to the gradient's dark corner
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

// Rows handed over one at a time give the bytes of the picture encoded whole, in one
// piece and band by band.
TEST_F(PngFileTest, RowsHandedOverGiveTheBytesOfTheWholePicture) {
    for (const bool streamed : {false, true}) {
        SetPngWholeDataLimitForTesting(streamed ? std::optional<std::size_t>(0) : std::nullopt);
        const Bitmap32 bitmap = MixedRows(1000, 333);
        const fs::path path = dir_ / "rows.png";
        AtomicFileWriter file(path);
        WritePngRows(bitmap.Width, bitmap.Height,
                     [&](std::int32_t y) { return bitmap.Pixels.data() + std::size_t(y) * std::size_t(bitmap.Width); },
                     file, 5);
        file.Commit();
        std::ifstream in(path, std::ios::binary);
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        EXPECT_EQ(bytes, EncodePng(bitmap, false, true, 0, 5, 0)) << streamed;
        EXPECT_EQ(Decode(bytes).Pixels, bitmap.Pixels) << streamed;
    }
    SetPngWholeDataLimitForTesting(std::nullopt);
}

// Filtered rows deflated in parts on several threads: every split decodes, with libpng
// and with our reader, to the pixels of the picture, and the bytes do not depend on how
// many threads took part.
TEST_F(PngFileTest, PartsDeflatedOnSeveralThreadsDecodeToThePicture) {
    const struct {
        const char* What;
        std::int32_t Width;
        std::int32_t Height;
        std::size_t PartBytes;
    } cases[] = {
        {"a height that is no multiple of a part", 300, 97, 4096},
        {"one row", 1000, 1, 700},
        {"parts smaller than a row", 50, 20, 77},
        {"as many parts as threads", 256, 64, 64 * (256 * 4 + 1) / 2},
        {"one part", 40, 30, std::size_t(1) << 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        SetPngPartBytesForTesting(c.PartBytes);
        const Bitmap32 bitmap = MixedRows(c.Width, c.Height);
        std::vector<std::uint8_t> first;
        for (const std::size_t helpers : {0u, 1u, 3u}) {
            const fs::path path = dir_ / "parts.png";
            AtomicFileWriter file(path);
            WorkShare share;
            {
                const HelpingThreads threads(share, helpers);
                WritePngRows(bitmap.Width, bitmap.Height,
                             [&](std::int32_t y) { return bitmap.Pixels.data() + std::size_t(y) * std::size_t(bitmap.Width); },
                             file, 6, &share);
            }
            file.Commit();
            std::ifstream in(path, std::ios::binary);
            const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            if (helpers == 0) first = bytes;
            EXPECT_EQ(bytes, first) << helpers << " helpers";
            EXPECT_EQ(Decode(bytes).Pixels, bitmap.Pixels) << helpers << " helpers";
            EXPECT_EQ(DecodePng(bytes).Pixels, bitmap.Pixels) << helpers << " helpers";
        }
    }
    SetPngPartBytesForTesting(std::nullopt);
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
