// info: the 14 information lines per frame, and the failures every loading command shares.
#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

#include <filesystem>

#include "core/render/frameview.h"
#include "clifixtures.h"
#include "support/cliprocess.h"

namespace velmora::clitest {
namespace {

// Builds the expected text for one frame from the core's own InformationLines, one line feed after
// each line, so a multi-frame run can be compared without retyping it. Coordinates may run
// backwards, so the picture size is passed as absolute differences: frame 1 goes from x 5 to 1 and
// y -3 to -6, giving 4 and 3. The index is not checked here and must name an existing frame.
std::string CoreLines(const LoadedAnimation& anim, std::int32_t index) {
    const FrameRecord& f = anim.DrawFrames[std::size_t(index)];
    std::string text;
    for (const std::string& line :
         InformationLines(anim, index, std::abs(f.EndCoordsX - f.InitCoordsX), std::abs(f.EndCoordsY - f.InitCoordsY),
                          CanvasSizeOf(anim)))
        text += line + "\n";
    return text;
}

// The expected text is typed out rather than taken from CoreLines, so a change in the core's
// wording or spelling shows up here. Picture 1 has absolute sizes while the two lines before Size
// keep their sign: 1 - 5 = -4 and -6 - -3 = -3. Only the offset is read from the parsed sample,
// because it depends on how the file is laid out.
TEST(CliInfo, OneFrameGivesItsFourteenLines) {
    ScratchFolder folder;
    const std::string bin = WriteSample(folder);
    const LoadedAnimation anim = ParseSample(ReadFileBytes(bin));
    const CliRun run = RunCli({"info", bin, "--frame", "1"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(run.Err, "");
    EXPECT_EQ(run.Out,
              "Picture 1: 4, 3\n"
              "Picture 2: 21, 21\n"
              "MainInitX: -10\n"
              "MainInitY: -20\n"
              "MainEndX: 10\n"
              "MainEndY: 0\n"
              "InitCoordsX: 5\n"
              "InitCoordsY: -3\n"
              "EndCoordsX: 1\n"
              "EndCoordsY: -6\n"
              "Widht: -4\n"
              "Height: -3\n"
              "Size: 12\n"
              "Offset: " +
                  std::to_string(anim.DrawFrames[1].DataOffset) + "\n");
}

// Every frame, separated by one empty line; a frame too wide for its canvas is
// described all the same.
TEST(CliInfo, AllFramesSeparatedByOneEmptyLine) {
    ScratchFolder folder;
    const std::string bin = WriteSample(folder);
    const LoadedAnimation anim = ParseSample(ReadFileBytes(bin));
    const CliRun run = RunCli({"info", bin});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    // CoreLines already ends with a line feed, so the added one makes the empty line; none follows
    // the last frame.
    EXPECT_EQ(run.Out, CoreLines(anim, 0) + "\n" + CoreLines(anim, 1) + "\n" + CoreLines(anim, 2));
    EXPECT_NE(run.Out.find("Picture 1: 30, 2\nPicture 2: 21, 21\n"), std::string::npos);
}

// A file with no frames is valid input: the run succeeds with empty output, unlike a request for a
// frame that does not exist.
TEST(CliInfo, FileWithoutFramesPrintsNothing) {
    ScratchFolder folder;
    auto layout = SampleLayout();
    layout.Frames.clear();
    WriteFileBytes(folder / "empty.bin", BuildBinFile(layout));
    const CliRun run = RunCli({"info", folder / "empty.bin"});
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.Out, "");
}

TEST(CliInfo, FrameOutsideTheFileFails) {
    ScratchFolder folder;
    const std::string bin = WriteSample(folder);
    // The sample's frames are 0 to 2, so 3 is the first index past the end; the others try a
    // negative index and the largest signed 32-bit value.
    for (const std::string frame : {"3", "-1", "2147483647"}) {
        const CliRun run = RunCli({"info", bin, "--frame", frame});
        EXPECT_EQ(run.ExitCode, 1) << frame;
        EXPECT_EQ(run.Out, "");
        EXPECT_NE(run.Err.find(bin + ": frame " + frame + " is out of range (the file has 3 frames)"), std::string::npos)
            << run.Err;
    }
}

struct BadInput {
    // Selects the case in MakeInput and becomes the test's name suffix, so it must be unique and
    // valid in a test name. A name that MakeInput does not know leaves the sample intact, and the
    // expected failure would not occur.
    std::string Name;
    std::string Message;  // expected on stderr after the file's path
};

// What the loading commands say about input that is not a usable animation.
class CliBadInput : public testing::TestWithParam<BadInput> {
protected:
    // Returns the same path for each case and varies what lies there: nothing, a folder, or the
    // sample's bytes after one alteration. The first two cases return before the write, which
    // would otherwise create a regular file.
    std::string MakeInput(const ScratchFolder& folder) {
        const std::string path = folder / "input.bin";
        const std::string& name = GetParam().Name;
        std::vector<std::uint8_t> bytes = SampleLayout().Bytes();
        if (name == "Missing") return path;
        if (name == "Folder") {
            std::filesystem::create_directory(path);
            return path;
        }
        if (name == "WrongMagic") bytes[3] = 'X';
        if (name == "Truncated") bytes.resize(20);
        // Keeps the header and the 24 bytes after it (4 * 4 + 8), so the damage lies beyond the
        // header. The length is tied to the sample's layout.
        if (name == "FrameTableCut") bytes.resize(kBinHeaderSize + 4 * 4 + 8);
        WriteFileBytes(path, bytes);
        return path;
    }
};

TEST_P(CliBadInput, EveryLoadingCommandFailsWithTheCause) {
    ScratchFolder folder;
    const std::string input = MakeInput(folder);
    // The other arguments are well formed, so the input alone can cause the failure; a usage error
    // would exit with 2 instead of 1.
    const std::vector<std::vector<std::string>> calls = {
        {"info", input},
        {"render", input, "0", "-o", folder / "out.bmp"},
        {"palette", input, "--format", "mulpatcher", "-o", folder / "out.txt"},
    };
    for (const auto& call : calls) {
        SCOPED_TRACE(call.front());
        const CliRun run = RunCli(call);
        EXPECT_EQ(run.ExitCode, 1);
        EXPECT_EQ(run.Out, "");
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test and the rest of the message stays open.
        EXPECT_EQ(run.Err.rfind("velmora-cli: " + input + ": " + GetParam().Message, 0), 0u) << run.Err;
    }
    EXPECT_FALSE(std::filesystem::exists(folder / "out.bmp"));
    EXPECT_FALSE(std::filesystem::exists(folder / "out.txt"));
}

INSTANTIATE_TEST_SUITE_P(Inputs, CliBadInput,
                         testing::Values(BadInput{"Missing", "no such file"},
                                         BadInput{"Folder", "is a folder, not a BIN file"},
                                         BadInput{"WrongMagic", "This is not UOSA BIN file!"},
                                         BadInput{"Truncated", "Damaged UOSA BIN file: "},
                                         BadInput{"FrameTableCut", "Damaged UOSA BIN file: "}),
                         [](const testing::TestParamInfo<BadInput>& test) { return test.param.Name; });

TEST(CliInfo, UnreadableFileFailsNamingIt) {
    // Removing the permission bits does not stop root from reading, so the run would succeed and
    // the test would fail for the wrong reason.
    if (geteuid() == 0) GTEST_SKIP() << "root reads any file";
    ScratchFolder folder;
    const std::string bin = WriteSample(folder);
    std::filesystem::permissions(bin, std::filesystem::perms::none);
    const CliRun run = RunCli({"info", bin});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_NE(run.Err.find(bin), std::string::npos) << run.Err;
}

}  // namespace
}  // namespace velmora::clitest
