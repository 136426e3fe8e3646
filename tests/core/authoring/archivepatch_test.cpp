// patch: built actions replace or join the entries of a copy of the archives; every
// other entry keeps its stored bytes; the game's folder is never the output.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <map>

#include "support/errorcode.h"
#include "../export/actionfixture.h"
#include "core/authoring/archivepatch.h"
#include "core/base/filewrite.h"
#include "core/base/lebytes.h"
#include "core/format/uophash.h"
#include "core/format/uopwriter.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using testing::ScratchFolder;

std::uint64_t HashOf(std::int32_t body, std::int32_t action) { return UopNameHash(UopAnimationName(body, action)); }

// A BIN action the loader takes; the frame count tells one from another.
std::vector<std::uint8_t> Bin(std::int32_t frames) {
    testing::ActionLayoutOptions options;
    options.FrameCount = frames;
    return testing::ActionLayout(options).Bytes();
}

void WriteBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    fs::create_directories(path.parent_path());
    WriteFileBytes(path.string(), std::string(bytes.begin(), bytes.end()));
}

std::vector<std::uint8_t> Bytes(const std::string& text, std::size_t repeat) {
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < repeat; ++i) bytes.insert(bytes.end(), text.begin(), text.end());
    return bytes;
}

// The entry's bytes as the file stores them (compressed ones compressed).
std::vector<std::uint8_t> Stored(const fs::path& archive, const UopEntry& entry) {
    std::ifstream in(archive, std::ios::binary);
    in.seekg(std::streamoff(entry.DataOffset + entry.HeaderLength));
    std::vector<std::uint8_t> bytes(entry.CompressedLength);
    in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
    return bytes;
}

// What the game reads from a set of archives: the last archive holding a hash wins.
std::map<std::uint64_t, std::vector<std::uint8_t>> ReadSet(const std::vector<fs::path>& archives) {
    std::map<std::uint64_t, std::vector<std::uint8_t>> set;
    for (const fs::path& path : archives) {
        const UopArchive archive = UopArchive::Open(path);
        for (const UopEntry& entry : archive.Entries()) set[entry.Hash] = archive.Read(*archive.Find(entry.Hash));
    }
    return set;
}

class ArchivePatch : public ::testing::TestWithParam<bool> {};  // true: the last archive has an unused slot

TEST_P(ArchivePatch, ReplacesAndAddsActionsAndCopiesEveryOtherEntryAsStored) {
    ScratchFolder scratch;
    const fs::path game = scratch.Path() / "game", overlay = scratch.Path() / "overlay", out = scratch.Path() / "out";
    fs::create_directories(game);
    WriteUopArchive(game / "AnimationFrame1.uop",
                    {{HashOf(100, 0), Bytes("first A ", 300), UopCompression::Zlib, 0, false},
                     {HashOf(100, 1), Bytes("B", 77), UopCompression::Stored, 8, false},
                     {HashOf(150, 2), Bytes("kept zlib ", 200), UopCompression::Zlib, 0, false}},
                    {2});
    std::vector<UopInput> second = {{HashOf(200, 3), Bytes("C", 50), UopCompression::Stored, 0, false},
                                    {HashOf(100, 0), Bytes("second A ", 200), UopCompression::Zlib, 0, false}};
    if (GetParam()) second.push_back({0, {}, UopCompression::Stored, 0, true});
    WriteUopArchive(game / "AnimationFrame2.uop", second);

    const std::map<std::uint64_t, std::vector<std::uint8_t>> built = {
        {HashOf(100, 0), Bin(10)}, {HashOf(100, 1), Bin(5)}, {HashOf(300, 7), Bin(15)}};
    fs::create_directories(overlay / "000100");
    fs::create_directories(overlay / "000300");
    WriteFileBytes((overlay / "000100" / "00.bin").string(), std::string(built.at(HashOf(100, 0)).begin(), built.at(HashOf(100, 0)).end()));
    WriteFileBytes((overlay / "000100" / "01.BIN").string(), std::string(built.at(HashOf(100, 1)).begin(), built.at(HashOf(100, 1)).end()));
    WriteFileBytes((overlay / "000300" / "07.bin").string(), std::string(built.at(HashOf(300, 7)).begin(), built.at(HashOf(300, 7)).end()));
    WriteFileBytes((overlay / "000300" / "notes.txt").string(), "not an action");

    const PatchSummary summary = PatchArchives(game, overlay, out);
    ASSERT_EQ(summary.Lines.size(), 4u);
    EXPECT_NE(summary.Lines[0].find("Left out "), std::string::npos);
    EXPECT_NE(summary.Lines[0].find("notes.txt"), std::string::npos);
    EXPECT_EQ(summary.Lines[1], "Replaced 000100/00.bin in AnimationFrame2.uop");
    EXPECT_EQ(summary.Lines[2], "Replaced 000100/01.bin in AnimationFrame1.uop");
    EXPECT_EQ(summary.Lines[3], "Added 000300/07.bin to AnimationFrame2.uop");
    ASSERT_EQ(summary.Archives.size(), 2u);

    // Entries not replaced keep their stored bytes and their compression.
    for (const char* name : {"AnimationFrame1.uop", "AnimationFrame2.uop"}) {
        SCOPED_TRACE(name);
        const UopArchive before = UopArchive::Open(game / name);
        const UopArchive after = UopArchive::Open(out / name);
        for (const UopEntry& entry : before.Entries()) {
            const UopEntry* now = after.Find(entry.Hash);
            ASSERT_NE(now, nullptr);
            if (built.count(entry.Hash)) continue;
            EXPECT_EQ(now->Compression, entry.Compression);
            EXPECT_EQ(Stored(out / name, *now), Stored(game / name, entry));
        }
        EXPECT_EQ(after.Entries().size(), before.Entries().size() + (std::string(name) == "AnimationFrame2.uop" ? 1 : 0));
    }
    // The patched set reads as the archives with the overlay laid over them.
    std::map<std::uint64_t, std::vector<std::uint8_t>> expected = ReadSet({game / "AnimationFrame1.uop", game / "AnimationFrame2.uop"});
    for (const auto& [hash, bytes] : built) expected[hash] = bytes;
    EXPECT_EQ(ReadSet(summary.Archives), expected);
    // The first archive still holds its own A, which the second one's hides, untouched.
    const UopArchive first = UopArchive::Open(out / "AnimationFrame1.uop");
    EXPECT_EQ(first.Read(*first.Find(HashOf(100, 0))), Bytes("first A ", 300));
}

