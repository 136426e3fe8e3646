// The archive form of a library: demo --uop, pack and unpack, and every reading command
// giving the same output for a library of archives as for its extracted twin.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "clifixtures.h"
#include "support/cliprocess.h"
#include "demotwins.h"

namespace velmora::clitest {
namespace {

namespace fs = std::filesystem;

using CliUop = DemoTwins;

// Runs each reading command against the same library in three forms: the extracted folder, the
// folder of archives, and the archive file itself. Run 0, on the extracted files, is the
// reference; the other two must match it in stdout and in the bytes of any file they write.
TEST_F(CliUop, ArchivesAndTheirExtractedTwinGiveTheSameOutput) {
    EXPECT_EQ(ArchiveDemoOutput(), "Wrote the demo library (36 entries) as " + Archives() + "/AnimationFrame1.uop\n");
    ScratchFolder out;
    struct Case {
        std::vector<std::string> Args;  // "@" stands for the library, "%" for a file to write
    };
    const std::vector<Case> cases = {
        {{"scan", "@"}},
        {{"info", "@", "--body", "100", "--action", "4"}},
        {{"info", "@", "--body", "250", "--action", "5", "--frame", "2"}},
        {{"render", "@", "3", "--body", "420", "--action", "2", "-o", "%.bmp"}},
        {{"render", "@", "0", "--body", "100", "--action", "12", "--canvas", "--blend", "alpha", "-o", "%.png"}},
        {{"palette", "@", "--body", "250", "--action", "22", "--format", "mulpatcher", "-o", "%.txt"}},
    };
    // Counts on across all cases, so no run writes over another's file: the first render makes
    // out0.bmp, out1.bmp and out2.bmp. As these names differ within a case, equal stdout also
    // means that the output path is not printed.
    int n = 0;
    for (const Case& c : cases) {
        std::vector<CliRun> runs;
        std::vector<std::vector<std::uint8_t>> written;
        for (const std::string& library : {Extracted(), Archives(), Archive()}) {
            std::vector<std::string> args;
            std::string file;
            for (const std::string& arg : c.Args) {
                if (arg == "@")
                    args.push_back(library);
                else if (arg.front() == '%')
                    args.push_back(file = out / ("out" + std::to_string(n++) + arg.substr(1)));
                else
                    args.push_back(arg);
            }
            runs.push_back(RunCli(args));
            // A failed run ends the test here, before its output file is read. It also keeps the
            // two lists in step: `written` is either empty or has one entry for each run, so one
            // index serves both below.
            ASSERT_EQ(runs.back().ExitCode, 0) << args[0] << " " << library << ": " << runs.back().Err;
            if (!file.empty()) written.push_back(ReadFileBytes(file));
        }
        for (std::size_t i = 1; i < runs.size(); ++i) {
            EXPECT_EQ(runs[i].Out, runs[0].Out) << c.Args[0] << " " << i;
            if (!written.empty()) {
                EXPECT_EQ(written[i], written[0]) << c.Args[0] << " " << i;
            }
        }
        // Three silent runs would compare equal and prove nothing, so a case must have printed
        // something or written a file.
        EXPECT_FALSE(runs[0].Out.empty() && written.empty()) << c.Args[0];
    }
}

// A round trip through one archive, with and without --zlib: extracted files are packed, unpacked
// elsewhere and compared with the source.
TEST_F(CliUop, UnpackOfPackGivesTheFilesBack) {
    for (const std::string compression : {"", "--zlib"}) {
        ScratchFolder work;
        std::vector<std::string> pack = {"pack", Extracted(), "-o", work / "packed.uop"};
        if (!compression.empty()) pack.push_back(compression);
        const CliRun packed = RunCli(pack);
        ASSERT_EQ(packed.ExitCode, 0) << packed.Err;
        EXPECT_EQ(packed.Out, "Packed 36 files into " + (work / "packed.uop") + "\n");
        const CliRun unpacked = RunCli({"unpack", work / "packed.uop", "-o", work / "out"});
        ASSERT_EQ(unpacked.ExitCode, 0) << unpacked.Err;
        EXPECT_EQ(unpacked.Out, "Unpacked 36 files into " + (work / "out") + "\n");
        // Both lists hold relative paths with their bytes, sorted, so a missing, extra, renamed or
        // altered file makes them differ.
        EXPECT_EQ(TreeFiles(work.Path() / "out"), TreeFiles(Extracted())) << compression;
    }
    // The demo's own archive unpacks to the demo's folder as well.
    ScratchFolder work;
    // Here unpack is given the folder of archives, where the loop above named an archive file.
    ASSERT_EQ(RunCli({"unpack", Archives(), "-o", work / "out"}).ExitCode, 0);
    EXPECT_EQ(TreeFiles(work.Path() / "out"), TreeFiles(Extracted()));

    // Never into the archives' own folder, however it is spelt: body folders there would
    // make it a library of extracted files.
    const auto before = TreeFiles(Archives());
    // The same folder as it is, with a trailing slash, and by way of its parent: uop/../uop leads
    // back to uop.
    for (const std::string& out : {Archives(), Archives() + "/", Archives() + "/../uop"}) {
        SCOPED_TRACE(out);
        const CliRun inside = RunCli({"unpack", Archives(), "-o", out});
        EXPECT_EQ(inside.ExitCode, 1);
        EXPECT_NE(inside.Err.find("it is the folder of the archive"), std::string::npos) << inside.Err;
        // Checked after each spelling, so a stray file is traced to the call that made it. Other
        // tests of the suite read this folder too, and must find it unchanged.
        EXPECT_EQ(TreeFiles(Archives()), before);
    }
}

// Six files cover the naming rules: 04.bin and 05.BIN of 000400 are packed, and the other four are
// reported and left out. Leaving files out is no failure, so the exit code stays 0.
TEST(CliPack, LeavesOutWhatTheArchivesCannotNameAndNeverWritesIntoTheLibrary) {
    ScratchFolder root;
    const std::vector<std::uint8_t> bytes = {1, 2, 3};
    for (const char* name : {"000400/04.bin", "000400/05.BIN", "000400/04_old.bin", "400/04.bin", "005000/00.bin", "anims/00.bin"}) {
        fs::create_directories((root.Path() / name).parent_path());
        WriteFileBytes(root.Path() / name, bytes);
    }
    ScratchFolder work;
    const CliRun run = RunCli({"pack", root.Path().string(), "-o", work / "a.uop"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    const std::string r = root.Path().string();
    // The whole text is compared, so the order counts as well: the refused folder first, then the
    // files by path. 000400 comes before 400, which is why the file in 400 is the duplicate of
    // body 400, action 4.
    EXPECT_EQ(run.Out, "Left out folder \"" + r + "/anims\": its name is not a body id\n"
                       "Left out \"" + r + "/000400/04_old.bin\": the archives hold only <body 0 to 4095>/<two-digit action>.bin\n"
                       "Left out \"" + r + "/005000/00.bin\": the archives hold only <body 0 to 4095>/<two-digit action>.bin\n"
                       "Left out \"" + r + "/400/04.bin\": body 400, action 4 is packed already\n"
                       "Packed 2 files into " + (work / "a.uop") + "\n");
    // 05.BIN went in with an upper-case extension and is listed as 05.bin.
    const CliRun scan = RunCli({"scan", work / "a.uop"});
    EXPECT_NE(scan.Out.find("000400\n  04.bin\n  05.bin\n"), std::string::npos) << scan.Out;

    // The target lies in a body folder of the library being packed; the call has to fail and leave
    // no file there.
    const CliRun inside = RunCli({"pack", r, "-o", r + "/000400/x.uop"});
    EXPECT_EQ(inside.ExitCode, 1);
    EXPECT_NE(inside.Err.find("lies inside the library"), std::string::npos) << inside.Err;
    EXPECT_FALSE(fs::exists(root.Path() / "000400/x.uop"));
}

TEST_F(CliUop, MistakesAndDamageAreReportedWithTheirCause) {
    ScratchFolder work;
    // Six bytes, too few for a whole header. The name is one that a scan of the folder picks up,
    // so the same damage is met through the folder and through the file.
    const std::vector<std::uint8_t> truncated = {'M', 'Y', 'P', 0, 5, 0};
    WriteFileBytes(work.Path() / "AnimationFrame1.uop", truncated);
    struct Case {
        std::vector<std::string> Args;
        int Exit;
        std::string Err;
    };
    // Exit 2 stands for a mistake in the call itself, such as --body without --action; exit 1 for
    // a well-formed call whose library, archive or folder is missing, damaged or lacks the action.
    const std::vector<Case> cases = {
        {{"info", Archives(), "--body", "100"}, 2, "--action is missing"},
        {{"info", Archives(), "--body", "100", "--action", "77"}, 1,
         Archives() + ": the library holds no action 77 of body 100"},
        {{"info", work / "nothing", "--body", "1", "--action", "1"}, 1, "no such library"},
        {{"scan", work.Path().string()}, 1, "UOP archive \"" + (work / "AnimationFrame1.uop") + "\": the header is truncated"},
        {{"info", work / "AnimationFrame1.uop", "--body", "1", "--action", "1"}, 1, "the header is truncated"},
        {{"unpack", work / "AnimationFrame1.uop", "-o", work / "out"}, 1, "the header is truncated"},
        {{"unpack", work / "missing.uop", "-o", work / "out"}, 1, "no such file"},
        {{"unpack", "-o", work / "out"}, 2, "missing argument ARCHIVE"},
        {{"pack", work / "missing", "-o", work / "a.uop"}, 1, "no such folder"},
    };
    for (const Case& c : cases) {
        const CliRun run = RunCli(c.Args);
        EXPECT_EQ(run.ExitCode, c.Exit) << c.Args[0] << ": " << run.Err;
        EXPECT_NE(run.Err.find(c.Err), std::string::npos) << c.Args[0] << ": " << run.Err;
    }
    // Three of the calls name this folder for unpack; none may create it before failing.
    EXPECT_FALSE(fs::exists(work.Path() / "out"));
}

}  // namespace
}  // namespace velmora::clitest
