// build and patch from the command line: the file the core builds, the line that says
// what was built, the warning for partial directions, and the archives' folder refused.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace velmora::clitest
