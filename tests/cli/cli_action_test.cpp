// sheet, animate and frames: the files written are byte for byte what the core makes
// of the same action, and every mistake is caught before anything is written.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "core/export/actionanimation.h"
#include "core/export/actionsequence.h"
#include "core/export/actionsheet.h"
#include "core/picture/png.h"
#include "clifixtures.h"
#include "support/cliprocess.h"

namespace velmora::clitest {
namespace {

// Ten frames, two a direction, in a library folder; frame 7 is wider than the box.
BinLayout WalkLayout() {
    // Frames differ by position and by colours: x cycles with i % 3, y with i % 2 and the palette
    // shift with i % 4, so the combination would first repeat after 12 frames, more than the ten
    // made here. A frame exported in another's place therefore changes the bytes compared.
    BinLayout layout;
    layout.Box(-8, -12, 7, -1).Colours({{10, 20, 30, 0}, {240, 250, 245, 0}, {200, 100, 50, 0}, {100, 150, 200, 128}});
    for (std::int32_t i = 0; i < 10; ++i) {
        const std::int32_t width = i == 7 ? 20 : 4;
        // Frame 7 starts at x -10 and is 20 wide, so it covers -10 to 9 and sticks out of the
        // box's -8 to 7 on both sides. The other frames start at -4 to -2, are 4 wide and stay
        // inside.
        layout.Pattern(std::int16_t(i == 7 ? -10 : -4 + i % 3), std::int16_t(-9 + i % 2), width, 3,
                       [&](std::int32_t col, std::int32_t row) {
                           // The running pixel number decides everything: in a 4 x 3 frame, pixels
                           // 4 and 9 are left empty, and pixels 0 and 8 carry the second value 9
                           // where the rest carry 0. Pixel 5 of frame 2 takes palette entry (5 +
                           // 2) % 4 = 3.
                           const std::int32_t c = row * width + col;
                           return c % 5 == 4 ? kEmpty : Px((c + i) % 4, std::uint8_t(c % 4 == 0 ? 9 : 0));
                       });
    }
    return layout;
}

// Holds one action twice: as the file the tool reads (bin_) and as the same bytes parsed in the
// test process (anim_). The tests run the tool on the first, call the core on the second and
// compare the results, so a difference comes from how the tool reads its options or calls the
// core.
class CliAction : public testing::Test {
protected:
    void SetUp() override {
        // The folder and file names matter: the tests find this action as body 400, action 4, and
        // the names of exported frames begin with 000400_04.
        std::filesystem::create_directories(library_.Path() / "000400");
        bin_ = library_ / "000400/04.bin";
        WalkLayout().Write(bin_);
        // Parsed from the bytes on disk and not from the layout, so this has to follow the Write
        // above.
        anim_ = ParseSample(ReadFileBytes(bin_));
    }

    // Takes args by value, so the caller's list stays as it was and can be extended again on the
    // next turn of a loop.
    std::vector<std::string> With(std::vector<std::string> args, const std::vector<std::string>& more) const {
        args.insert(args.end(), more.begin(), more.end());
        return args;
    }

