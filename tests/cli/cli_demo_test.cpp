// demo: the demo library is the same on every run, small, complete, and every frame of
// it loads, decodes and fits its canvas.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <map>
#include <set>

#include "core/base/integertext.h"
#include "core/format/uophash.h"
#include "core/format/uopwriter.h"
#include "core/render/frameview.h"
#include "clifixtures.h"
#include "support/cliprocess.h"

namespace velmora::clitest {
namespace {

namespace fs = std::filesystem;

using Library = std::map<std::string, std::vector<std::uint8_t>>;  // "000100/00.bin" -> bytes

Library ReadLibrary(const fs::path& root) {
    Library files;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file()) files[fs::relative(entry.path(), root).generic_string()] = ReadFileBytes(entry.path());
    return files;
}

void ExpectSameLibrary(const Library& a, const Library& b) {
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(a.size(), b.size());
    for (const auto& [name, bytes] : a) {
        const auto other = b.find(name);
        ASSERT_NE(other, b.end()) << name;
        EXPECT_TRUE(other->second == bytes) << name << " differs between runs";
    }
}

// A monster below 200 with all 22 actions, an animal 200..399 with the substitutes
// 22, 24, 26, a sea creature from 400 with 25 and 26; names as a library has them.
void ExpectBodiesTheExportsNeed(const Library& files) {
    std::map<std::int32_t, std::set<std::int32_t>> actions;
    std::size_t total = 0;
    for (const auto& [name, bytes] : files) {
        total += bytes.size();
        ASSERT_EQ(name.size(), std::string("000000/00.bin").size()) << name;
        ASSERT_TRUE(IsNumeric(name.substr(0, 6)) && name[6] == '/' && IsNumeric(name.substr(7, 2)) &&
                    name.substr(9) == ".bin")
            << name;
        actions[StrToInt(name.substr(0, 6))].insert(StrToInt(name.substr(7, 2)));
    }
    EXPECT_LT(total, 5u * 1024u * 1024u);
    bool monster = false, animal = false, sea = false;
    for (const auto& [body, present] : actions) {
        bool allTwentyTwo = true;
        for (std::int32_t a = 0; a < 22; ++a) allTwentyTwo = allTwentyTwo && present.count(a);
        monster = monster || (body < 200 && allTwentyTwo);
        animal = animal || (body >= 200 && body < 400 && present.count(22) && present.count(24) && present.count(26));
        sea = sea || (body >= 400 && present.count(25) && present.count(26));
    }
    EXPECT_TRUE(monster);
    EXPECT_TRUE(animal);
    EXPECT_TRUE(sea);
}

struct FileLook {
    bool NearWhite = false;        // an entry with red, green and blue above 235
    bool SeeThrough = false;       // an entry with a fourth byte other than 0
    bool EdgePixels = false;       // "alpha" leaves pixels out that "normal" draws
    bool FramesMove = false;       // not every frame has the same corner
};

FileLook CheckEveryFrame(const std::string& name, const LoadedAnimation& anim) {
    FileLook look;
    for (const PaletteColour& c : anim.BinPalette) {
        look.NearWhite = look.NearWhite || (c.Red > 235 && c.Green > 235 && c.Blue > 235);
        look.SeeThrough = look.SeeThrough || c.Transparency != 0;
    }
    RenderSettings alpha;
    alpha.Mode = BlendMode::Alpha;
    for (std::int32_t i = 0; i < anim.FrameCount; ++i) {
        const FrameView normal = RenderFrameView(anim, i, RenderSettings{});
        EXPECT_TRUE(normal.CanvasFits) << name << " frame " << i << ": " << (normal.Refusal ? normal.Refusal->what() : "");
        EXPECT_FALSE(normal.Frame.Empty()) << name << " frame " << i;
        const FrameRecord& f = anim.DrawFrames[std::size_t(i)];
        look.FramesMove = look.FramesMove || f.InitCoordsX != anim.DrawFrames[0].InitCoordsX ||
                          f.InitCoordsY != anim.DrawFrames[0].InitCoordsY;
        if (look.EdgePixels || i % 7 != 0) continue;
        const FrameView see = RenderFrameView(anim, i, alpha);
        for (std::size_t p = 0; p < normal.Frame.Pixels.size() && !look.EdgePixels; ++p)
            look.EdgePixels = AlphaOf(normal.Frame.Pixels[p]) != 0 && AlphaOf(see.Frame.Pixels[p]) == 0;
    }
    return look;
}

void ExpectEveryFrameLoadsDecodesAndFits(const fs::path& root, const Library& files) {
    FileLook library;
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        LoadedAnimation anim;
        ASSERT_EQ(LoadAction(root / name, anim).Status, LoadStatus::Loaded);
        // Five directions of 6 to 10 frames each.
        EXPECT_EQ(anim.FrameCount % 5, 0);
        EXPECT_GE(anim.FrameCount / 5, 6);
        EXPECT_LE(anim.FrameCount / 5, 10);
        const FileLook look = CheckEveryFrame(name, anim);
        EXPECT_TRUE(look.EdgePixels);
        EXPECT_TRUE(look.FramesMove);
        library.NearWhite = library.NearWhite || look.NearWhite;
        library.SeeThrough = library.SeeThrough || look.SeeThrough;
    }
    EXPECT_TRUE(library.NearWhite);
    EXPECT_TRUE(library.SeeThrough);
}

