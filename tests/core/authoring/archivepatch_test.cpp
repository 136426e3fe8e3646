// patch: built actions replace or join the entries of a copy of the archives; every
// other entry keeps its stored bytes; the game's folder is never the output.
#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "support/errorcode.h"
#include "../export/actionfixture.h"
#include "core/authoring/archivepatch.h"
#include "core/base/filewrite.h"
#include "core/format/uophash.h"
#include "core/format/uopwriter.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using testing::ScratchFolder;

std::uint64_t HashOf(std::int32_t body, std::int32_t action) { return UopNameHash(UopAnimationName(body, action)); }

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
        {HashOf(100, 0), Bytes("AMOU new A", 40)}, {HashOf(100, 1), Bytes("AMOU new B", 3)}, {HashOf(300, 7), Bytes("AMOU D", 9)}};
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
    WriteFileBytes((overlay / "000001" / "00.bin").string(), "AMOU");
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

}  // namespace
}  // namespace velmora