    ScratchFolder library_;  // only read: the outputs go to folder_
    ScratchFolder folder_;
    std::string bin_;
    LoadedAnimation anim_;
};

// The default arguments are what the tool is expected to use when an option is left out; the cases
// without options check that.
RenderSettings Settings(BlendMode mode, std::int32_t normal = 235, Rgba32 scrollBar = kDefaultScrollBarColor) {
    return {mode, normal, scrollBar};
}

// Options as typed on the command line, with the settings they must amount to. The member Settings
// hides the function of that name only inside the struct; in the tables' initializers the name
// still calls the function.
struct RenderCase {
    std::vector<std::string> Options;
    RenderSettings Settings;
};

// The first case gives no options and so pins the defaults. The second shows that the six digits
// RRGGBB gain a full alpha byte: 20A0FF becomes 0xFF20A0FF. The last puts --normal-color before
// --blend, so the order of options must not matter.
const std::vector<RenderCase> kRenderCases = {
    {{}, Settings(BlendMode::Normal)},
    {{"--blend", "combine", "--scrollbar-color", "20A0FF"}, Settings(BlendMode::Combine, 235, 0xFF20A0FF)},
    {{"--blend", "combine-old"}, Settings(BlendMode::CombineOld)},
    {{"--normal-color", "100", "--blend", "normal-black"}, Settings(BlendMode::NormalBlack, 100)},
};

TEST_F(CliAction, SheetAndItsJsonAreTheCores) {
    const struct {
        std::vector<std::string> Options;
        SheetOptions Sheet;
    } layouts[] = {
        {{}, {kAllDirections, 0}},
        {{"--direction", "3", "--spacing", "4"}, {3, 4}},
        {{"--direction", "all", "--spacing", "1"}, {kAllDirections, 1}},
    };
    // Three layouts by four render cases make twelve runs onto the same sheet.png and sheet.json,
    // so a run must also replace the files of the one before.
    for (const auto& layout : layouts) {
        for (const RenderCase& render : kRenderCases) {
            const std::vector<std::string> options = With(layout.Options, render.Options);
            SCOPED_TRACE(testing::PrintToString(options));
            const std::string png = folder_ / "sheet.png";
            const CliRun run = RunCli(With({"sheet", bin_, "-o", png}, options));
            ASSERT_EQ(run.ExitCode, 0) << run.Err;
            EXPECT_EQ(run.Out, "");
            const SpriteSheet sheet = BuildSpriteSheet(anim_, layout.Sheet, render.Settings);
            // Bytes are compared, not pixels, so the arguments of EncodePng must equal those the
            // tool uses; another compression setting would fail here with the same picture.
            EXPECT_EQ(ReadFileBytes(png), EncodePng(sheet.Picture, false, true, 0, 6, 0));
            // Without --json the description goes beside the sheet.
            EXPECT_EQ(ReadFileText(folder_ / "sheet.json"),
                      SpriteSheetJson(sheet, ActionOriginOfPath(bin_), render.Settings, "sheet.png"));
        }
    }
}

TEST_F(CliAction, SheetJsonWhereAsked) {
    std::filesystem::create_directories(folder_.Path() / "meta");
    const CliRun run = RunCli({"sheet", bin_, "-o", folder_ / "s.PNG", "--json", folder_ / "meta/d.json"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    // The JSON names its picture relative to its own folder, hence the step up from meta. The
    // upper case extension is accepted and kept as typed.
    EXPECT_NE(ReadFileText(folder_ / "meta/d.json").find("\"file\": \"../s.PNG\""), std::string::npos);
    // --json moves the description; no second copy is left beside the sheet.
    EXPECT_FALSE(std::filesystem::exists(folder_ / "s.json"));
}

TEST_F(CliAction, AnActionOfALibraryGivesTheSameFilesAsItsBinFile) {
    ScratchFolder outputs;
    for (const std::string command : {"sheet", "animate", "frames"}) {
        SCOPED_TRACE(command);
        // frames writes a folder, so its output gets no extension.
        const std::string extension = command == "sheet" ? ".png" : command == "animate" ? ".webp" : "";
        const std::string byFile = outputs / ("by-file" + extension);
        const std::string byLibrary = outputs / ("by-library" + extension);
        // animate plays a single direction and refuses "all", as kMistakes checks.
        const std::string direction = command == "animate" ? "2" : "all";
        ASSERT_EQ(RunCli({command, bin_, "-o", byFile, "--direction", direction}).ExitCode, 0);
        // Body and action are given as plain numbers, 400 and 4, and must still find
        // 000400/04.bin.
        const CliRun run = RunCli({command, library_.Path().string(), "--body", "400", "--action", "4", "-o", byLibrary,
                                   "--direction", direction});
        ASSERT_EQ(run.ExitCode, 0) << run.Err;
        if (command == "frames") {
            const std::filesystem::path name = "000400_04_d4_01.png";
            EXPECT_EQ(ReadFileBytes(byLibrary / name), ReadFileBytes(byFile / name));
        } else {
            EXPECT_EQ(ReadFileBytes(byLibrary), ReadFileBytes(byFile));
        }
    }
    // The descriptions were written by the sheet turn of the loop and may differ only in the
    // picture's name. The 11 is the length of "by-file.png"; were that name absent, find would
    // give npos and replace would throw, failing the test.
    EXPECT_EQ(ReadFileText(outputs / "by-library.json"), [&] {
        std::string text = ReadFileText(outputs / "by-file.json");
        return text.replace(text.find("by-file.png"), 11, "by-library.png");
    }());
    const CliRun half = RunCli({"sheet", library_.Path().string(), "--body", "400", "-o", folder_ / "x.png"});
    // Exit code 2 marks a command line that is wrong in itself; the refusals below end with 1,
    // since their arguments are well formed.
    EXPECT_EQ(half.ExitCode, 2);
    EXPECT_NE(half.Err.find("--body and --action go together"), std::string::npos) << half.Err;

    // The library is never written: not beside its actions, not into a new folder in it.
    const struct {
        std::vector<std::string> Args;
    } intoLibrary[] = {
        {{"sheet", library_.Path().string(), "-o", library_ / "000400/s.png"}},
        {{"sheet", library_.Path().string(), "-o", outputs / "s.png", "--json", library_ / "s.json"}},
        {{"animate", library_.Path().string(), "-o", library_ / "a.gif"}},
        {{"frames", library_.Path().string(), "-o", library_ / "new/frames"}},
    };
    for (const auto& c : intoLibrary) {
        std::vector<std::string> args = c.Args;
        args.insert(args.end(), {"--body", "400", "--action", "4"});
        SCOPED_TRACE(testing::PrintToString(args));
        const CliRun run = RunCli(args);
        EXPECT_EQ(run.ExitCode, 1);
        EXPECT_NE(run.Err.find("which is never written"), std::string::npos) << run.Err;
    }
    EXPECT_FALSE(std::filesystem::exists(library_ / "000400/s.png"));
    // In the second case only the JSON lies in the library while the sheet goes elsewhere. The
    // sheet must be absent too, so both paths are checked before either is written.
    EXPECT_FALSE(std::filesystem::exists(outputs / "s.png"));
    EXPECT_FALSE(std::filesystem::exists(library_ / "new"));
}

TEST_F(CliAction, AnimationsAreTheCoresAndSayTheRateAGifPlaysAt) {
    // Animation lists direction, frames per second and zoom; the first case pins their defaults 0,
    // 10 and 1. At 30 a GIF delay would be 100 / 30 = 3.33 hundredths, which becomes 3 and plays
    // at 100 / 3 = 33.33. Rates 10 and 20 give whole delays of 10 and 5, so nothing is said, nor
    // is it for WebP. The wide frame 7 belongs to direction 3, which holds frames 6 and 7.
    const struct {
        std::string File;
        std::vector<std::string> Options;
        AnimationFormat Format;
        AnimationOptions Animation;
        std::string Out;
    } cases[] = {
        {"a.gif", {}, AnimationFormat::Gif, {0, 10, 1}, ""},
        {"a.GIF", {"--direction", "3", "--fps", "20", "--zoom", "3"}, AnimationFormat::Gif, {3, 20, 3}, ""},
        {"a.gif", {"--fps", "30"}, AnimationFormat::Gif, {0, 30, 1},
         "The GIF plays at 33.33 frames per second, not 30: GIF delays are whole hundredths of a second (here 3).\n"},
        {"a.webp", {"--direction", "4", "--fps", "30", "--zoom", "2"}, AnimationFormat::Webp, {4, 30, 2}, ""},
        {"a.webp", {"--direction", "3"}, AnimationFormat::Webp, {3, 10, 1}, ""},  // the wide frame
    };
    for (const auto& c : cases) {
        for (const RenderCase& render : kRenderCases) {
            const std::vector<std::string> options = With(c.Options, render.Options);
            SCOPED_TRACE(c.File + " " + testing::PrintToString(options));
            const std::string out = folder_ / c.File;
            const CliRun run = RunCli(With({"animate", bin_, "-o", out}, options));
            ASSERT_EQ(run.ExitCode, 0) << run.Err;
            // The note about the rate goes to standard output and the run still succeeds: it
            // informs and is no error.
            EXPECT_EQ(run.Out, c.Out);
            EXPECT_EQ(ReadFileBytes(out), EncodeActionAnimation(anim_, c.Format, c.Animation, render.Settings).Bytes);
        }
    }
}

TEST_F(CliAction, FramesAreTheCoresUnderNamesThatSort) {
    const struct {
        std::vector<std::string> Options;
        std::int32_t Direction;
        RenderSettings Settings;
    } cases[] = {
        {{}, kAllDirections, {}},
        {{"--direction", "3", "--blend", "alpha"}, 3, Settings(BlendMode::Alpha)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.Options));
        // Neither of the two folder levels exists yet, so the tool has to make both. The direction
        // in the name keeps the cases apart, and the listing below sees the files of one run only.
        const std::filesystem::path out = folder_.Path() / ("frames" + std::to_string(c.Direction)) / "deeper";
        const CliRun run = RunCli(With({"frames", bin_, "-o", out.string()}, c.Options));
        ASSERT_EQ(run.ExitCode, 0) << run.Err;
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(out))
            if (entry.path().extension() == ".png") names.push_back(entry.path().filename());
        // A directory is listed in no particular order. After sorting, name i must belong to slot
        // i of the plan, which is what proves that the names sort in the order of the frames.
        std::sort(names.begin(), names.end());
        const ActionPlan plan = PlanAction(anim_, c.Direction);
        // Must stop the test on a mismatch, because the loop below indexes plan.Slots by the
        // number of names.
        ASSERT_EQ(names.size(), plan.Slots.size());
        EXPECT_TRUE(std::filesystem::exists(out / "000400_04.json"));
        for (std::size_t i = 0; i < names.size(); ++i) {
            EXPECT_EQ(names[i], SequenceFileName("000400_04", plan.Slots[i], 2));
            EXPECT_EQ(ReadFileBytes(out / names[i]),
                      EncodePng(RenderOnCanvas(anim_, plan, plan.Slots[i], c.Settings), false, true, 0, 6, 0));
        }
    }
    // Written out in full, since the loop takes its expected names from SequenceFileName and would
    // follow a change there. The "-1" is the value of kAllDirections.
    EXPECT_TRUE(std::filesystem::exists(folder_.Path() / "frames-1" / "deeper" / "000400_04_d4_01.png"));
}

// Exit is 2 for a mistake the command line shows by itself, such as direction 5, and 1 for one
// that needs the input, such as a missing file or a direction the action has no frames for.
struct MistakeCase {
    std::string Name;
    std::vector<std::string> Args;  // "@bin": the ten-frame action, "@few": three frames, "@out": the output
    int Exit;
    std::string Message;  // "@bin" and "@few" stand for the input's path
};

// With "@few", three frames shared among five directions give 3 / 5 = 0 each, so even direction 0
// has none.
const std::vector<MistakeCase> kMistakes = {
    {"sheet without output", {"sheet", "@bin"}, 2, "missing option -o"},
    {"sheet to a BMP", {"sheet", "@bin", "-o", "@out.bmp"}, 2, "must end in .png"},
    {"sheet description not JSON", {"sheet", "@bin", "-o", "@out.png", "--json", "@out.bin"}, 2, "must end in .json"},
    {"sheet direction 5", {"sheet", "@bin", "-o", "@out.png", "--direction", "5"}, 2,
     "direction '5' is not all or one of 0 to 4"},
    {"sheet negative spacing", {"sheet", "@bin", "-o", "@out.png", "--spacing", "-1"}, 2,
     "--spacing -1 is not within 0 to 1024"},
    {"sheet spacing not a number", {"sheet", "@bin", "-o", "@out.png", "--spacing", "x"}, 2,
     "'x' is not a valid integer value"},
    {"animate to a PNG", {"animate", "@bin", "-o", "@out.png"}, 2, "must end in .gif or .webp"},
    {"animate every direction", {"animate", "@bin", "-o", "@out.gif", "--direction", "all"}, 2,
     "direction 'all' is not one of 0 to 4"},
    {"animate at 0 fps", {"animate", "@bin", "-o", "@out.gif", "--fps", "0"}, 2, "--fps 0 is not within 1 to 100"},
    {"animate zoom 17", {"animate", "@bin", "-o", "@out.webp", "--zoom", "17"}, 2, "--zoom 17 is not within 1 to 16"},
    {"animate unknown blend", {"animate", "@bin", "-o", "@out.gif", "--blend", "soft"}, 2, "unknown blend mode 'soft'"},
    {"frames two inputs", {"frames", "@bin", "@bin", "-o", "@out"}, 2, "unexpected argument"},
    {"frames unknown option", {"frames", "@bin", "-o", "@out", "--zoom", "2"}, 2, "unknown option '--zoom'"},
    {"sheet of a missing file", {"sheet", "@missing", "-o", "@out.png"}, 1, "no such file"},
    {"a direction beyond the frames", {"animate", "@few", "-o", "@out.gif", "--direction", "2"}, 1,
     "@few: Direction 2 has no frames: the action has 3 frames"},
    {"a sheet direction beyond the frames", {"sheet", "@few", "-o", "@out.png", "--direction", "0"}, 1,
     "@few: Direction 0 has no frames"},
    {"frames of a direction beyond the frames", {"frames", "@few", "-o", "@out", "--direction", "4"}, 1,
     "@few: Direction 4 has no frames"},
};

TEST_F(CliAction, MistakesExitWithAMessageAndWriteNothing) {
    // Written beside outFolder, not into it, so that the emptiness check below sees only what the
    // tool leaves.
    const std::string few = WriteSample(folder_);
    const std::filesystem::path outFolder = folder_.Path() / "out";
    std::filesystem::create_directories(outFolder);
    auto substitute = [&](std::string text) {
        for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
                 {"@bin", bin_}, {"@few", few}, {"@missing", folder_ / "missing.bin"}, {"@out", (outFolder / "o").string()}}) {
            // The search goes on behind the inserted path, so a path that held the placeholder
            // itself would not be replaced again without end.
            for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
                text.replace(at, from.size(), to);
        }
        return text;
    };
    for (const MistakeCase& c : kMistakes) {
        SCOPED_TRACE(c.Name);
        std::vector<std::string> args;
        for (const std::string& a : c.Args) args.push_back(substitute(a));
        const CliRun run = RunCli(args);
        EXPECT_EQ(run.ExitCode, c.Exit);
        EXPECT_EQ(run.Out, "");
        // The expected message gets the same substitution as the arguments, so "@few: ..." demands
        // that the error names the input's full path.
        EXPECT_NE(run.Err.find(substitute(c.Message)), std::string::npos) << run.Err;
        EXPECT_TRUE(std::filesystem::is_empty(outFolder));
    }
}

