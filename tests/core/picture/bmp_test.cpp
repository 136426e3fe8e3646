/*
 * Pins down the BMP encoder byte by byte, together with the function that puts its result into a
 * file. The in-memory tests pass a bitmap to EncodeBmp and read header fields and pixels back at
 * fixed offsets. The file tests run in a directory of their own and compare what SaveBitmapAsBmp
 * leaves on disk with that same encoding, or check that a failed save creates nothing and names
 * the full path.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "support/errorcode.h"
#include "core/base/lebytes.h"
#include "core/picture/bmp.h"
#include "support/filebytes.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// 3 x 2, every pixel different; (1, 0) is the half-transparent pixel and
// (2, 1) a fully transparent one whose colour must survive.
Bitmap32 ThreeByTwo() {
    return {3, 2,
            {MakeColor32(1, 2, 3, 255), MakeColor32(17, 34, 51, 128), MakeColor32(4, 5, 6, 7),
             MakeColor32(8, 9, 10, 11), MakeColor32(12, 13, 14, 15), MakeColor32(200, 100, 50, 0)}};
}

// These readers do no bounds check, so the vector's size has to be asserted before an offset is
// read.
std::uint32_t U32At(const std::vector<std::uint8_t>& b, std::size_t at) { return ReadLe<std::uint32_t>(&b[at]); }
std::int32_t I32At(const std::vector<std::uint8_t>& b, std::size_t at) { return ReadLe<std::int32_t>(&b[at]); }
std::uint16_t U16At(const std::vector<std::uint8_t>& b, std::size_t at) { return ReadLe<std::uint16_t>(&b[at]); }

void ExpectHeader(const std::vector<std::uint8_t>& b, std::int32_t width, std::int32_t height) {
    const std::uint32_t imageSize = 4u * std::uint32_t(width) * std::uint32_t(height);
    // Comes first because the reads below depend on it. For 3 x 2 the image takes 4 * 3 * 2 = 24
    // bytes and the file 78.
    ASSERT_EQ(b.size(), kBmpHeaderSize + imageSize);
    EXPECT_EQ(b[0], 'B');
    EXPECT_EQ(b[1], 'M');
    EXPECT_EQ(U32At(b, 2), 54 + imageSize);
    EXPECT_EQ(U32At(b, 6), 0u);
    EXPECT_EQ(U32At(b, 10), 54u);
    EXPECT_EQ(U32At(b, 14), 40u);
    EXPECT_EQ(I32At(b, 18), width);
    // A negative height is how the BMP format marks rows stored from the top down; with a positive
    // one, viewers would show the picture upside down.
    EXPECT_EQ(I32At(b, 22), -height);
    EXPECT_EQ(U16At(b, 26), 1);
    EXPECT_EQ(U16At(b, 28), 32);
    EXPECT_EQ(U32At(b, 30), 0u);
    EXPECT_EQ(U32At(b, 34), imageSize);
    for (std::size_t at = 38; at < 54; ++at) EXPECT_EQ(b[at], 0) << "offset " << at;
}

using velmora::testsupport::ReadFileBytes;

TEST(EncodeBmp, ThreeByTwoIsHeaderAndTopRowFirstBgra) {
    const Bitmap32 bitmap = ThreeByTwo();
    const std::vector<std::uint8_t> bytes = EncodeBmp(bitmap);
    ExpectHeader(bytes, 3, 2);
    // A failed ASSERT in ExpectHeader ends only that helper, so the size is checked again before
    // the loop reads up to byte 77.
    ASSERT_EQ(bytes.size(), 78u);
    for (std::size_t i = 0; i < 6; ++i) {
        const Rgba32 c = bitmap.Pixels[i];
        const std::size_t at = 54 + 4 * i;
        EXPECT_EQ(bytes[at], BlueOf(c)) << "pixel " << i;
        EXPECT_EQ(bytes[at + 1], GreenOf(c)) << "pixel " << i;
        EXPECT_EQ(bytes[at + 2], RedOf(c)) << "pixel " << i;
        EXPECT_EQ(bytes[at + 3], AlphaOf(c)) << "pixel " << i;
    }
    // the worked pixels, spelled out
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 58, bytes.begin() + 62),
              (std::vector<std::uint8_t>{51, 34, 17, 128}));
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 74, bytes.end()),
              (std::vector<std::uint8_t>{50, 100, 200, 0}));
}

TEST(EncodeBmp, EmptyBitmapIsTheHeaderAloneAndKeepsItsOtherSide) {
    struct Case {
        Bitmap32 Bitmap;
        std::int32_t Width, Height;  // as the header states them
    };
    const Case cases[] = {
        {Bitmap32{}, 0, 0},
        {Bitmap32{5, 0, {}}, 5, 0},   // a frame of height 0 stays 5 wide
        {Bitmap32{0, 7, {}}, 0, 7},   // ... and one of width 0 stays 7 high (height field -7)
        {Bitmap32{-3, 4, {}}, 0, 4},  // no frame is this; a negative side is written as 0
    };
    for (const Case& c : cases) {
        const std::vector<std::uint8_t> bytes = EncodeBmp(c.Bitmap);
        SCOPED_TRACE(std::to_string(c.Bitmap.Width) + " x " + std::to_string(c.Bitmap.Height));
        ASSERT_EQ(bytes.size(), kBmpHeaderSize);
        EXPECT_EQ(I32At(bytes, 18), c.Width);
        EXPECT_EQ(I32At(bytes, 22), -c.Height);
        EXPECT_EQ(U32At(bytes, 2), 54u);
        EXPECT_EQ(U32At(bytes, 34), 0u);
    }
}

// The first size needs 6,400,000,000 bytes, where 32 bits end at 4,294,967,295. That bitmap also
// has no pixels, so TooLarge instead of BadValue means the size is judged before the pixel count,
// and the test needs no huge allocation.
TEST(EncodeBmp, RefusesSizesItCannotDescribeOrHold) {
    // 40000 x 40000 x 4 bytes does not fit the 32-bit size fields
    EXPECT_EQ(ThrownCode([&] { EncodeBmp(Bitmap32{40000, 40000, {}}); }), ErrorCode::TooLarge);
    EXPECT_EQ(ThrownCode([&] { EncodeBmp(Bitmap32{3, 2, std::vector<Rgba32>(5)}); }), ErrorCode::BadValue);
}

// Gives a test a directory named after the process and the test, so that tests running at the same
// time do not share files.
class BmpFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::temp_directory_path() /
               ("velmora-bmp-" + std::to_string(::getpid()) + "-" + info->name());
        // A directory left by an earlier run that was killed could bear the same name, and its
        // files would spoil the checks for absence.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST_F(BmpFileTest, FileHoldsExactlyTheEncodedBytesAndReplacesALongerOne) {
    const fs::path path = dir_ / "picture.bmp";
    // The temporary stream closes at the end of this statement, so the 500 bytes are written
    // before the save. Being more than the picture's 78, they would show if the file were
    // overwritten without being cut.
    std::ofstream(path, std::ios::binary) << std::string(500, 'x');
    SaveBitmapAsBmp(ThreeByTwo(), path);
    EXPECT_EQ(ReadFileBytes(path), EncodeBmp(ThreeByTwo()));

    SaveBitmapAsBmp(Bitmap32{}, path);
    EXPECT_EQ(fs::file_size(path), kBmpHeaderSize);
}

TEST_F(BmpFileTest, UncreatableFileNamesFullPathAndCause) {
    const fs::path path = dir_ / "no such folder" / "000400.bmp";
    try {
        SaveBitmapAsBmp(ThreeByTwo(), path);
        FAIL() << "no error";
    } catch (const Error& e) {
        const std::string prefix = "Cannot create file \"" + path.string() + "\". ";
        const std::string text = e.what();
        // rfind with position 0 can match only at the start, so this tests for a prefix.
        ASSERT_EQ(text.rfind(prefix, 0), 0u) << text;
        EXPECT_GT(text.size(), prefix.size()) << "cause missing";
    }
    EXPECT_FALSE(fs::exists(path.parent_path()));
}

TEST_F(BmpFileTest, RelativePathIsShownInFull) {
    const fs::path relative = fs::path("velmora-missing-" + std::to_string(::getpid())) / "picture.bmp";
    try {
        SaveBitmapAsBmp(ThreeByTwo(), relative);
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("\"" + (fs::current_path() / relative).string() + "\""),
                  std::string::npos)
            << e.what();
    }
}

TEST_F(BmpFileTest, OversizedBitmapCreatesNoFile) {
    const fs::path path = dir_ / "huge.bmp";
    EXPECT_EQ(ThrownCode([&] { SaveBitmapAsBmp(Bitmap32{40000, 40000, {}}, path); }), ErrorCode::TooLarge);
    EXPECT_FALSE(fs::exists(path));
}

}  // namespace
}  // namespace velmora