// The demo is costly to draw, so one test makes both runs and checks them: one into an
// existing folder that holds a file of its own, one into a folder whose parents do not
// exist yet.
TEST(CliDemo, TwoRunsWriteTheSameCompleteLibrary) {
    ScratchFolder folder;
    const fs::path first = folder.Path() / "existing";
    const fs::path second = folder.Path() / "new" / "nested" / "library";
    fs::create_directory(first);
    WriteFileBytes(first / "notes.txt", {'k', 'e', 'e', 'p'});

    const CliRun firstRun = RunCli({"demo", first.string()});
    const CliRun secondRun = RunCli({"demo", second.string()});
    ASSERT_EQ(firstRun.ExitCode, 0) << firstRun.Err;
    ASSERT_EQ(secondRun.ExitCode, 0) << secondRun.Err;
    EXPECT_EQ(firstRun.Err, "");
    EXPECT_EQ(ReadFileText(first / "notes.txt"), "keep");
    fs::remove(first / "notes.txt");

    const Library files = ReadLibrary(first);
    ExpectSameLibrary(files, ReadLibrary(second));
    ExpectBodiesTheExportsNeed(files);
    ExpectEveryFrameLoadsDecodesAndFits(first, files);

    const CliRun scan = RunCli({"scan", first.string()});
    EXPECT_EQ(scan.ExitCode, 0) << scan.Err;
    EXPECT_EQ(scan.Out.find("Error in directory name"), std::string::npos);
    EXPECT_NE(scan.Out.find("\n000100\n  00.bin\n  01.bin\n"), std::string::npos) << scan.Out;

    // A folder holding an earlier demo, as files and as the archive of the same files,
    // is the demo's own: running it again there replaces them with the same bytes.
    std::vector<UopInput> entries;
    for (const auto& [name, bytes] : files)
        entries.push_back({UopNameHash("build/animationframe/" + name), bytes, UopCompression::Zlib, 0, false});
    WriteUopArchive(first / "AnimationFrame1.uop", entries);
    const std::vector<std::uint8_t> archive = ReadFileBytes(first / "AnimationFrame1.uop");
    const CliRun again = RunCli({"demo", first.string()});
    EXPECT_EQ(again.ExitCode, 0) << again.Err;
    EXPECT_EQ(ReadFileBytes(first / "AnimationFrame1.uop"), archive);
    fs::remove(first / "AnimationFrame1.uop");
    ExpectSameLibrary(files, ReadLibrary(first));
}

// The demo is written only into its folder: a link on the way out of it is refused.
TEST(CliDemoRefusals, LinksOutOfTheFolderAreRefused) {
    ScratchFolder outside, target;
    fs::create_directory_symlink(outside.Path(), target.Path() / "000100");
    const CliRun folderLink = RunCli({"demo", target.Path().string()});
    EXPECT_EQ(folderLink.ExitCode, 1);
    EXPECT_NE(folderLink.Err.find("000100"), std::string::npos) << folderLink.Err;
    EXPECT_TRUE(fs::is_empty(outside.Path()));

    ScratchFolder target2;
    fs::create_directory(target2.Path() / "000100");
    WriteFileBytes(outside / "victim.bin", {'v'});
    fs::create_symlink(outside / "victim.bin", target2.Path() / "000100" / "00.bin");
    const CliRun fileLink = RunCli({"demo", target2.Path().string()});
    EXPECT_EQ(fileLink.ExitCode, 1);
    EXPECT_NE(fileLink.Err.find("00.bin"), std::string::npos) << fileLink.Err;
    EXPECT_EQ(ReadFileBytes(outside / "victim.bin"), std::vector<std::uint8_t>{'v'});
}

TEST(CliDemoRefusals, FolderThatIsAFileFails) {
    ScratchFolder folder;
    WriteFileBytes(folder / "taken", {'x'});
    const CliRun run = RunCli({"demo", folder / "taken"});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_NE(run.Err.find("taken"), std::string::npos) << run.Err;
    EXPECT_EQ(ReadFileBytes(folder / "taken"), std::vector<std::uint8_t>{'x'});
}

TEST(CliDemoRefusals, FolderThatCannotBeWrittenFails) {
    if (geteuid() == 0) GTEST_SKIP() << "root writes anywhere";
    ScratchFolder folder;
    fs::permissions(folder.Path(), fs::perms::owner_read | fs::perms::owner_exec);
    const CliRun run = RunCli({"demo", folder / "library"});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_NE(run.Err.find("library"), std::string::npos) << run.Err;
}

}  // namespace
}  // namespace velmora::clitest