// A missing folder is made (CliBuild.SheetAndBuildMakeTheirMissingOutputFolders); a file
// in the way of one is not.
TEST_F(CliAction, AnOutputThatCannotBeWrittenIsNamed) {
    // A regular file stands where the output path needs a folder, so making the folders must fail.
    WriteFileBytes(folder_ / "blocker", std::vector<std::uint8_t>{'x'});
    const std::string out = folder_ / "blocker/folder/sheet.png";
    const CliRun run = RunCli({"sheet", bin_, "-o", out});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_NE(run.Err.find("Cannot create folder"), std::string::npos) << run.Err;
    EXPECT_NE(run.Err.find("blocker"), std::string::npos) << run.Err;
    EXPECT_FALSE(std::filesystem::exists(out));
}

TEST(CliActionHelp, ToolListsTheCommandsAndEachNamesItsOptions) {
    const std::string tool = RunCli({"--help"}).Out;
    for (const char* command : {"sheet", "animate", "frames"}) {
        SCOPED_TRACE(command);
        // The spaces around the name match it as an entry of the command list and not as part of
        // another word.
        EXPECT_NE(tool.find(std::string("  ") + command + " "), std::string::npos);
        const CliRun run = RunCli({command, "--help"});
        EXPECT_EQ(run.ExitCode, 0);
        // rfind with position 0 can match only at the start, so the help has to begin with the
        // usage line.
        EXPECT_EQ(run.Out.rfind(std::string("Usage: velmora-cli ") + command, 0), 0u) << run.Out;
        EXPECT_NE(run.Out.find("--scrollbar-color RRGGBB"), std::string::npos);
        EXPECT_NE(run.Out.find("--direction"), std::string::npos);
    }
}

}  // namespace
}  // namespace velmora::clitest