INSTANTIATE_TEST_SUITE_P(LastArchive, ArchivePatch, ::testing::Values(false, true),
                         [](const auto& test) { return test.param ? "WithAnUnusedSlot" : "Full"; });

TEST(ArchivePatchRefusal, TheArchiveFolderAndTheOverlayAreNeverTheOutput) {
    ScratchFolder scratch;
    const fs::path game = scratch.Path() / "game", overlay = scratch.Path() / "overlay";
    fs::create_directories(game);
    fs::create_directories(overlay / "000001");
    WriteUopArchive(game / "AnimationFrame1.uop", {{HashOf(1, 0), Bytes("x", 4), UopCompression::Stored, 0, false}});
    WriteBytes(overlay / "000001" / "00.bin", Bin(5));
    const std::vector<std::uint8_t> archiveBefore = testing::ReadFileBytes(game / "AnimationFrame1.uop");
    for (const fs::path& outDir : {game, game / "inside", fs::path(game.string() + "/"), overlay}) {
        SCOPED_TRACE(outDir.string());
        try {
            PatchArchives(game, overlay, outDir);
            ADD_FAILURE() << "written";
        } catch (const Error& e) {
            // The game's archives are only read; the overlay, a library, is never written.
            const std::string why = std::string(e.what());
            EXPECT_TRUE(why.find("which is only read") != std::string::npos ||
                        why.find("which is never written") != std::string::npos)
                << why;
        }
    }
    EXPECT_EQ(testing::ReadFileBytes(game / "AnimationFrame1.uop"), archiveBefore);
    EXPECT_FALSE(fs::exists(game / "inside"));
    EXPECT_EQ(ThrownCode([&] { PatchArchives(scratch.Path() / "nothing", overlay, scratch.Path() / "o1"); }), ErrorCode::Missing);
    EXPECT_EQ(ThrownCode([&] { PatchArchives(game, scratch.Path() / "nothing", scratch.Path() / "o2"); }), ErrorCode::Missing);
}

// The game's set of two archives and an overlay that replaces an action of each and
// adds one, for the tests below.
struct PatchFixture {
    ScratchFolder Scratch;
    fs::path Game = Scratch.Path() / "game", Overlay = Scratch.Path() / "overlay";
    PatchFixture() {
        fs::create_directories(Game);
        WriteUopArchive(Game / "AnimationFrame1.uop",
                        {{HashOf(100, 0), Bytes("zlib kept ", 400), UopCompression::Zlib, 0, false},
                         {HashOf(100, 1), Bin(5), UopCompression::Zlib, 0, false},
                         {0, {}, UopCompression::Stored, 0, true},
                         {HashOf(150, 2), Bytes("stored kept", 90), UopCompression::Stored, 6, false}},
                        {3});
        WriteUopArchive(Game / "AnimationFrame2.uop",
                        {{HashOf(200, 3), Bin(10), UopCompression::Stored, 0, false},
                         {HashOf(200, 4), Bytes("other", 70), UopCompression::Zlib, 0, false}});
        WriteBytes(Overlay / "000100" / "01.bin", Bin(20));
        WriteBytes(Overlay / "000200" / "03.bin", Bin(15));
        WriteBytes(Overlay / "000300" / "05.bin", Bin(25));
    }
    std::vector<fs::path> Set(const fs::path& folder) const {
        return {folder / "AnimationFrame1.uop", folder / "AnimationFrame2.uop"};
    }
};

