// build and patch from the command line: the file the core builds, the line that says
// what was built, the warning for partial directions, and the archives' folder refused;
// frames of another size, pictures flattened onto a key colour, the direction that is
// short or long, and the output folders build and sheet make.
#include <gtest/gtest.h>

#include <map>

#include "support/cliprocess.h"
#include "clifixtures.h"
#include "core/authoring/actioninput.h"
#include "core/format/uoparchive.h"
#include "core/format/uophash.h"
#include "core/format/uopwriter.h"
#include "core/picture/png.h"

namespace velmora::clitest {
namespace {

namespace fs = std::filesystem;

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

Rgba32 Opaque(std::uint32_t rgb) { return 0xFF000000u | rgb; }

// A w x h picture of `ground` with a block of `colour` from (x, y), w x h pixels.
Bitmap32 Picture(std::int32_t width, std::int32_t height, Rgba32 ground, std::int32_t x, std::int32_t y,
                 std::int32_t blockWidth, std::int32_t blockHeight, Rgba32 colour) {
    Bitmap32 picture{width, height, std::vector<Rgba32>(std::size_t(width) * std::size_t(height), ground)};
    for (std::int32_t row = y; row < y + blockHeight; ++row)
        for (std::int32_t column = x; column < x + blockWidth; ++column) picture.Pixels[std::size_t(row * width + column)] = colour;
    return picture;
}

void WritePng(const Bitmap32& picture, const std::filesystem::path& path) { WritePngFile(picture, true, 0, path, 1, 0); }

void WriteText(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    WriteFileBytes(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

LoadedAnimation LoadBuilt(const std::filesystem::path& path) { return ParseSample(ReadFileBytes(path)); }

// Five frames of an 8 x 8 canvas, each a red dot at (4, 7) just above the anchor (4, 8),
// but the third frame 6 pixels wide: a frame of another size is refused, naming it and
// both sizes, unless --cropped-frames says it is cropped on purpose; then each frame is
// placed by its own anchor and every dot lands on the same place of the animation.
// An Aseprite sheet trimmed as Aseprite trims goes back into its sourceSize and is taken
// as it is.
TEST(CliBuild, AFrameOfAnotherSizeIsRefusedUnlessTheFramesAreCropped) {
    ScratchFolder folder;
    const fs::path root = folder.Path();
    const Rgba32 red = Opaque(0xFF0000);
    // A folder of frames with the JSON beside them (the third frame cropped at the right),
    // and the same without the JSON.
    for (const char* name : {"withjson", "nojson"}) {
        fs::create_directories(root / name);
        for (int f = 0; f < 5; ++f)
            WritePng(Picture(f == 2 ? 6 : 8, 8, 0u, 4, 7, 1, 1, red), root / name / ("f" + std::to_string(f) + ".png"));
    }
    WriteText(root / "withjson" / "frames.json", R"({"canvas": {"width": 8, "height": 8}, "anchor": {"x": 4, "y": 8}})");
    // A sheet of five 8 x 8 cells; the third cell's rectangle cut 2 pixels at the left, its anchor with it.
    fs::create_directories(root / "sheet");
    Bitmap32 sheet = Picture(40, 8, 0u, 0, 0, 0, 0, 0u);
    for (int f = 0; f < 5; ++f) sheet.Pixels[std::size_t(7 * 40 + 8 * f + 4)] = red;
    WritePng(sheet, root / "sheet" / "s.png");
    std::string cells;
    for (int f = 0; f < 5; ++f)
        cells += std::string(f ? "," : "") + "{\"file_index\": " + std::to_string(f) + ", \"rect\": {\"x\": " + std::to_string(8 * f + (f == 2 ? 2 : 0)) +
                 ", \"y\": 0, \"width\": " + (f == 2 ? "6" : "8") + ", \"height\": 8}, \"anchor\": {\"x\": " + (f == 2 ? "2" : "4") + ", \"y\": 8}}";
    WriteText(root / "sheet" / "s.json", R"({"image": {"file": "s.png"}, "cell": {"width": 8, "height": 8}, "frames": [)" + cells + "]}");
    // An Aseprite sheet of the same cells: the third frame's sourceSize 6 x 8, its origin slice key 2 to the left.
    auto asepriteFrames = [](bool trimmed) {
        std::string frames;
        for (int f = 0; f < 5; ++f) {
            const bool cut = !trimmed && f == 2;
            const std::string x = std::to_string(trimmed ? 8 * f + 4 : 8 * f + (cut ? 2 : 0));
            frames += std::string(f ? "," : "") + "\"" + std::to_string(f) + "\": {\"frame\": {\"x\": " + x + ", \"y\": " +
                      (trimmed ? "7" : "0") + ", \"w\": " + (trimmed ? "1" : cut ? "6" : "8") + ", \"h\": " + (trimmed ? "1" : "8") +
                      "}, \"spriteSourceSize\": {\"x\": " + (trimmed ? "4" : "0") + ", \"y\": " + (trimmed ? "7" : "0") +
                      ", \"w\": " + (trimmed ? "1" : cut ? "6" : "8") + ", \"h\": " + (trimmed ? "1" : "8") +
                      "}, \"sourceSize\": {\"w\": " + (cut ? "6" : "8") + ", \"h\": 8}}";
        }
        return "{\"frames\": {" + frames + R"(}, "meta": {"image": "s.png", "slices": [{"name": "origin", "keys": [)" +
               R"({"frame": 0, "bounds": {"x": 4, "y": 8, "w": 1, "h": 1}}, {"frame": 2, "bounds": {"x": )" + (trimmed ? "4" : "2") +
               R"(, "y": 8, "w": 1, "h": 1}}, {"frame": 3, "bounds": {"x": 4, "y": 8, "w": 1, "h": 1}}]}]}})";
    };
    WriteText(root / "sheet" / "aseprite.json", asepriteFrames(false));
    WriteText(root / "sheet" / "trimmed.json", asepriteFrames(true));

    const std::string f0 = (root / "nojson" / "f0.png").string();
    const struct {
        const char* Name;
        fs::path Input;
        std::vector<std::string> Extra;
        std::string Said;  // the refusal without --cropped-frames; empty when built as it is
    } cases[] = {
        {"a frames folder whose JSON states the canvas", root / "withjson", {},
         (root / "withjson" / "f2.png").string() + " is 6 x 8 pixels, not the 8 x 8 of the canvas " +
             (root / "withjson" / "frames.json").string() + " states"},
        {"a frames folder without JSON", root / "nojson", {"--anchor", "4,8"},
         (root / "nojson" / "f2.png").string() + " is 6 x 8 pixels, not the 8 x 8 of the first frame, " + f0},
        {"Velmora's sheet", root / "sheet" / "s.json", {},
         (root / "sheet" / "s.json").string() + ": s.png, frame 2 is 6 x 8 pixels, not the 8 x 8 of the cells the JSON states"},
        {"an Aseprite sheet of two sourceSizes", root / "sheet" / "aseprite.json", {},
         (root / "sheet" / "aseprite.json").string() + ": s.png, frame \"2\" (sourceSize) is 6 x 8 pixels, not the 8 x 8 of s.png, frame \"0\""},
        {"an Aseprite sheet trimmed by Aseprite", root / "sheet" / "trimmed.json", {}, ""},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const fs::path out = root / ("out" + std::to_string(n++)) / "04.bin";
        std::vector<std::string> args = {"build", c.Input.string(), "-o", out.string()};
        args.insert(args.end(), c.Extra.begin(), c.Extra.end());
        if (!c.Said.empty()) {
            const CliRun refused = RunCli(args);
            EXPECT_EQ(refused.ExitCode, 1);
            EXPECT_NE(refused.Err.find(c.Said), std::string::npos) << refused.Err;
            EXPECT_NE(refused.Err.find("allow cropped frames (--cropped-frames)"), std::string::npos) << refused.Err;
            EXPECT_FALSE(fs::exists(out));
            args.push_back("--cropped-frames");
        }
        const CliRun built = RunCli(args);
        ASSERT_EQ(built.ExitCode, 0) << built.Err;
        const LoadedAnimation anim = LoadBuilt(out);
        ASSERT_EQ(anim.FrameCount, 5);
        for (const FrameRecord& frame : anim.DrawFrames) {
            EXPECT_EQ(frame.InitCoordsX, 0);
            EXPECT_EQ(frame.InitCoordsY, -1);
            EXPECT_EQ(frame.Width, 1);
            EXPECT_EQ(frame.Height, 1);
        }
    }
}

// Pictures flattened onto a colour have no transparent pixel and would build into solid
// boxes: refused, naming the frame and --key-color; with the key colour the ground is
// left out and only the creature is built.
TEST(CliBuild, PicturesWithoutATransparentPixelNeedTheKeyColour) {
    ScratchFolder folder;
    const fs::path frames = folder.Path() / "flat";
    fs::create_directories(frames);
    for (int f = 0; f < 5; ++f)
        WritePng(Picture(4, 4, Opaque(0x00FF00), 1, 1, 2, 2, Opaque(0xC00000)), frames / ("f" + std::to_string(f) + ".png"));
    const std::string first = (frames / "f0.png").string();
    const struct {
        const char* Name;
        std::vector<std::string> Extra;
        std::string Said;  // the refusal; empty when built
    } cases[] = {
        {"no key colour", {}, first + ": no pixel of the picture is transparent, so the frame would build into a solid 4 x 4 box. "
                                      "If the pictures were flattened onto a colour that stands for transparent, give that colour "
                                      "as the key colour (--key-color RRGGBB)."},
        {"a key colour the pictures do not hold", {"--key-color", "0000ff"},
         first + ": no pixel of the picture is transparent or of the key colour 0000FF"},
        {"the ground's colour", {"--key-color", "00fF00"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const fs::path out = folder.Path() / "out.bin";
        std::vector<std::string> args = {"build", frames.string(), "--anchor", "2,4", "-o", out.string()};
        args.insert(args.end(), c.Extra.begin(), c.Extra.end());
        const CliRun run = RunCli(args);
        if (!c.Said.empty()) {
            EXPECT_EQ(run.ExitCode, 1);
            EXPECT_NE(run.Err.find(c.Said), std::string::npos) << run.Err;
            EXPECT_FALSE(fs::exists(out));
            continue;
        }
        ASSERT_EQ(run.ExitCode, 0) << run.Err;
        EXPECT_NE(run.Out.find(": 5 frames, 1 colour, kept exactly"), std::string::npos) << run.Out;
        const LoadedAnimation anim = LoadBuilt(out);
        ASSERT_EQ(anim.BinPalette.size(), 1u);
        EXPECT_EQ(anim.BinPalette[0].Red, 0xC0);
        for (const FrameRecord& frame : anim.DrawFrames) {
            EXPECT_EQ(frame.InitCoordsX, -1);
            EXPECT_EQ(frame.InitCoordsY, -3);
            EXPECT_EQ(frame.Width, 2);
            EXPECT_EQ(frame.Height, 2);
        }
    }
}

// The refusal of a count that is not five equal directions says which direction is short
// or long and by how much: the count rounded to the nearest multiple of five sets the length.
TEST(CliBuild, ACountOfFramesNotFiveDirectionsNamesTheShortOrLongDirection) {
    ScratchFolder folder;
    const struct {
        std::size_t Frames;
        std::string Said;
    } cases[] = {
        {3, "as directions of 1 frame, directions 3 and 4 are empty"},
        {4, "as directions of 1 frame, direction 4 is empty"},
        {7, "as directions of 1 frame, direction 4 is long by 2 frames"},
        {11, "as directions of 2 frames, direction 4 is long by 1 frame"},
        {23, "as directions of 5 frames, direction 4 is short by 2 frames"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Frames);
        const fs::path frames = folder.Path() / ("n" + std::to_string(c.Frames));
        fs::create_directories(frames);
        std::string name;
        for (std::size_t f = 0; f < c.Frames; ++f) {
            name = (f < 10 ? "f0" : "f") + std::to_string(f) + ".png";
            WritePng(Picture(2, 2, 0u, 0, 0, 1, 1, Opaque(0x123456)), frames / name);
        }
        const CliRun run = RunCli({"build", frames.string(), "--anchor", "0,0", "-o", (folder.Path() / "out.bin").string()});
        EXPECT_EQ(run.ExitCode, 1);
        EXPECT_NE(run.Err.find(std::to_string(c.Frames) + " frames are not five directions of equal length (" +
                               (frames / name).string() + " is the last): " + c.Said +
                               "; allow partial directions to build them anyway."),
                  std::string::npos)
            << run.Err;
    }
}

// sheet and build make the folders of their outputs, as frames and patch do; a folder
// that would be made inside the input is refused before it is made.
TEST(CliBuild, SheetAndBuildMakeTheirMissingOutputFolders) {
    ScratchFolder folder;
    const fs::path root = folder.Path();
    const std::string bin = WriteSample(folder);
    const fs::path png = root / "new" / "sheets" / "walk.png", json = root / "other" / "walk.json";
    const CliRun sheet = RunCli({"sheet", bin, "-o", png.string(), "--json", json.string(), "--blend", "normal"});
    ASSERT_EQ(sheet.ExitCode, 0) << sheet.Err;
    EXPECT_TRUE(fs::is_regular_file(png));
    EXPECT_TRUE(fs::is_regular_file(json));

    const fs::path out = root / "library" / "000400" / "04.bin";
    const CliRun build = RunCli({"build", json.string(), "-o", out.string(), "--allow-partial-directions"});
    ASSERT_EQ(build.ExitCode, 0) << build.Err;
    EXPECT_TRUE(fs::is_regular_file(out));

    ASSERT_EQ(RunCli({"frames", bin, "-o", (root / "f").string()}).ExitCode, 0);
    const CliRun inside = RunCli({"build", (root / "f").string(), "-o", (root / "f" / "sub" / "04.bin").string(),
                                  "--allow-partial-directions"});
    EXPECT_EQ(inside.ExitCode, 1);
    EXPECT_NE(inside.Err.find("the input folder"), std::string::npos) << inside.Err;
    EXPECT_FALSE(fs::exists(root / "f" / "sub"));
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
