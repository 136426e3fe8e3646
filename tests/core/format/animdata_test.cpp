/*
 * Feeds byte buffers to ParseBinFile and real files to LoadAction, then checks the status, the log
 * text and the LoadedAnimation that comes out. The tests mostly start from the small file of
 * SmallLayout and overwrite header or frame table fields in place with Put32, so one field at a
 * time departs from a sound file. Rejects are run on an animation that already holds data, and
 * ExpectSame compares it with a copy taken before: a failed load must not change its target. The
 * disk tests work in a temporary folder of their own and add the outcomes that only a path can
 * have: nothing there, unreadable, too large, not a regular file. LoadFailure is checked last in
 * that chain, turning a failed LoadResult into an Error.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "support/errorcode.h"
#include "core/format/animdata.h"
#include "core/format/binwriter.h"
#include "support/binlayout.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using testsupport::BinLayout;
using testsupport::kEmpty;
using testsupport::Px;

// Header field offsets, spelled out here so the tests do not borrow the loader's.
constexpr std::size_t kFileSizeAt = 8;
// These are positions of 32-bit fields inside the 40-byte header. In the file of SmallLayout the
// two colours take 8 bytes after the header, so the field at 36 holds 48.
constexpr std::size_t kColorCountAt = 24;
constexpr std::size_t kPaletteOffsetAt = 28;
constexpr std::size_t kFrameCountAt = 32;
constexpr std::size_t kFrameTableOffsetAt = 36;

// Writes the lowest byte first, whatever the byte order of the machine. Values are unsigned, so a
// negative field is passed as its bit pattern: 0xFFFFFFFC is read back by the loader as -4. The
// index is not checked, so the buffer must already hold at + 4 bytes.
void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = std::uint8_t(v >> (8 * i));
}
// Reads back what Put32 writes. Widening each byte before the shift matters for the top one:
// shifted by 24 as a plain int, a byte of 0x80 or more would not fit.
std::uint32_t Get32(const Bytes& b, std::size_t at) {
    return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
           std::uint32_t(b[at + 3]) << 24;
}

// Two colours, two small frames: a file every test can start from.
BinLayout SmallLayout() {
    // The frames are 3 by 2 and 2 by 1 pixels, given as start corner, size and pixels. With 40
    // bytes of header, 8 of palette and 32 of frame table, the pixel stream starts at 80; tests
    // below rely on these numbers.
    BinLayout layout;
    layout.Box(-20, -40, 21, 5)
        .Colours({{10, 20, 30, 0}, {200, 100, 50, 128}})
        .Frame(-3, -2, 3, 2, {Px(0), Px(1, 5), kEmpty, kEmpty, Px(1), Px(0)})
        .Id(7)
        .Frame(1, 1, 2, 1, {Px(1), Px(0, 15)})
        .Id(8);
    return layout;
}

// A loaded animation no file of these tests describes, to see that rejects leave it be.
LoadedAnimation Sentinel() {
    // The animation comes from parsing the file of SmallLayout, so the tests that use it also
    // depend on a plain load working.
    LoadedAnimation anim;
    // EXPECT rather than ASSERT, because a GoogleTest ASSERT returns without a value and so does
    // not compile in a function that returns one.
    EXPECT_EQ(ParseBinFile(SmallLayout().Bytes(), anim).Status, LoadStatus::Loaded);
    return anim;
}

// Compares the palette and pixel stream in full, but only two of the four box values, and of the
// frames only their number and DataOffset. A change to another field of a frame would pass
// unnoticed here.
void ExpectSame(const LoadedAnimation& a, const LoadedAnimation& b) {
    EXPECT_EQ(a.MainInitX, b.MainInitX);
    EXPECT_EQ(a.MainEndY, b.MainEndY);
    EXPECT_EQ(a.ColorCount, b.ColorCount);
    EXPECT_EQ(a.BinPalette, b.BinPalette);
    EXPECT_EQ(a.FrameCount, b.FrameCount);
    // Stops the helper before the loop could index past the shorter list. It leaves only this
    // function; the calling test goes on.
    ASSERT_EQ(a.DrawFrames.size(), b.DrawFrames.size());
    for (std::size_t i = 0; i < a.DrawFrames.size(); ++i) EXPECT_EQ(a.DrawFrames[i].DataOffset, b.DrawFrames[i].DataOffset);
    EXPECT_EQ(a.PixelBase, b.PixelBase);
    EXPECT_EQ(a.PixelData, b.PixelData);
}

// Builds a file from a layout and checks that parsing returns the layout's values, with the end
// corner equal to start plus size: the first frame runs from -3 to 0 across and from -2 to 0 down.
TEST(ParseBinFile, ReadsEveryFieldOfAWrittenFile) {
    const BinLayout layout = SmallLayout();
    LoadedAnimation anim;
    const LoadResult r = ParseBinFile(BuildBinFile(layout), anim);
    ASSERT_EQ(r.Status, LoadStatus::Loaded);
    EXPECT_FALSE(r.Failure.has_value());
    EXPECT_EQ(anim.MainInitX, -20);
    EXPECT_EQ(anim.MainInitY, -40);
    EXPECT_EQ(anim.MainEndX, 21);
    EXPECT_EQ(anim.MainEndY, 5);
    EXPECT_EQ(anim.ColorCount, 2);
    EXPECT_EQ(anim.BinPalette, layout.Palette);
    ASSERT_EQ(anim.FrameCount, 2);
    ASSERT_EQ(anim.DrawFrames.size(), 2u);
    EXPECT_EQ(anim.FrameTableOffset, 48);
    // The pixel stream begins right behind the frame table: two entries of 16 bytes after offset
    // 48 give 80.
    EXPECT_EQ(anim.PixelBase, 48 + 32);
    for (std::size_t i = 0; i < 2; ++i) {
        const FrameRecord& f = anim.DrawFrames[i];
        const BinFrameContents& s = layout.Frames[i];
        EXPECT_EQ(f.FrameId, s.FrameId);
        EXPECT_EQ(f.InitCoordsX, s.InitX);
        EXPECT_EQ(f.InitCoordsY, s.InitY);
        EXPECT_EQ(f.EndCoordsX, s.InitX + s.Width);
        EXPECT_EQ(f.EndCoordsY, s.InitY + s.Height);
        EXPECT_EQ(f.Width, s.Width);
        EXPECT_EQ(f.Height, s.Height);
        // The expected bytes are encoded again from the layout's pixels, so the loaded stream is
        // compared in its run form, not decoded.
        const Bytes runs = EncodeFrameRuns(s);
        // DataOffset is a position in the file, while PixelData starts with the byte at PixelBase,
        // so the difference is the index into the vector.
        const std::size_t start = std::size_t(f.DataOffset - anim.PixelBase);
        // Must hold before std::equal, which would otherwise read past the end of PixelData.
        ASSERT_LE(start + runs.size(), anim.PixelData.size());
        EXPECT_TRUE(std::equal(runs.begin(), runs.end(), anim.PixelData.begin() + std::ptrdiff_t(start))) << i;
    }
}

// Header, palette of 54 colours (so the table lands at 256), three frame entries.
TEST(ParseBinFile, DataOffsetCountsFromItsOwnEntry) {
    // 360 bytes are 256 up to the table, 48 for three entries and 56 of pixel stream.
    Bytes file(360, 0);
    std::memcpy(file.data(), "AMOU", 4);
    Put32(file, kFileSizeAt, 360);
    Put32(file, kColorCountAt, 54);
    Put32(file, kPaletteOffsetAt, 40);
    Put32(file, kFrameCountAt, 3);
    Put32(file, kFrameTableOffsetAt, 256);
    // The offset field sits 12 bytes into its 16-byte entry, and its value is added to the start
    // of that entry: 256 + 48 = 304, 272 + 40 = 312, 288 + 64 = 352.
    Put32(file, 256 + 12, 48);       // frame 0 -> 304
    Put32(file, 256 + 16 + 12, 40);  // frame 1 -> 312
    Put32(file, 256 + 32 + 12, 64);  // frame 2 -> 352
    file[352] = 0xAB;

    LoadedAnimation anim;
    ASSERT_EQ(ParseBinFile(file, anim).Status, LoadStatus::Loaded);
    EXPECT_EQ(anim.PixelBase, 304);
    EXPECT_EQ(anim.DrawFrames[0].DataOffset, 304);
    EXPECT_EQ(anim.DrawFrames[1].DataOffset, 312);
    EXPECT_EQ(anim.DrawFrames[2].DataOffset, 352);
    ASSERT_EQ(anim.PixelData.size(), 56u);
    // The marker at file position 352 lies 352 - 304 = 48 bytes into the stream, which ties
    // DataOffset and PixelBase together.
    EXPECT_EQ(anim.PixelData[48], 0xAB);
}

// A frame offset that points outside the file does not make the load fail; the sum is kept as a
// 32-bit value. Code that uses DataOffset therefore has to cope with negative and far too large
// positions.
TEST(ParseBinFile, DataOffsetWrapsIn32Bits) {
    Bytes file = SmallLayout().Bytes();
    const std::size_t table = Get32(file, kFrameTableOffsetAt);
    Put32(file, table + 16 + 12, 0x7FFFFFF0u);
    LoadedAnimation anim;
    ASSERT_EQ(ParseBinFile(file, anim).Status, LoadStatus::Loaded);
    // With the table at 48 this is 48 + 16 + 0x7FFFFFF0 = 0x80000030, which as a signed value is
    // -2147483600. Adding unsigned numbers makes the wrap well defined.
    const std::uint32_t expected = std::uint32_t(table) + 16u + 0x7FFFFFF0u;
    EXPECT_EQ(anim.DrawFrames[1].DataOffset, std::int32_t(expected));
    EXPECT_LT(anim.DrawFrames[1].DataOffset, 0);
}

TEST(ParseBinFile, NoFramesPutsThePixelStreamAtTheTable) {
    BinLayout layout = SmallLayout();
    layout.Frames.clear();
    LoadedAnimation anim;
    ASSERT_EQ(ParseBinFile(BuildBinFile(layout), anim).Status, LoadStatus::Loaded);
    EXPECT_EQ(anim.FrameCount, 0);
    EXPECT_TRUE(anim.DrawFrames.empty());
    // With no entries the table has no length, so its start and the start of the pixels are the
    // same position.
    EXPECT_EQ(anim.PixelBase, anim.FrameTableOffset);
    EXPECT_TRUE(anim.PixelData.empty());
}

// Size is end minus start, sign included: 4 - 10 = -6 and -3 - 5 = -8. The loader neither swaps
// the corners nor rejects the file, so users of Width and Height must expect negative values.
TEST(ParseBinFile, KeepsReversedCornersAsNegativeSizes) {
    BinLayout layout = SmallLayout();
    layout.Frames.clear();
    layout.Corners(10, 5, 4, -3);
    LoadedAnimation anim;
    ASSERT_EQ(ParseBinFile(BuildBinFile(layout), anim).Status, LoadStatus::Loaded);
    EXPECT_EQ(anim.DrawFrames[0].Width, -6);
    EXPECT_EQ(anim.DrawFrames[0].Height, -8);
}

TEST(ParseBinFile, ExtremeCornersDoNotOverflow) {
    BinLayout layout = SmallLayout();
    layout.Frames.clear();
    // The largest distances that 16-bit corners allow: 32767 + 32768 = 65535 and its negative.
    // Neither fits in a signed 16-bit value, so the subtraction has to be done in a wider type.
    layout.Corners(-32768, 32767, 32767, -32768);
    LoadedAnimation anim;
    ASSERT_EQ(ParseBinFile(BuildBinFile(layout), anim).Status, LoadStatus::Loaded);
    EXPECT_EQ(anim.DrawFrames[0].Width, 65535);
    EXPECT_EQ(anim.DrawFrames[0].Height, -65535);
}

// The stated FileSize, not the length of the buffer, ends the pixel stream. Trailing bytes are
// accepted and dropped.
TEST(ParseBinFile, IgnoresBytesBehindFileSize) {
    Bytes file = SmallLayout().Bytes();
    const std::size_t stated = file.size();
    file.insert(file.end(), {0xEE, 0xEE, 0xEE});
    LoadedAnimation anim;
    ASSERT_EQ(ParseBinFile(file, anim).Status, LoadStatus::Loaded);
    EXPECT_EQ(anim.PixelBase + std::int64_t(anim.PixelData.size()), std::int64_t(stated));
    EXPECT_NE(anim.PixelData.back(), 0xEE);
}

TEST(ParseBinFile, AcceptsPalettesBeyond256AndAnywhereInTheFile) {
    BinLayout layout = SmallLayout();
    // The palette grows from 2 to 300 entries, so the last index, 299, lies beyond what one byte
    // can address.
    layout.Palette.resize(300, {1, 2, 3, 4});
    LoadedAnimation anim;
    ASSERT_EQ(ParseBinFile(BuildBinFile(layout), anim).Status, LoadStatus::Loaded);
    EXPECT_EQ(anim.BinPalette.size(), 300u);
    EXPECT_EQ(anim.BinPalette[299], (PaletteColour{1, 2, 3, 4}));

    // A one-entry palette at offset 0 is the magic itself.
    Bytes file = SmallLayout().Bytes();
    // Only the count and offset change, so the palette now overlaps the header. The loader checks
    // that the region lies inside the file, not that regions are apart.
    Put32(file, kColorCountAt, 1);
    Put32(file, kPaletteOffsetAt, 0);
    ASSERT_EQ(ParseBinFile(file, anim).Status, LoadStatus::Loaded);
    EXPECT_EQ(anim.BinPalette, (std::vector<PaletteColour>{{'A', 'M', 'O', 'U'}}));
}

TEST(ParseBinFile, RejectsAnyOtherMagic) {
    const LoadedAnimation before = Sentinel();
    // Covers a wrong last letter, a wrong first letter, lower case, reversed order and a leading
    // zero byte. The copy below takes four bytes by count, so that zero does not end it early.
    for (const char* magic : {"AMOX", "XMOU", "amou", "UOMA", "\0MOU"}) {
        Bytes file = SmallLayout().Bytes();
        std::memcpy(file.data(), magic, 4);
        LoadedAnimation anim = before;
        const LoadResult r = ParseBinFile(file, anim);
        EXPECT_EQ(r.Status, LoadStatus::NotAnimation) << magic;
        ASSERT_TRUE(r.Failure.has_value());
        EXPECT_EQ(r.Failure->Code(), ErrorCode::NotABin);
        EXPECT_EQ(r.Text(), "This is not UOSA BIN file!");
        ExpectSame(anim, before);
    }
    // Four bytes are enough to tell a stranger, however short the file.
    LoadedAnimation anim;
    // The magic is judged before the header length: these five bytes are a stranger, not a damaged
    // file. Fewer than four bytes cannot be judged and count as damaged, as the damage cases show.
    EXPECT_EQ(ParseBinFile(Bytes{'P', 'K', 3, 4, 0}, anim).Status, LoadStatus::NotAnimation);
}

// Loads into the same object three times, once well and twice badly, to cover both kinds of
// rejection: a wrong magic and then a damaged header.
TEST(ParseBinFile, ARejectedFileLeavesTheGoodOneLoaded) {
    LoadedAnimation anim;
    ASSERT_EQ(ParseBinFile(SmallLayout().Bytes(), anim).Status, LoadStatus::Loaded);
    const LoadedAnimation good = anim;
    Bytes bad = SmallLayout().Bytes();
    bad[3] = 'X';
    EXPECT_EQ(ParseBinFile(bad, anim).Status, LoadStatus::NotAnimation);
    ExpectSame(anim, good);
    // The next failure needs the right magic again, restored below, so that the parser gets as far
    // as the FileSize of 1000, more than the buffer holds.
    Put32(bad, kFileSizeAt, 1000);
    bad[3] = 'U';
    EXPECT_EQ(ParseBinFile(bad, anim).Status, LoadStatus::Damaged);
    ExpectSame(anim, good);
}

struct DamageCase {
    const char* Name;
    // Edits a fresh copy of the small file in place and may also change its length.
    std::function<void(Bytes&)> Break;
    const char* Says;  // a part of the log line
};

// Bit patterns for Put32. The loader reads the second as the signed value -2147483648.
constexpr std::uint32_t kMaxI32 = 0x7FFFFFFF;
constexpr std::uint32_t kMinI32 = 0x80000000;

// Pairs each way of breaking the small file with words its message must contain, so a case that
// fails for another reason than the one meant is noticed. Boundary cases miss by a single byte: a
// palette of 8 bytes placed at size - 7 ends at size + 1, and a table of 32 bytes at size - 31
// does the same.
std::vector<DamageCase> DamageCases() {
    // Both helpers capture by value, since the functions they return run after the helper's
    // arguments are gone.
    auto set = [](std::size_t at, std::uint32_t v) { return [=](Bytes& b) { Put32(b, at, v); }; };
    auto cut = [](std::size_t n) { return [=](Bytes& b) { b.resize(n); }; };
    return {
        {"empty file", cut(0), "shorter than its 40-byte header (0 bytes)"},
        {"three bytes of magic", cut(3), "shorter than its 40-byte header"},
        {"header cut short", cut(39), "shorter than its 40-byte header (39 bytes)"},
        {"negative ColorCount", set(kColorCountAt, 0xFFFFFFFF), "negative palette size"},
        {"most negative ColorCount", set(kColorCountAt, kMinI32), "negative palette size"},
        {"negative FrameCount", set(kFrameCountAt, 0xFFFFFFF0), "negative frame count"},
        {"negative PaletteOffset", set(kPaletteOffsetAt, 0xFFFFFFFC), "negative palette offset"},
        {"negative FrameTableOffset", set(kFrameTableOffsetAt, 0xFFFFFFF0), "negative frame table offset"},
        {"huge ColorCount", set(kColorCountAt, kMaxI32), "palette reaches past the end of the file"},
        {"palette one byte past the end", [](Bytes& b) { Put32(b, kPaletteOffsetAt, std::uint32_t(b.size() - 7)); },
         "palette reaches past the end of the file"},
        {"PaletteOffset past the end", set(kPaletteOffsetAt, kMaxI32), "palette reaches past the end of the file"},
        {"huge FrameCount", set(kFrameCountAt, kMaxI32), "frame table reaches past the end of the file"},
        {"FrameTableOffset past the end", set(kFrameTableOffsetAt, kMaxI32 - 15),
         "frame table reaches past the end of the file"},
        {"frame table one byte past the end",
         [](Bytes& b) { Put32(b, kFrameTableOffsetAt, std::uint32_t(b.size() - 2 * 16 + 1)); },
         "frame table reaches past the end of the file"},
        {"offset and count that wrap in 32 bits",
         [](Bytes& b) {
             Put32(b, kFrameTableOffsetAt, kMaxI32);
             // 0x10000000 entries of 16 bytes are 2 to the power of 32 bytes, which is 0 in 32
             // bits: the table would seem to have no length. The bounds check needs wider
             // arithmetic to see its real size.
             Put32(b, kFrameCountAt, 0x10000000);
         },
         "frame table reaches past the end of the file"},
        {"FileSize one past the file", [](Bytes& b) { Put32(b, kFileSizeAt, std::uint32_t(b.size() + 1)); },
         "but the file holds only"},
        {"FileSize at the maximum", set(kFileSizeAt, kMaxI32), "header states 2147483647 bytes"},
        {"FileSize inside the frame table", [](Bytes& b) { Put32(b, kFileSizeAt, Get32(b, kFrameTableOffsetAt) + 1); },
         "pixel stream ends"},
        {"negative FileSize", set(kFileSizeAt, kMinI32), "pixel stream ends (FileSize -2147483648)"},
        {"file cut inside the pixel stream", [](Bytes& b) { b.pop_back(); }, "but the file holds only"},
    };
}

// The animation is filled before each attempt, so a parser that wrote fields as it went and failed
// late would show up in ExpectSame.
TEST(ParseBinFile, RejectsEveryKindOfDamageWithoutTouchingTheAnimation) {
    const LoadedAnimation before = Sentinel();
    for (const DamageCase& c : DamageCases()) {
        SCOPED_TRACE(c.Name);
        // A new copy for each case keeps one kind of damage from carrying over to the next.
        Bytes file = SmallLayout().Bytes();
        c.Break(file);
        LoadedAnimation anim = before;
        const LoadResult r = ParseBinFile(file, anim);
        EXPECT_EQ(r.Status, LoadStatus::Damaged);
        ASSERT_TRUE(r.Failure.has_value());
        EXPECT_EQ(r.Failure->Code(), ErrorCode::Damaged);
        // Searching backwards from position 0 can only match at the start, so this checks that the
        // message begins with the prefix.
        EXPECT_EQ(r.Text().rfind("Damaged UOSA BIN file: ", 0), 0u) << r.Text();
        EXPECT_NE(r.Text().find(c.Says), std::string::npos) << r.Text();
        ExpectSame(anim, before);
    }
}

// A header that exactly fills its file is sound: every region may end right at the end.
TEST(ParseBinFile, RegionsMayEndExactlyAtTheEndOfTheFile) {
    // The zeroed buffer leaves both counts at 0, so palette, table and pixel stream are empty
    // regions that start at 40, which is also the end of the file.
    Bytes file(40, 0);
    std::memcpy(file.data(), "AMOU", 4);
    Put32(file, kFileSizeAt, 40);
    Put32(file, kPaletteOffsetAt, 40);
    Put32(file, kFrameTableOffsetAt, 40);
    LoadedAnimation anim;
    ASSERT_EQ(ParseBinFile(file, anim).Status, LoadStatus::Loaded);
    EXPECT_EQ(anim.PixelBase, 40);

    // The table offset is still 40 from above, so one entry fills 40 to 56 and the palette 56 to
    // 60. The pixel stream also runs from 56 to the end, so its 4 bytes are the palette's own.
    file.resize(40 + 16 + 4);
    Put32(file, kFileSizeAt, 40 + 16 + 4);
    Put32(file, kColorCountAt, 1);
    Put32(file, kPaletteOffsetAt, 40 + 16);
    Put32(file, kFrameCountAt, 1);
    ASSERT_EQ(ParseBinFile(file, anim).Status, LoadStatus::Loaded);
    EXPECT_EQ(anim.PixelData.size(), 4u);
}

// Gives each test an empty folder and removes it afterwards.
class LoadBinFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name together keep test processes that run side by side out of each
        // other's folders.
        dir_ = fs::temp_directory_path() /
               ("velmora-loader-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that was killed may have left a folder of the same name, so it is emptied before
        // use.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        std::error_code ec;
        // Gives back the rights that the unreadable file test takes away. In the other tests there
        // is no such file; the error code overload turns that into a value that is ignored instead
        // of an exception.
        fs::permissions(dir_ / "locked.bin", fs::perms::owner_all, ec);
        fs::remove_all(dir_, ec);
    }
    fs::path Write(const std::string& name, const Bytes& bytes) {
        const fs::path p = dir_ / name;
        // The stream is a temporary that closes at the end of this statement, so the bytes are
        // written out before the path is handed to the loader.
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return p;
    }
    fs::path dir_;
};

TEST_F(LoadBinFileTest, LoadsAFileFromDisk) {
    LoadedAnimation anim;
    ASSERT_EQ(LoadAction(Write("04.bin", SmallLayout().Bytes()), anim).Status, LoadStatus::Loaded);
    ExpectSame(anim, Sentinel());
}

// A missing file, a folder, a path through missing folders and an empty path share one outcome:
// status NoFile with no Failure. Callers must test the status, since there is no error to look at.
TEST_F(LoadBinFileTest, NothingAtThePathOrAFolderIsSilent) {
    const LoadedAnimation before = Sentinel();
    fs::create_directories(dir_ / "folder.bin");
    for (const fs::path& p : {dir_ / "missing.bin", dir_ / "folder.bin", dir_ / "no" / "such" / "04.bin", fs::path()}) {
        LoadedAnimation anim = before;
        const LoadResult r = LoadAction(p, anim);
        EXPECT_EQ(r.Status, LoadStatus::NoFile) << p;
        EXPECT_FALSE(r.Failure.has_value());
        ExpectSame(anim, before);
    }
}

TEST_F(LoadBinFileTest, RejectedFilesFromDiskLeaveTheGoodOneLoaded) {
    LoadedAnimation anim;
    ASSERT_EQ(LoadAction(Write("good.bin", SmallLayout().Bytes()), anim).Status, LoadStatus::Loaded);
    const LoadedAnimation good = anim;
    EXPECT_EQ(LoadAction(Write("text.bin", Bytes{'h', 'e', 'l', 'l', 'o'}), anim).Status, LoadStatus::NotAnimation);
    // A file of no bytes is damaged rather than not an animation, because there is no magic to
    // compare.
    EXPECT_EQ(LoadAction(Write("empty.bin", Bytes{}), anim).Status, LoadStatus::Damaged);
    ExpectSame(anim, good);
}

TEST_F(LoadBinFileTest, UnreadableFileIsAnErrorNamingIt) {
    // File permissions do not stop root from reading, so the load would succeed and the test would
    // say nothing.
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
    const fs::path p = Write("locked.bin", SmallLayout().Bytes());
    fs::permissions(p, fs::perms::none);
    const LoadedAnimation before = Sentinel();
    LoadedAnimation anim = before;
    const LoadResult r = LoadAction(p, anim);
    EXPECT_EQ(r.Status, LoadStatus::ReadError);
    ASSERT_TRUE(r.Failure.has_value());
    EXPECT_EQ(r.Failure->Code(), ErrorCode::Read);
    EXPECT_EQ(r.Failure->File(), p);
    // The system's own reason follows the file name, so the expected text depends on the message
    // for a denied open.
    EXPECT_EQ(r.Text(), "Cannot read file \"" + p.string() + "\". Permission denied");
    ExpectSame(anim, before);
}

TEST_F(LoadBinFileTest, RefusesAFileTooLargeForAnyAnimationBeforeReadingIt) {
    const fs::path p = Write("huge.bin", SmallLayout().Bytes());
    std::error_code ec;
    // Three GiB are 3221225472 bytes, more than the 2147483647 that the signed FileSize field can
    // state. Resizing keeps the sound header in front, so only the length can be the cause of the
    // refusal. The cast comes before the shift because the result does not fit in an int.
    fs::resize_file(p, std::uintmax_t(3) << 30, ec);  // sparse: costs no disk space
    if (ec) GTEST_SKIP() << "cannot make a sparse file here: " << ec.message();
    LoadedAnimation anim;
    const LoadResult r = LoadAction(p, anim);
    EXPECT_EQ(r.Status, LoadStatus::ReadError);
    ASSERT_TRUE(r.Failure.has_value());
    EXPECT_EQ(r.Failure->Code(), ErrorCode::TooLarge);
    EXPECT_EQ(r.Failure->File(), p);
}

// A caller that cannot go on past a file turns every outcome into one Error: the
// loader's own for a read error, the log line after the file's name for a rejected or
// damaged file, the caller's words for nothing at the path.
TEST_F(LoadBinFileTest, AFailedLoadBecomesTheErrorThatNamesTheFile) {
    Bytes damaged = SmallLayout().Bytes();
    // Twenty bytes keep the magic but not the whole header, so the file counts as damaged and not
    // as a stranger.
    damaged.resize(20);
    struct Case {
        const char* Name;
        fs::path File;
        ErrorCode Code;
        // The whole text of the Error. For a read error the loader's message already names the
        // file, so no name is put in front of it.
        std::string Text;
    };
    const fs::path folder = dir_ / "folder.bin";
    fs::create_directories(folder);
    const fs::path text = Write("text.bin", Bytes{'h', 'e', 'l', 'l', 'o'});
    const fs::path shortFile = Write("short.bin", damaged);
    const Case cases[] = {
        {"nothing there", dir_ / "missing.bin", ErrorCode::Missing, (dir_ / "missing.bin").string() + ": gone"},
        {"a folder", folder, ErrorCode::Missing, folder.string() + ": gone"},
        {"not a BIN file", text, ErrorCode::NotABin, text.string() + ": This is not UOSA BIN file!"},
        {"damaged", shortFile, ErrorCode::Damaged,
         shortFile.string() + ": Damaged UOSA BIN file: file is shorter than its 40-byte header (20 bytes)"},
        {"a device", "/dev/zero", ErrorCode::Read, "Cannot read file \"/dev/zero\". It is not a regular file."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        LoadedAnimation anim;
        const LoadResult r = LoadAction(c.File, anim);
        // LoadFailure is meant for results that failed, so a load that succeeds ends the test
        // here.
        ASSERT_NE(r.Status, LoadStatus::Loaded);
        // The last argument is used only where the result carries no Failure, the first two cases;
        // the others keep the loader's words and code.
        const Error e = LoadFailure(r, c.File.string(), "gone");
        EXPECT_EQ(e.Code(), c.Code);
        EXPECT_EQ(e.File(), c.File);
        EXPECT_EQ(std::string(e.what()), c.Text);
    }
}

// Reading /dev/zero never reaches an end, so the loader has to look at the kind of file before it
// reads. Unlike a folder, a device is reported as a read error and not as NoFile.
TEST_F(LoadBinFileTest, RefusesDevicesRatherThanReadingForever) {
    if (!fs::exists("/dev/zero")) GTEST_SKIP();
    LoadedAnimation anim;
    const LoadResult r = LoadAction("/dev/zero", anim);
    EXPECT_EQ(r.Status, LoadStatus::ReadError);
    ASSERT_TRUE(r.Failure.has_value());
    EXPECT_EQ(r.Failure->Code(), ErrorCode::Read);
    EXPECT_EQ(r.Text(), "Cannot read file \"/dev/zero\". It is not a regular file.");
}

}  // namespace
}  // namespace velmora