std::uintmax_t SetSize(const std::vector<fs::path>& archives) {
    std::uintmax_t size = 0;
    for (const fs::path& archive : archives) size += fs::file_size(archive);
    return size;
}

// Nothing of a replaced entry stays behind: patching a patched set again with the same
// overlay gives the same sizes and the same entries, whatever is replaced or added.
TEST(ArchivePatchCompaction, PatchingAgainGivesTheSizeOfPatchingOnce) {
    PatchFixture f;
    const fs::path once = f.Scratch.Path() / "once", twice = f.Scratch.Path() / "twice", third = f.Scratch.Path() / "third";
    PatchArchives(f.Game, f.Overlay, once);
    const PatchSummary again = PatchArchives(once, f.Overlay, twice);
    EXPECT_EQ(again.Lines, (std::vector<std::string>{"Replaced 000100/01.bin in AnimationFrame1.uop",
                                                     "Replaced 000200/03.bin in AnimationFrame2.uop",
                                                     "Replaced 000300/05.bin in AnimationFrame2.uop"}));
    for (const char* name : {"AnimationFrame1.uop", "AnimationFrame2.uop"})
        EXPECT_EQ(fs::file_size(twice / name), fs::file_size(once / name)) << name;
    EXPECT_EQ(ReadSet(f.Set(twice)), ReadSet(f.Set(once)));
    // A larger action put in and then a smaller one: the set shrinks back.
    WriteBytes(f.Overlay / "000100" / "01.bin", Bin(60));
    PatchArchives(twice, f.Overlay, third);
    EXPECT_GT(SetSize(f.Set(third)), SetSize(f.Set(once)));
    WriteBytes(f.Overlay / "000100" / "01.bin", Bin(20));
    const fs::path fourth = f.Scratch.Path() / "fourth";
    PatchArchives(third, f.Overlay, fourth);
    EXPECT_EQ(SetSize(f.Set(fourth)), SetSize(f.Set(once)));
    EXPECT_EQ(ReadSet(f.Set(fourth)), ReadSet(f.Set(once)));
    // An added action goes to the last archive; the first keeps its unused slot.
    EXPECT_EQ(UopArchive::Open(once / "AnimationFrame1.uop").Entries().size(), 3u);
    EXPECT_EQ(UopArchive::Open(once / "AnimationFrame2.uop").Entries().size(), 3u);
}

// A kept entry's record goes over whole but for its data offset, and its header bytes
// with its data: bytes set by hand where Velmora's writer writes zeros.
TEST(ArchivePatchCompaction, KeptEntriesKeepTheirRecordAndHeaderBytes) {
    PatchFixture f;
    const fs::path archive = f.Game / "AnimationFrame1.uop";
    std::vector<std::uint8_t> bytes = testing::ReadFileBytes(archive);
    const UopArchive before = UopArchive::Open(archive);
    const UopEntry* kept = before.Find(HashOf(150, 2));
    ASSERT_NE(kept, nullptr);
    ASSERT_EQ(kept->HeaderLength, 6u);
    // Its record, found by its data offset and hash.
    std::size_t record = 0;
    for (std::size_t at = 0; at + kUopEntrySize <= bytes.size(); ++at)
        if (ReadLe<std::uint64_t>(bytes.data() + at) == kept->DataOffset && ReadLe<std::uint64_t>(bytes.data() + at + 20) == kept->Hash)
            record = at;
    ASSERT_NE(record, 0u);
    WriteLe<std::uint32_t>(bytes.data() + record + 28, 0xA1B2C3D4u);  // checksum
    for (std::size_t i = 0; i < 6; ++i) bytes[std::size_t(kept->DataOffset) + i] = std::uint8_t(0xE0 + i);
    WriteBytes(archive, bytes);

    const fs::path out = f.Scratch.Path() / "out";
    PatchArchives(f.Game, f.Overlay, out);
    const std::vector<std::uint8_t> written = testing::ReadFileBytes(out / "AnimationFrame1.uop");
    const UopArchive after = UopArchive::Open(out / "AnimationFrame1.uop");
    const UopEntry* now = after.Find(HashOf(150, 2));
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now->Checksum, 0xA1B2C3D4u);
    EXPECT_EQ(now->HeaderLength, 6u);
    const auto span = [](const std::vector<std::uint8_t>& b, const UopEntry& e) {
        return std::vector<std::uint8_t>(b.begin() + std::ptrdiff_t(e.DataOffset),
                                         b.begin() + std::ptrdiff_t(e.DataOffset + e.HeaderLength + e.CompressedLength));
    };
    EXPECT_EQ(span(written, *now), span(bytes, *kept));
}

