// build and patch from the command line: the file the core builds, the line that says
// what was built, the warning for partial directions, and the archives' folder refused.
#include <gtest/gtest.h>

#include <map>

#include "support/cliprocess.h"
#include "clifixtures.h"
#include "core/authoring/actioninput.h"
#include "core/format/uoparchive.h"
#include "core/format/uophash.h"
#include "core/format/uopwriter.h"

namespace velmora::clitest {
namespace {

TEST(CliBuild, BuildsTheCoresFileFromAFramesFolderAndPatchesItIn) {
    ScratchFolder folder;
    const std::string bin = WriteSample(folder);
    ASSERT_EQ(RunCli({"frames", bin, "-o", folder / "f", "--blend", "normal", "--normal-color", "255"}).ExitCode, 0);

    // Three frames are not five directions: refused, then built with a warning.
    const CliRun refused = RunCli({"build", folder / "f", "-o", folder / "b.bin"});
    EXPECT_EQ(refused.ExitCode, 1);
    EXPECT_NE(refused.Err.find("3 frames are not five directions of equal length"), std::string::npos) << refused.Err;
    EXPECT_FALSE(std::filesystem::exists(folder / "b.bin"));

    const CliRun run = RunCli({"build", folder / "f", "-o", folder / "b.bin", "--allow-partial-directions", "--edges"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_NE(run.Err.find("warning: 3 frames are not five directions of equal length: the exports will drop the 3 frames"),
              std::string::npos) << run.Err;
    EXPECT_EQ(run.Out.rfind("Built " + (folder / "b.bin") + " from the frames folder ", 0), 0u) << run.Out;
    EXPECT_NE(run.Out.find(": 3 frames, "), std::string::npos) << run.Out;
    BuildInput read = ReadBuildInput(folder.Path() / "f");
    ActionBuildOptions options;
    options.Box = read.Box;
    options.Edges = true;
    options.AllowPartialDirections = true;
    EXPECT_EQ(ReadFileBytes(folder.Path() / "b.bin"), BuildActionBin(read.Frames, options).File);

    // Into a copy of an archive set, the game's folder left alone.
    std::filesystem::create_directories(folder.Path() / "game");
    WriteUopArchive(folder.Path() / "game" / "AnimationFrame1.uop",
                    {{UopNameHash(UopAnimationName(100, 0)), ReadFileBytes(bin), UopCompression::Zlib, 0, false}});
    std::filesystem::create_directories(folder.Path() / "overlay" / "000100");
    std::filesystem::copy_file(folder.Path() / "b.bin", folder.Path() / "overlay" / "000100" / "40.bin");
    const CliRun patch = RunCli({"patch", folder / "game", "--with", folder / "overlay", "-o", folder / "out"});
    ASSERT_EQ(patch.ExitCode, 0) << patch.Err;
    EXPECT_EQ(patch.Out, "Added 000100/40.bin to AnimationFrame1.uop\n");
    const UopArchive patched = UopArchive::Open(folder.Path() / "out" / "AnimationFrame1.uop");
    const UopEntry* entry = patched.Find(UopNameHash(UopAnimationName(100, 40)));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(patched.Read(*entry), ReadFileBytes(folder.Path() / "b.bin"));

    const CliRun intoGame = RunCli({"patch", folder / "game", "--with", folder / "overlay", "-o", folder / "game"});
    EXPECT_EQ(intoGame.ExitCode, 1);
    EXPECT_NE(intoGame.Err.find("it is the folder of the archive"), std::string::npos) << intoGame.Err;
}

std::uint64_t HashOf(std::int32_t body, std::int32_t action) { return UopNameHash(UopAnimationName(body, action)); }

// Every entry of a set of archives, decompressed, archive by archive.
std::vector<std::map<std::uint64_t, std::vector<std::uint8_t>>> Entries(const std::filesystem::path& folder) {
    std::vector<std::map<std::uint64_t, std::vector<std::uint8_t>>> set;
    for (const char* name : {"AnimationFrame1.uop", "AnimationFrame2.uop"}) {
        const UopArchive archive = UopArchive::Open(folder / name);
        auto& entries = set.emplace_back();
        for (const UopEntry& entry : archive.Entries()) entries[entry.Hash] = archive.Read(entry);
    }
    return set;
}

// Patching the same actions again leaves nothing of the entries they replace: the
// archives keep the size of the first patch, and read back the same.
TEST(CliPatch, PatchingTwiceGivesTheSizeOfPatchingOnce) {
    ScratchFolder folder;
    const std::vector<std::uint8_t> sample = ReadFileBytes(WriteSample(folder));
    std::vector<std::uint8_t> filler(5000);
    for (std::size_t i = 0; i < filler.size(); ++i) filler[i] = std::uint8_t(i * 7 % 251);
    const std::filesystem::path game = folder.Path() / "game";
    std::filesystem::create_directories(game);
    WriteUopArchive(game / "AnimationFrame1.uop",
                    {{HashOf(100, 0), sample, UopCompression::Zlib, 0, false},
                     {HashOf(100, 1), filler, UopCompression::Stored, 0, false}});
    WriteUopArchive(game / "AnimationFrame2.uop",
                    {{HashOf(200, 0), filler, UopCompression::Zlib, 0, false},
                     {HashOf(100, 0), sample, UopCompression::Stored, 0, false}});
    const struct {
        const char* Name;
        std::vector<std::string> Overlay;  // <body>/<NN>.bin, each the sample
    } cases[] = {
        {"a stored entry of the first archive", {"000100/01.bin"}},
        {"an entry that the second archive hides", {"000100/00.bin"}},
        {"a compressed entry", {"000200/00.bin"}},
        {"a new action", {"000300/07.bin"}},
        {"all of them", {"000100/01.bin", "000100/00.bin", "000200/00.bin", "000300/07.bin"}},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string run = "case" + std::to_string(n++);
        const std::filesystem::path overlay = folder.Path() / run / "overlay";
        for (const std::string& file : c.Overlay) {
            std::filesystem::create_directories((overlay / file).parent_path());
            WriteFileBytes(overlay / file, sample);
        }
        const std::filesystem::path once = folder.Path() / run / "once", twice = folder.Path() / run / "twice";
        const CliRun first = RunCli({"patch", game.string(), "--with", overlay.string(), "-o", once.string()});
        ASSERT_EQ(first.ExitCode, 0) << first.Err;
        const CliRun second = RunCli({"patch", once.string(), "--with", overlay.string(), "-o", twice.string()});
        ASSERT_EQ(second.ExitCode, 0) << second.Err;
        for (const char* name : {"AnimationFrame1.uop", "AnimationFrame2.uop"})
            EXPECT_EQ(std::filesystem::file_size(twice / name), std::filesystem::file_size(once / name)) << name;
        EXPECT_EQ(Entries(twice), Entries(once));
    }
}

// An overlay file that does not load as an action is refused by name, and nothing is written.
TEST(CliPatch, OverlayFilesThatAreNoActionAreRefusedByName) {
    ScratchFolder folder;
    const std::vector<std::uint8_t> sample = ReadFileBytes(WriteSample(folder));
    const std::filesystem::path game = folder.Path() / "game";
    std::filesystem::create_directories(game);
    WriteUopArchive(game / "AnimationFrame1.uop", {{HashOf(100, 0), sample, UopCompression::Zlib, 0, false}});
    std::vector<std::uint8_t> cut = sample;
    cut.resize(cut.size() / 2);
    const struct {
        const char* Name;
        std::vector<std::pair<std::string, std::vector<std::uint8_t>>> Files;
        std::string Said;
    } cases[] = {
        {"a text file", {{"000100/00.bin", {'h', 'i', '\n'}}}, "000100/00.bin"},
        {"an empty file", {{"000100/00.bin", {}}}, "000100/00.bin"},
        {"a cut BIN", {{"000100/00.bin", cut}}, "000100/00.bin"},
        {"two names of one action", {{"000100/0.bin", sample}, {"000100/00.bin", sample}}, "000100/0.bin"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::filesystem::path overlay = folder.Path() / ("overlay" + std::to_string(n)), out = folder.Path() / ("out" + std::to_string(n));
        ++n;
        for (const auto& [name, bytes] : c.Files) {
            std::filesystem::create_directories((overlay / name).parent_path());
            WriteFileBytes(overlay / name, bytes);
        }
        const CliRun run = RunCli({"patch", game.string(), "--with", overlay.string(), "-o", out.string()});
        EXPECT_EQ(run.ExitCode, 1);
        EXPECT_NE(run.Err.find(c.Said), std::string::npos) << run.Err;
        EXPECT_FALSE(std::filesystem::exists(out / "AnimationFrame1.uop"));
    }
}

}  // namespace
}  // namespace velmora::clitest
