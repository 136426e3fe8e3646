// render: the written picture is byte for byte what the core draws for the window.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/base/lebytes.h"
#include "core/picture/bmp.h"
#include "core/picture/png.h"
#include "core/render/frameview.h"
#include "clifixtures.h"
#include "support/cliprocess.h"

namespace velmora::clitest {
namespace {

// GoogleTest builds a new fixture for each test, so every test has its own folder and sample. The
// command reads bin_ from disk while anim_ is parsed from the same bytes, which lets CoreView
// supply the expected picture for what Render writes.
class CliRender : public testing::Test {
protected:
    void SetUp() override {
        bin_ = WriteSample(folder_);
        anim_ = ParseSample(ReadFileBytes(bin_));
    }

    // Takes the arguments that follow the input path, starting with the frame number, and puts the
    // command and the sample in front. A test with another input file must call RunCli itself.
    CliRun Render(std::vector<std::string> args) {
        args.insert(args.begin(), {"render", bin_});
        return RunCli(args);
    }

    FrameView CoreView(std::int32_t frame, const RenderSettings& settings) const {
        return RenderFrameView(anim_, frame, settings);
    }

    ScratchFolder folder_;
    std::string bin_;
    LoadedAnimation anim_;
};

// Options and Settings state the same choice twice, by hand. Neither is derived from the other, so
// a wrongly parsed option shows up as a different picture.
struct SettingsCase {
    std::vector<std::string> Options;
    RenderSettings Settings;
};

// The default arguments stand for what the command must use when an option is left out, so cases
// that omit one also check the command's defaults.
RenderSettings Settings(BlendMode mode, std::int32_t normal = 235, Rgba32 scrollBar = kDefaultScrollBarColor) {
    RenderSettings s;
    s.Mode = mode;
    s.NormalColor = normal;
    s.ScrollBarColor = scrollBar;
    return s;
}

const std::vector<SettingsCase>& SettingsCases() {
    // The colour case mixes upper and lower case digits and expects an opaque result: 20a0Ff
    // becomes 0xFF20A0FF. The lowest 32-bit value is written as -2147483647 - 1 because 2147483648
    // does not fit a 32-bit int before the minus is applied.
    static const std::vector<SettingsCase> cases = {
        {{}, Settings(BlendMode::Normal)},
        {{"--blend", "normal-black"}, Settings(BlendMode::NormalBlack)},
        {{"--blend", "combine"}, Settings(BlendMode::Combine)},
        {{"--blend", "combine", "--scrollbar-color", "20a0Ff"}, Settings(BlendMode::Combine, 235, 0xFF20A0FF)},
        {{"--blend", "combine-old"}, Settings(BlendMode::CombineOld)},
        {{"--blend", "alpha"}, Settings(BlendMode::Alpha)},
        {{"--normal-color", "-300"}, Settings(BlendMode::Normal, -300)},
        {{"--normal-color", "0", "--blend", "normal-black"}, Settings(BlendMode::NormalBlack, 0)},
        {{"--normal-color", "-2147483648"}, Settings(BlendMode::Normal, -2147483647 - 1)},
    };
    return cases;
}

std::string Joined(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& w : words) text += w + " ";
    return text;
}

TEST_F(CliRender, BmpMatchesTheCoresBitmapUnderEverySetting) {
    for (const SettingsCase& c : SettingsCases()) {
        for (std::int32_t frame : {0, 1}) {
            SCOPED_TRACE(Joined(c.Options) + "frame " + std::to_string(frame));
            const std::string out = folder_ / "frame.bmp";
            std::vector<std::string> args = {std::to_string(frame), "-o", out};
            args.insert(args.end(), c.Options.begin(), c.Options.end());
            const CliRun run = Render(args);
            // Each pass writes the same file name, so a failed run must stop the test here;
            // otherwise the comparison could read the previous case's picture.
            ASSERT_EQ(run.ExitCode, 0) << run.Err;
            EXPECT_EQ(run.Out, "");
            EXPECT_EQ(ReadFileBytes(out), EncodeBmp(CoreView(frame, c.Settings).Frame));
        }
    }
}

TEST_F(CliRender, CanvasMatchesTheCoresCanvas) {
    for (const SettingsCase& c : SettingsCases()) {
        SCOPED_TRACE(Joined(c.Options));
        const std::string out = folder_ / "canvas.bmp";
        std::vector<std::string> args = {"0", "--canvas", "-o", out};
        args.insert(args.end(), c.Options.begin(), c.Options.end());
        ASSERT_EQ(Render(args).ExitCode, 0);
        const FrameView view = CoreView(0, c.Settings);
        // Checked before Canvas is used: a frame larger than the canvas, such as frame 2, has no
        // canvas picture to compare.
        ASSERT_TRUE(view.CanvasFits);
        EXPECT_EQ(ReadFileBytes(out), EncodeBmp(view.Canvas));
    }
}

// The PNG is the one "Save BMP" writes beside the BMP: the bitmap's alpha, level 5, no interlace.
TEST_F(CliRender, PngMatchesTheSaveBmpPicture) {
    for (const bool canvas : {false, true}) {
        // The upper-case extension checks that the choice of PNG does not depend on letter case.
        const std::string out = folder_ / "picture.PNG";
        std::vector<std::string> args = {"0", "-o", out, "--blend", "combine-old"};
        if (canvas) args.push_back("--canvas");
        ASSERT_EQ(Render(args).ExitCode, 0);
        const FrameView view = CoreView(0, Settings(BlendMode::CombineOld));
        EXPECT_EQ(ReadFileBytes(out), EncodePng(canvas ? view.Canvas : view.Frame, false, true, 0x000000, 5, 0))
            << "canvas " << canvas;
    }
}

// A negative grey level reaches the decoder whole: every channel lies above it, and the
// grey written is its low byte (-300 & 0xFF = 0xD4).
TEST_F(CliRender, NegativeNormalColorGreysEveryPixel) {
    const std::string out = folder_ / "grey.bmp";
    ASSERT_EQ(Render({"1", "--normal-color", "-300", "-o", out}).ExitCode, 0);
    const std::vector<std::uint8_t> bytes = ReadFileBytes(out);
    // Frame 1 is 4 pixels wide and 3 high at 4 bytes per pixel, so 48 bytes follow the header. The
    // size is asserted first because the loop below takes four bytes at a time and would run past
    // the end of a file cut inside a pixel.
    ASSERT_EQ(bytes.size(), kBmpHeaderSize + 4u * 4u * 3u);
    for (std::size_t at = kBmpHeaderSize; at < bytes.size(); at += 4)
        EXPECT_EQ((std::vector<std::uint8_t>(bytes.begin() + long(at), bytes.begin() + long(at) + 4)),
                  (std::vector<std::uint8_t>{0xD4, 0xD4, 0xD4, 0xFF}));
}

TEST_F(CliRender, CanvasSmallerThanTheFrameIsRefusedAndNothingWritten) {
    const std::string out = folder_ / "wide.bmp";
    const CliRun run = Render({"2", "--canvas", "-o", out});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(run.Out, "");
    // Compared whole, so this refusal carries neither the program name nor the file path. Frame 2
    // is 30 wide and the canvas only 21; its height of 2 would fit.
    EXPECT_EQ(run.Err, "Original: 30, 2\nBlack: 21, 21\n");
    EXPECT_FALSE(std::filesystem::exists(out));
}

// Without --canvas the canvas size does not matter, so the frame refused above is written
// normally.
TEST_F(CliRender, FrameTooWideForItsCanvasStillRendersAlone) {
    const std::string out = folder_ / "wide.bmp";
    ASSERT_EQ(Render({"2", "-o", out}).ExitCode, 0);
    EXPECT_EQ(ReadFileBytes(out), EncodeBmp(CoreView(2, Settings(BlendMode::Normal)).Frame));
}

TEST_F(CliRender, ExistingPictureIsReplaced) {
    const std::string out = folder_ / "frame.bmp";
    // The old content is longer than the new picture: a frame within the 21 by 21 canvas has at
    // most 21 * 21 * 4 = 1764 bytes of pixels. Overwriting without truncating would leave old
    // bytes at the end and fail the comparison.
    WriteFileBytes(out, std::vector<std::uint8_t>(5000, 7));
    ASSERT_EQ(Render({"0", "-o", out}).ExitCode, 0);
    EXPECT_EQ(ReadFileBytes(out), EncodeBmp(CoreView(0, Settings(BlendMode::Normal)).Frame));
}

TEST_F(CliRender, FrameOutsideTheFileFailsAndWritesNothing) {
    for (const std::string frame : {"3", "-1"}) {
        const std::string out = folder_ / "none.bmp";
        const CliRun run = Render({frame, "-o", out});
        EXPECT_EQ(run.ExitCode, 1);
        EXPECT_NE(run.Err.find("frame " + frame + " is out of range"), std::string::npos) << run.Err;
        EXPECT_FALSE(std::filesystem::exists(out));
    }
}

TEST_F(CliRender, OutputThatCannotBeCreatedFailsNamingIt) {
    // Both formats are tried, so each one's writing path must report the failure with the full
    // output path.
    for (const std::string name : {"frame.bmp", "frame.png"}) {
        const std::string out = folder_ / ("no-such-folder/" + name);
        const CliRun run = Render({"0", "-o", out});
        EXPECT_EQ(run.ExitCode, 1) << name;
        EXPECT_NE(run.Err.find(out), std::string::npos) << run.Err;
    }
}

TEST_F(CliRender, EmptyFrameCannotBeAPng) {
    auto layout = SampleLayout();
    layout.Frames.resize(1);
    // Height and cells are changed together so that the layout still agrees with itself: zero rows
    // and no cell data. The width is kept, since the BMP check below reads it back.
    layout.Frames[0].Height = 0;
    layout.Frames[0].Cells.clear();
    WriteFileBytes(folder_ / "flat.bin", BuildBinFile(layout));
    // PNG does not allow a zero width or height, so the command has to fail instead of writing a
    // file.
    const CliRun png = RunCli({"render", folder_ / "flat.bin", "0", "-o", folder_ / "flat.png"});
    EXPECT_EQ(png.ExitCode, 1);
    EXPECT_NE(png.Err.find("cannot be stored as PNG"), std::string::npos) << png.Err;
    // The BMP layout holds an empty picture: the header alone, keeping the frame's width.
    const CliRun bmp = RunCli({"render", folder_ / "flat.bin", "0", "-o", folder_ / "flat.bmp"});
    EXPECT_EQ(bmp.ExitCode, 0) << bmp.Err;
    const std::vector<std::uint8_t> bytes = ReadFileBytes(folder_ / "flat.bmp");
    ASSERT_EQ(bytes.size(), kBmpHeaderSize);
    // Width and height follow the 14-byte file header and the 4-byte size field of the info
    // header, which puts them at offsets 18 and 22, little-endian.
    EXPECT_EQ(ReadLe<std::int32_t>(bytes.data() + 18), layout.Frames[0].Width);
    EXPECT_EQ(ReadLe<std::int32_t>(bytes.data() + 22), 0);
}

}  // namespace
}  // namespace velmora::clitest