// Every overlay file loads as a BIN before anything is written; a damaged one is refused
// naming it, and so are two files for one action.
TEST(ArchivePatchRefusal, OverlayFilesThatAreNoActionOrNameOneActionTwice) {
    std::vector<std::uint8_t> truncated = Bin(5);
    truncated.resize(truncated.size() - 7);
    const struct {
        const char* Name;
        std::vector<std::pair<std::string, std::vector<std::uint8_t>>> Files;  // in the overlay
        ErrorCode Code;
        std::vector<std::string> Named;  // in the error text
    } cases[] = {
        {"text file", {{"000100/01.bin", Bytes("just some words\n", 3)}}, ErrorCode::NotABin, {"000100/01.bin"}},
        {"empty file", {{"000100/01.bin", {}}}, ErrorCode::Damaged, {"000100/01.bin"}},
        {"truncated BIN", {{"000200/03.bin", truncated}}, ErrorCode::Damaged, {"000200/03.bin"}},
        {"4.bin beside 04.bin", {{"000100/4.bin", Bin(5)}, {"000100/04.bin", Bin(10)}}, ErrorCode::BadValue,
         {"000100/4.bin", "000100/04.bin"}},
        {"04.bin beside 004.BIN", {{"000100/04.bin", Bin(5)}, {"000100/004.BIN", Bin(10)}}, ErrorCode::BadValue,
         {"000100/04.bin", "000100/004.BIN"}},
        {"100/ beside 000100/", {{"100/04.bin", Bin(5)}, {"000100/04.bin", Bin(10)}}, ErrorCode::BadValue,
         {"100/04.bin", "000100/04.bin"}},
        // A body folder is read by the scan's rule, sign included: "+100" is body 100 too.
        {"+100/ beside 000100/", {{"+100/04.bin", Bin(5)}, {"000100/04.bin", Bin(10)}}, ErrorCode::BadValue,
         {"+100/04.bin", "000100/04.bin"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        PatchFixture f;
        fs::remove_all(f.Overlay);
        for (const auto& [name, bytes] : c.Files) WriteBytes(f.Overlay / name, bytes);
        const fs::path out = f.Scratch.Path() / "out";
        try {
            PatchArchives(f.Game, f.Overlay, out);
            ADD_FAILURE() << "patched in";
        } catch (const Error& e) {
            EXPECT_EQ(e.Code(), c.Code) << e.what();
            for (const std::string& named : c.Named)
                EXPECT_NE(std::string(e.what()).find(FullPathText(f.Overlay / named)), std::string::npos) << e.what();
        }
        EXPECT_FALSE(fs::exists(out / "AnimationFrame1.uop"));
        EXPECT_FALSE(fs::exists(out / "AnimationFrame2.uop"));
    }
}

// The archives are one set: a patch that fails on the second archive leaves the first
// one of the set that was there, not a new one beside an old one.
TEST(ArchivePatchSet, AFailureOnTheSecondArchiveLeavesTheOldSet) {
    PatchFixture f;
    const fs::path out = f.Scratch.Path() / "out", probe = f.Scratch.Path() / "probe";
    PatchArchives(f.Game, f.Overlay, out);
    // The next patch changes both archives, the second one growing well past the first.
    WriteBytes(f.Overlay / "000100" / "01.bin", Bin(30));
    WriteBytes(f.Overlay / "000200" / "03.bin", Bin(400));
    PatchArchives(f.Game, f.Overlay, probe);
    const std::uint64_t firstSize = fs::file_size(probe / "AnimationFrame1.uop");
    const std::uint64_t secondSize = fs::file_size(probe / "AnimationFrame2.uop");
    ASSERT_GT(secondSize, firstSize + 1000);
    const auto oldFirst = testing::ReadFileBytes(out / "AnimationFrame1.uop");
    const auto oldSecond = testing::ReadFileBytes(out / "AnimationFrame2.uop");

    // Room for the whole first archive, not for the second.
    const WriteOptions full{{}, WriteFault{(firstSize + secondSize) / 2, ENOSPC}};
    EXPECT_EQ(ThrownCode([&] { PatchArchives(f.Game, f.Overlay, out, {}, full); }), ErrorCode::NoSpace);
    EXPECT_EQ(testing::ReadFileBytes(out / "AnimationFrame1.uop"), oldFirst);
    EXPECT_EQ(testing::ReadFileBytes(out / "AnimationFrame2.uop"), oldSecond);
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(out)) left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"AnimationFrame1.uop", "AnimationFrame2.uop"}));
}

}  // namespace
}  // namespace velmora
