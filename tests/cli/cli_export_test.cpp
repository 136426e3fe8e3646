// export: the files match the core's export byte for byte, standard output is the log,
// usage mistakes write nothing, failures name the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "core/export/bodyexport.h"
#include "core/library/uoppacking.h"
#include "clifixtures.h"
#include "support/exportlibrary.h"

namespace velmora::clitest {
namespace {

namespace fs = std::filesystem;
using namespace velmora::exporttest;

// Runs the `export` command on small libraries built in a scratch folder and checks its exit code,
// both output streams and the files it leaves. One test exports the same bodies through the core's
// ExportBody and demands equal files and log, and another holds a folder library, its archive and
// `export-all` against each other. The remaining tests cover mistakes in the call, failures part
// way and a scan that stops early. Library and output lie side by side in the scratch folder,
// because an output inside the library is refused.
class CliExport : public ::testing::Test {
protected:
    fs::path Root() const { return scratch_.Path() / "library"; }
    fs::path Out() const { return scratch_.Path() / "out"; }

    // The arguments come by value so that the command name can go in front of them; callers pass
    // only the library, the body and the options.
    CliRun Run(std::vector<std::string> args) {
        args.insert(args.begin(), "export");
        return RunCli(args);
    }

    ScratchFolder scratch_;
};

// The core keeps its log as lines without line ends. The command ends each line, the last one
// included, so an empty log must give an empty output.
std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

// The name lists are compared first, so a file missing on either side fails before any bytes are
// read. The ASSERT leaves only this helper; the calling test goes on.
void ExpectSameFolders(const fs::path& a, const fs::path& b) {
    const std::vector<std::string> names = FileNames(a);
    ASSERT_EQ(names, FileNames(b));
    for (const std::string& name : names) EXPECT_EQ(ReadFileBytes(a / name), ReadFileBytes(b / name)) << name;
}

TEST_F(CliExport, WritesWhatTheCoreWritesAndPrintsItsLog) {
    // Ten frames split into five directions of two, so each action gives five slots with two
    // pictures each.
    for (std::int32_t a : {0, 3, 22, 25, 26, 60}) WriteAction(Root(), "000450", a, 10);
    FolderAnimationSource source(Root());
    AnimIndex index;
    source.Scan(index);
    struct Case {
        std::vector<std::string> Args;
        ExportKind Kind;
        AnimationType Type;
        RenderSettings Settings;
    };
    // Args and Settings must say the same thing twice: "102030" is 0xFF102030 with full alpha, and
    // "100" is the second field. The 235 stands there only because the third field cannot be given
    // without it. The first case gives no options, so it holds the command's defaults against
    // those of RenderSettings and the type Monster.
    const Case cases[] = {
        {{"--mulpatcher"}, ExportKind::MulPatcher, AnimationType::Monster, {}},
        {{"--mulpatcher", "--type", "sea", "--blend", "combine", "--scrollbar-color", "102030"},
         ExportKind::MulPatcher, AnimationType::Sea, {BlendMode::Combine, 235, 0xFF102030u}},
        {{"--bmp", "--blend", "normal-black", "--normal-color", "100"}, ExportKind::PlainBmp,
         AnimationType::Monster, {BlendMode::NormalBlack, 100}},
    };
    int n = 0;
    for (const Case& c : cases) {
        const fs::path cliOut = Out() / ("cli" + std::to_string(n));
        // The number goes up only here, after cliOut has used it, so both folders of a case share
        // it: cli0 with core0, cli1 with core1.
        const fs::path coreOut = Out() / ("core" + std::to_string(n++));
        std::vector<std::string> args = {Root().string(), "000450", "-o", cliOut.string()};
        args.insert(args.end(), c.Args.begin(), c.Args.end());
        const CliRun run = Run(args);

        BodyExportRequest request;
        request.Source = &source;
        request.Index = &index;
        request.BodyName = "000450";
        request.Kind = c.Kind;
        request.Type = c.Type;
        request.Settings = c.Settings;
        request.OutputRoot = coreOut;
        const BodyExportResult core = ExportBody(request);
        ASSERT_EQ(core.Outcome, ExportOutcome::Done);

        EXPECT_EQ(run.ExitCode, 0) << run.Err;
        EXPECT_EQ(run.Err, "") << "not a terminal: no progress bar";
        EXPECT_EQ(run.Out, Joined(core.Log));
        ExpectSameFolders(cliOut / "000450", coreOut / "000450");
    }
}

// Bodies past 1999 (the archives name bodies up to 4095) export by the files their
// library holds, as any other body: from a folder library and from archives alike, by
// `export` and `export-all`.
TEST_F(CliExport, BodiesPastTheTableExportWhatTheirLibraryHolds) {
    for (std::int32_t a : {0, 4, 22, 60}) WriteAction(Root(), "002500", a, 10);
    WriteAction(Root(), "000100", 1, 5);
    const fs::path game = scratch_.Path() / "game";
    fs::create_directories(game);
    // The archive is packed from the very files of the folder library, so any difference between
    // the two exports comes from the way they are read.
    PackLibrary(Root(), game / "AnimationFrame1.uop", UopCompression::Zlib);
    struct Case {
        const char* Kind;
        std::vector<std::string> Pictures;  // the slots' first pictures expected
        std::size_t Files;
    };
    // A picture is named by slot and frame, the slot being action * 5 + direction: action 22
    // starts at 110, and action 60 in direction 4 is 304. Plain pictures are 4 actions of 10
    // frames, so 40 files. For the patcher 175 slots are 35 actions, which drops action 60 and
    // leaves 30 pictures, 15 palettes and liste.txt, so 46.
    const Case cases[] = {
        {"--bmp", {"0_0.bmp", "4_1.bmp", "20_0.bmp", "110_1.bmp", "300_0.bmp", "304_1.bmp"}, 4u * 10},
        // Action 60 lies past the 175 classic slots of a body above 399.
        {"--mulpatcher", {"0_0.bmp", "4_1.bmp", "20_0.bmp", "24_1.bmp", "110_0.bmp", "palette_24.txt", "liste.txt"},
         3u * 10 + 3u * 5 + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Kind);
        const fs::path fromFolder = Out() / c.Kind / "folder", fromArchive = Out() / c.Kind / "archive";
        // The body is given as 2500, yet its output folder carries the six-digit name 002500.
        const CliRun folder = Run({Root().string(), "2500", c.Kind, "-o", fromFolder.string()});
        ASSERT_EQ(folder.ExitCode, 0) << folder.Err;
        const CliRun archive = Run({game.string(), "2500", c.Kind, "-o", fromArchive.string()});
        ASSERT_EQ(archive.ExitCode, 0) << archive.Err;
        const std::vector<std::string> names = FileNames(fromFolder / "002500");
        // The exact count catches surplus files, which the search for expected names below would
        // let pass.
        EXPECT_EQ(names.size(), c.Files);
        for (const std::string& name : c.Pictures)
            EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
        EXPECT_EQ(folder.Out, archive.Out);
        ExpectSameFolders(fromFolder / "002500", fromArchive / "002500");
        // export-all writes the body as export does.
        const fs::path all = Out() / c.Kind / "all";
        // This run reads the archive but is compared with the export from the folder, which ties
        // all three outputs together.
        const CliRun everything = RunCli({"export-all", game.string(), c.Kind, "-o", all.string()});
        ASSERT_EQ(everything.ExitCode, 0) << everything.Err;
        ExpectSameFolders(all / "002500", fromFolder / "002500");
        EXPECT_FALSE(FileNames(all / "000100").empty());
    }
}

TEST_F(CliExport, UsageMistakesWriteNothing) {
    WriteAction(Root(), "000100", 0, 5);
    const std::string root = Root().string();
    const std::string out = Out().string();
    // Each call has one mistake: no kind, two kinds, a type without --mulpatcher, a type in the
    // wrong case, no output, an unknown blend, a colour that is no number, no body, and an option
    // that `export` does not take.
    const std::vector<std::vector<std::string>> calls = {
        {root, "000100", "-o", out},
        {root, "000100", "--mulpatcher", "--bmp", "-o", out},
        {root, "000100", "--bmp", "--type", "sea", "-o", out},
        {root, "000100", "--mulpatcher", "--type", "Monster", "-o", out},
        {root, "000100", "--mulpatcher"},
        {root, "000100", "--mulpatcher", "--blend", "soft", "-o", out},
        {root, "000100", "--mulpatcher", "--normal-color", "12a", "-o", out},
        {root, "--mulpatcher", "-o", out},
        {root, "000100", "--mulpatcher", "-o", out, "--frame", "1"},
    };
    for (const auto& call : calls) {
        const CliRun run = Run(call);
        EXPECT_EQ(run.ExitCode, 2) << run.Err;
        EXPECT_NE(run.Err.find("export --help"), std::string::npos) << run.Err;
        EXPECT_EQ(run.Out, "");
    }
    // The calls share one output path, so a folder made by any of them shows here.
    EXPECT_FALSE(fs::exists(Out()));
}

TEST_F(CliExport, FailuresNameTheCauseAndExitOne) {
    WriteAction(Root(), "000100", 0, 10);
    fs::create_directories(Out() / "000100" / "3_1.bmp");  // where a picture must go
    struct Case {
        std::vector<std::string> Args;
        std::string Err;
        std::string Out;
    };
    // The first three cases fail before anything is logged. The last one fails at slot 3, frame 1,
    // when the line for action 0 is already printed, so that line must stay on standard output.
    const Case cases[] = {
        {{Root().string(), "x100", "--bmp", "-o", Out().string()}, "'x100' is not a valid integer value", ""},
        {{Root().string(), "000100", "--bmp", "-o", Root().string()}, "lies inside the library", ""},
        {{(scratch_.Path() / "none").string(), "000100", "--bmp", "-o", Out().string()}, "none: no such folder", ""},
        {{Root().string(), "000100", "--mulpatcher", "-o", Out().string()}, "3_1.bmp", "[0] -> 0 (Walk)\n"},
    };
    for (const Case& c : cases) {
        const CliRun run = Run(c.Args);
        EXPECT_EQ(run.ExitCode, 1) << run.Err;
        EXPECT_NE(run.Err.find(c.Err), std::string::npos) << run.Err;
        EXPECT_EQ(run.Out, c.Out);
    }
    EXPECT_FALSE(fs::exists(Out() / "000100" / "liste.txt"));
    // The second case aimed its output at the library, which must still hold only its own file.
    EXPECT_EQ(FileNames(Root() / "000100"), std::vector<std::string>{"00.bin"});
}

TEST_F(CliExport, StoppedScanKeepsItsCellsAndLeftoverFramesAreNoted) {
    // 12 / 5 gives two frames per direction, so frames 0 to 9 are used and 10 and 11 are left
    // over.
    WriteAction(Root(), "000100", 0, 12);
    WriteAction(Root(), "000100", 1, 5);
    WriteFileBytes(Root() / "000100" / "zz.txt", {});  // stops the scan after 00.bin and 01.bin
    WriteAction(Root(), "000101", 0, 5);         // never reached by the scan
    const CliRun run = Run({Root().string(), "000100", "--mulpatcher", "-o", Out().string()});
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(run.Out, "[0] -> 0 (Walk)\n[1] -> 1 (Idle)\n---------------------------------\nDone.\n"
                       "---------------------------------\n");
    EXPECT_NE(run.Err.find("00.bin: 12 frames do not split into five directions; frames 10 to 11 are left out"),
              std::string::npos)
        << run.Err;
    EXPECT_TRUE(fs::exists(Out() / "000100" / "4_1.bmp"));
    // A leftover frame added to the last direction would show up as the third picture of slot 4.
    EXPECT_FALSE(fs::exists(Out() / "000100" / "4_2.bmp"));
    EXPECT_TRUE(fs::exists(Out() / "000100" / "9_0.bmp"));

    // A body the stopped scan never reached is not exported as an empty one.
    const CliRun unscanned = Run({Root().string(), "000101", "--mulpatcher", "-o", Out().string()});
    EXPECT_EQ(unscanned.ExitCode, 1);
    EXPECT_NE(unscanned.Err.find(": the scan stopped before body 101 ('zz' is not a valid integer value)"),
              std::string::npos)
        << unscanned.Err;
    EXPECT_EQ(unscanned.Out, "");
    EXPECT_FALSE(fs::exists(Out() / "000101"));
}

}  // namespace
}  // namespace velmora::clitest
