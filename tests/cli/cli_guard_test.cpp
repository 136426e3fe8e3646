// Nothing a command reads is ever written: every writing command, pointed at what it
// reads by each way there is, exits 1 with a message saying why and writes nothing.
// And no command reports a success it did not have.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/format/binwriter.h"
#include "core/format/uophash.h"
#include "core/format/uopwriter.h"
#include "clifixtures.h"
#include "support/cliprocess.h"

namespace velmora::clitest {
namespace {

namespace fs = std::filesystem;

// Every file and folder below `root` with its size: what a refused command must leave.
std::map<std::string, std::uintmax_t> Tree(const fs::path& root) {
    // Keys are relative paths in a sorted map, so two snapshots compare with ==. The iterator does
    // not follow links to folders, so such a link is one entry and what it points to is not walked
    // a second time.
    std::map<std::string, std::uintmax_t> tree;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        std::error_code ec;
        // For a link to a file this is the size of its target. Folders, FIFOs and links to folders
        // count as 0, and the error code keeps a dangling link from throwing.
        const std::uintmax_t size = entry.is_regular_file(ec) ? entry.file_size(ec) : 0;
        tree[fs::relative(entry.path(), root).string()] = size;
    }
    return tree;
}

// A library L (bodies 100 and 200), the archives' folder U holding body 100, links
// into L from an outside folder E, and an output folder O.
class CliGuard : public testing::Test {
protected:
    void SetUp() override {
        // The same bytes serve both bodies and the archive, so a command reads the same animation
        // whichever way it is pointed at it.
        const std::vector<std::uint8_t> bin = SampleLayout().Bytes();
        for (const char* file : {"L/000100/04.bin", "L/000200/00.bin"}) {
            fs::create_directories((work_.Path() / file).parent_path());
            WriteFileBytes(work_.Path() / file, bin);
        }
        fs::create_directories(work_.Path() / "U");
        // The entry is found by the hash of its name, so it must be built from the same body 100
        // and action 4 that the tests ask for. Body 200 exists only in L.
        WriteUopArchive(work_.Path() / "U/AnimationFrame1.uop", {{UopNameHash(UopAnimationName(100, 4)), bin}});
        fs::create_directories(work_.Path() / "E");
        fs::create_directories(work_.Path() / "O");
        // One link leads to the whole library and one to a single body folder, so a refusal has to
        // work at both depths.
        fs::create_directory_symlink(work_.Path() / "L", work_.Path() / "E/tolib");
        fs::create_directory_symlink(work_.Path() / "L/000100", work_.Path() / "E/tobody");
    }
    std::string P(const std::string& relative) const { return work_ / relative; }

    ScratchFolder work_;
};

TEST_F(CliGuard, EveryWritingCommandRefusesEveryWayIntoWhatItReads) {
    // What build reads, made by the commands that write it: a sheet and a folder of frames.
    fs::create_directories(work_.Path() / "S");
    // These runs make the inputs of the build cases below, so the test stops here if one fails.
    // The sheet command puts s.json beside s.png, and build later reads that JSON.
    ASSERT_EQ(RunCli({"sheet", P("L/000100/04.bin"), "-o", P("S/s.png")}).ExitCode, 0);
    ASSERT_EQ(RunCli({"frames", P("L/000100/04.bin"), "-o", P("F")}).ExitCode, 0);
    fs::create_directory_symlink(work_.Path() / "F", work_.Path() / "E/toframes");
    fs::create_directories(work_.Path() / "X");
    // This copy lies in no body folder and so belongs to no library. That is why its case expects
    // the folder of the input file as the reason.
    fs::copy_file(work_.Path() / "L/000100/04.bin", work_.Path() / "X/walk.bin");
    struct Case {
        const char* Attack;
        std::vector<std::string> Args;
        const char* Why;
    };
    // Why is the part of the message that names the reason, and it depends on what the command
    // reads as well as on the path. L/s.png is outside the body folder of its input, yet it is
    // refused because the folder above a body folder counts as the library. The trailing slash in
    // "U/" must not hide that it is the same folder.
    const Case cases[] = {
        {"input itself", {"palette", P("L/000100/04.bin"), "--format", "uofiddler", "-o", P("L/000100/04.bin")},
         "it is the input file"},
        {"archive file",
         {"palette", P("U"), "--body", "100", "--action", "4", "--format", "mulpatcher", "-o", P("U/AnimationFrame1.uop")},
         "it is the archive"},
        {"inside library", {"render", P("L"), "--body", "100", "--action", "4", "0", "-o", P("L/000100/x.png")},
         "it lies inside the library"},
        {"the library above a file's body folder", {"sheet", P("L/000100/04.bin"), "-o", P("L/s.png")},
         "it lies inside the library"},
        {"link into it", {"animate", P("L/000100/04.bin"), "-o", P("E/tobody/a.gif")}, "a link leads it into the library"},
        {"archive folder", {"frames", P("U"), "--body", "100", "--action", "4", "-o", P("U/frames")},
         "it lies inside the folder of the archive"},
        {"link into it", {"export", P("L"), "100", "--bmp", "-o", P("E/tolib")}, "a link leads it into the library"},
        {"archive folder", {"export-all", P("U"), "--bmp", "-o", P("U")}, "it is the folder of the archive"},
        {"archive folder", {"unpack", P("U"), "-o", P("U/")}, "it is the folder of the archive"},
        {"inside library", {"pack", P("L"), "-o", P("L/000100/x.uop")}, "it lies inside the library"},
        {"archive folder", {"patch", P("U"), "--with", P("L"), "-o", P("U/patched")},
         "it lies inside the folder of the archive"},
        // The demo reads nothing, so whatever a library or the archives hold is theirs.
        {"the library itself", {"demo", P("L")}, "it is the library"},
        {"inside library", {"demo", P("L/000100/demo")}, "it lies inside the library"},
        {"link into it", {"demo", P("E/tolib/demo"), "--uop"}, "a link leads it into the library"},
        {"archive folder", {"demo", P("U"), "--uop"}, "it is the folder of the archive"},
        {"archive folder", {"demo", P("U")}, "it is the folder of the archive"},
        {"input itself (the sheet's picture)", {"build", P("S/s.json"), "-o", P("S/s.png")}, "it is the input file"},
        {"input itself (the sheet's JSON)", {"build", P("S/s.json"), "-o", P("S/s.json")}, "it is the input file"},
        {"inside the frames read", {"build", P("F"), "-o", P("F/b.bin")}, "it lies inside the input folder"},
        {"link into it", {"build", P("F/000100_04.json"), "-o", P("E/toframes/b.bin")},
         "a link leads it into the input folder"},
        {"the folder holding the input", {"frames", P("X/walk.bin"), "-o", P("X")}, "it is the folder of the input file"},
        {"inside library", {"frames", P("L/000100/04.bin"), "-o", P("L/frames")}, "it lies inside the library"},
    };
    // Taken after all inputs and links are made. Every case is compared with this one snapshot, so
    // anything a command leaves behind fails its own case and the later ones too.
    const auto everything = Tree(work_.Path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Args[0] + std::string(": ") + c.Attack);
        const CliRun run = RunCli(c.Args);
        EXPECT_EQ(run.ExitCode, 1);
        EXPECT_NE(run.Err.find(c.Why), std::string::npos) << run.Err;
        EXPECT_EQ(Tree(work_.Path()), everything);
    }
}

// Links planted where commands write names of their own, a body folder that is a link,
// a lone archive, FIFOs named like outputs: each is refused naming the file, and nothing
// read changes.
TEST_F(CliGuard, PlantedLinksLinkedBodiesLoneArchivesAndFifosLeadNoWriteIntoWhatIsRead) {
    fs::create_directories(work_.Path() / "FR");
    // The link has the name of a frame that the frames command writes, so writing through it would
    // overwrite the very file being read.
    fs::create_symlink(work_.Path() / "L/000100/04.bin", work_.Path() / "FR/000100_04_dx_00.png");
    fs::create_directories(work_.Path() / "POUT");
    fs::create_symlink(work_.Path() / "U/AnimationFrame1.uop", work_.Path() / "POUT/AnimationFrame1.uop");
    fs::create_directories(work_.Path() / "EA");
    // Body 200 would go through this link into the folder of body 100. Body 100 itself has a free
    // path, but the tree must stay unchanged, so nothing of it may be left either.
    fs::create_directory_symlink(work_.Path() / "L/000100", work_.Path() / "EA/000200");
    fs::create_directories(work_.Path() / "RB");
    fs::copy_file(work_.Path() / "L/000100/04.bin", work_.Path() / "RB/04.bin");
    fs::create_directories(work_.Path() / "L2");
    // The body folder of L2 is a link to RB, so the files in RB belong to the library although RB
    // lies outside L2.
    fs::create_directory_symlink(work_.Path() / "RB", work_.Path() / "L2/000100");
    fs::create_directories(work_.Path() / "G");
    // A copy of the archive alone in a folder, so that the commands can be given the file itself
    // instead of its folder.
    fs::copy_file(work_.Path() / "U/AnimationFrame1.uop", work_.Path() / "G/AnimationFrame1.uop");
    fs::create_directories(work_.Path() / "FF");
    // Opening a FIFO for writing normally waits until something reads it, so a command that just
    // opened its output would hang here instead of failing.
    ASSERT_EQ(::mkfifo(P("FF/000100_04_dx_00.png").c_str(), 0600), 0);
    fs::create_directories(work_.Path() / "SJ");
    ASSERT_EQ(::mkfifo(P("SJ/s.json").c_str(), 0600), 0);
    struct Case {
        const char* Attack;
        std::vector<std::string> Args;
        const char* Why;
    };
    // The two rows with a linked body folder ask only that the message names the library. In the
    // last archive row the output would be a six-digit folder beside the archive, which would then
    // be taken for a library's body folder.
    const Case cases[] = {
        {"a link at a frame's name", {"frames", P("L/000100/04.bin"), "-o", P("FR")}, "a link leads it to the input file"},
        {"a link at a frame's name, into the library",
         {"frames", P("L"), "--body", "100", "--action", "4", "-o", P("FR")}, "a link leads it into the library"},
        {"a link at an archive's name", {"patch", P("U"), "--with", P("L"), "-o", P("POUT")},
         "a link leads it to the archive"},
        {"a link at a body's folder", {"export-all", P("L"), "--bmp", "-j", "1", "-o", P("EA")},
         "a link leads it into the library"},
        {"a body folder that is a link (render)",
         {"render", P("L2"), "--body", "100", "--action", "4", "0", "-o", P("RB/x.png")}, "the library"},
        {"a body folder that is a link (export)", {"export", P("L2"), "100", "--bmp", "-o", P("RB")}, "the library"},
        {"a body folder beside a lone archive", {"export", P("G/AnimationFrame1.uop"), "100", "--bmp", "-o", P("G")},
         "it lies inside the folder of the archive"},
        {"a body folder beside a lone archive",
         {"frames", P("G/AnimationFrame1.uop"), "--body", "100", "--action", "4", "-o", P("G/000300")},
         "would turn it into a library that hides the archive"},
        {"a FIFO at a frame's name", {"frames", P("L/000100/04.bin"), "-o", P("FF")}, "It is not a regular file"},
        {"a FIFO at the sheet's JSON", {"sheet", P("L/000100/04.bin"), "-o", P("SJ/s.png")}, "It is not a regular file"},
    };
    const auto everything = Tree(work_.Path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Args[0] + std::string(": ") + c.Attack);
        const CliRun run = RunCli(c.Args);
        EXPECT_EQ(run.ExitCode, 1);
        EXPECT_NE(run.Err.find(c.Why), std::string::npos) << run.Err;
        EXPECT_EQ(Tree(work_.Path()), everything);
    }
    // The snapshot sees only the size behind a link, so the link itself is looked at here without
    // following it.
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(work_.Path() / "FR/000100_04_dx_00.png")));

    // "X/.." is the folder above X, which is not read: no false refusal.
    fs::create_directories(work_.Path() / "O/sub");
    // The path has to be resolved before it is judged: O/sub/.. is O, and the body folder appears
    // directly below it.
    const CliRun up = RunCli({"export", P("L"), "100", "--bmp", "-o", P("O/sub/..")});
    EXPECT_EQ(up.ExitCode, 0) << up.Err;
    EXPECT_TRUE(fs::exists(work_.Path() / "O/000100"));
    // The same spelling from the other side: L/000100/.. is L itself, so the reason is that it is
    // the library, not that it lies inside.
    const CliRun library = RunCli({"frames", P("L/000100/04.bin"), "-o", P("L/000100/..")});
    EXPECT_EQ(library.ExitCode, 1);
    EXPECT_NE(library.Err.find("it is the library"), std::string::npos) << library.Err;
}

// A bind mount of a body folder: ".." of the mount leads to the mount point's parent,
// never into the library, so only the body folder's own identity refuses it.
TEST_F(CliGuard, ASecondMountOfABodyFolderIsRefused) {
    fs::create_directories(work_.Path() / "B");
    const std::string log = P("bind.log");
    // Only L is recorded here, because the log file changes the work folder on each run.
    const auto library = Tree(work_.Path() / "L");
    // The mount shows the folder of body 200 while the reading commands name body 100, so
    // comparing the output with the body being read would not be enough.
    for (const std::string& command : {"export \"" + P("L") + "\" 100 --bmp -o \"" + P("B") + "\"",
                                       "export-all \"" + P("L") + "\" --bmp -o \"" + P("B") + "\"",
                                       "frames \"" + P("L/000100/04.bin") + "\" -o \"" + P("B/f") + "\"",
                                       "render \"" + P("L") + "\" --body 100 --action 4 0 -o \"" + P("B/x.png") + "\""}) {
        SCOPED_TRACE(command);
        // Private propagation keeps the mount from reaching the system outside. Exit code 77 marks
        // a mount that failed, and exec puts the command in the shell's place so that its exit
        // code comes through. The redirection stands outside the single quotes, so messages from
        // unshare land in the log as well.
        const std::string script = "unshare -m sh -c 'mount --make-rprivate / && mount --bind \"" + P("L/000200") +
                                   "\" \"" + P("B") + "\" || exit 77; exec \"" + CliPath() + "\" " + command + "' > \"" +
                                   log + "\" 2>&1";
        const int status = std::system(script.c_str());
        // std::system returns a wait status, not an exit code; a run ended by a signal becomes -1
        // and fails the check below.
        const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        // 77 is a failed mount and 127 a missing program. Code 1 is also what a correct refusal
        // returns, so it counts as a failure of unshare only if the log names unshare.
        if (code == 77 || code == 127 || (code == 1 && ReadFileText(log).find("unshare") != std::string::npos))
            GTEST_SKIP() << "no bind mount can be made here: " << ReadFileText(log);
        EXPECT_EQ(code, 1) << ReadFileText(log);
        EXPECT_NE(ReadFileText(log).find("another mount of the same folder leads it into the library"), std::string::npos)
            << ReadFileText(log);
        EXPECT_EQ(Tree(work_.Path() / "L"), library);
    }
}

// mount --bind L M makes M a second spelling of L with no link on the way. Run in a
// mount namespace of its own (unshare -m), so the mount goes with the shell.
TEST_F(CliGuard, ASecondMountOfTheLibraryIsRefused) {
    fs::create_directories(work_.Path() / "M");
    const std::string log = P("bind.log");
    // M/000100 would be L/000100 here, so the export would write its pictures into the folder it
    // reads.
    const std::string script = "unshare -m sh -c 'mount --make-rprivate / && mount --bind \"" + P("L") + "\" \"" +
                               P("M") + "\" || exit 77; exec \"" + CliPath() + "\" export \"" + P("L") +
                               "\" 100 --bmp -o \"" + P("M") + "\"' > \"" + log + "\" 2>&1";
    // Recorded before the run and, as above, without the log beside it.
    const auto library = Tree(work_.Path() / "L");
    const int status = std::system(script.c_str());
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (code == 77 || code == 127 || (code == 1 && ReadFileText(log).find("unshare") != std::string::npos))
        GTEST_SKIP() << "no bind mount can be made here: " << ReadFileText(log);
    EXPECT_EQ(code, 1) << ReadFileText(log);
    EXPECT_NE(ReadFileText(log).find("another mount of the same folder leads it into the library"), std::string::npos)
        << ReadFileText(log);
    EXPECT_EQ(Tree(work_.Path() / "L"), library);
}

TEST_F(CliGuard, BodiesAreTheLibrarysOwnAndAMissingOneIsAnError) {
    // 999 is a valid number that L has no folder for. The message shows the number without leading
    // zeros, and standard output stays empty because no action was exported.
    const CliRun missing = RunCli({"export", P("L"), "999", "--bmp", "-o", P("O")});
    EXPECT_EQ(missing.ExitCode, 1);
    EXPECT_NE(missing.Err.find(P("L") + ": the library holds no body 999"), std::string::npos) << missing.Err;
    EXPECT_EQ(missing.Out, "");

    // 100, 0100 and 000100 are one body, exported into the folder the tree names.
    for (const char* body : {"100", "0100", "000100"}) {
        // All three spellings write into the same O, so the second and third runs also show that
        // an earlier export there is no obstacle.
        const CliRun run = RunCli({"export", P("L"), body, "--bmp", "-o", P("O")});
        EXPECT_EQ(run.ExitCode, 0) << run.Err;
    }
    const CliRun all = RunCli({"export-all", P("L"), "--bmp", "--body", "200", "-o", P("O"), "-j", "1"});
    EXPECT_EQ(all.ExitCode, 0) << all.Err;
    // U holds only body 100, so asking for body 7 must fail instead of ending as a success with
    // nothing exported.
    const CliRun allMissing = RunCli({"export-all", P("U"), "--bmp", "--body", "7", "-o", P("O")});
    EXPECT_EQ(allMissing.ExitCode, 1);
    EXPECT_NE(allMissing.Err.find(P("U") + ": the library holds no body 7"), std::string::npos) << allMissing.Err;
    std::vector<std::string> folders;
    for (const auto& entry : fs::directory_iterator(work_.Path() / "O")) folders.push_back(entry.path().filename());
    // A directory lists its entries in no fixed order. The exact list shows that no folder was
    // named after a short spelling and that the missing bodies 999 and 7 left none.
    std::sort(folders.begin(), folders.end());
    EXPECT_EQ(folders, (std::vector<std::string>{"000100", "000200"}));
}

TEST_F(CliGuard, MessagesNameTheFileAndShowNamesEscaped) {
    // A frame over the picture limits, in a folder whose name holds a line end.
    auto huge = SampleLayout();
    // One frame is enough, and it is then the frame 0 that the message has to name.
    huge.Frames.resize(1);
    // The box runs from the lowest to the highest signed 16-bit value: 32767 - (-32768) is 65535
    // on each side, more than four billion pixels.
    huge.Frames[0].InitX = -32768;
    huge.Frames[0].InitY = -32768;
    huge.Frames[0].EndX = 32767;
    huge.Frames[0].EndY = 32767;
    // Printed as it is, this name would break the message in two, and the second line would look
    // like one from the program itself.
    const fs::path folder = work_.Path() / "odd\nvelmora-cli: forged";
    fs::create_directories(folder);
    WriteFileBytes(folder / "huge.bin", BuildBinFile(huge));
    const CliRun run = RunCli({"render", (folder / "huge.bin").string(), "0", "-o", P("O/huge.png")});
    EXPECT_EQ(run.ExitCode, 1);
    // The double backslash stands for a backslash and the letter n, so the message must show the
    // line end as two visible characters.
    EXPECT_NE(run.Err.find(P("odd\\nvelmora-cli: forged/huge.bin: Frame 0 is too large")), std::string::npos) << run.Err;
    EXPECT_EQ(run.Err.find('\n'), run.Err.size() - 1) << run.Err;  // one line
    EXPECT_FALSE(fs::exists(work_.Path() / "O/huge.png"));
}

// The summary lines show the names they were given escaped: a name cannot forge a line
// or send the terminal an escape sequence.
TEST_F(CliGuard, SummaryLinesShowTheNamesTheyWereGivenEscaped) {
    // A line end, a made-up summary and the escape sequence that clears a terminal. The names on
    // disk hold these raw bytes; only the printed form may differ.
    const std::string forged = "\nPacked 0 files into nothing\x1b[2J";
    const std::string shown = "\\nPacked 0 files into nothing\\e[2J";
    // Writes the sheet and the JSON beside it, which the build case reads under the same name.
    ASSERT_EQ(RunCli({"sheet", P("L/000100/04.bin"), "-o", P("O/s" + forged + ".png")}).ExitCode, 0);
    // The order of the rows matters: unpack reads the archive that pack has just written. The
    // count of 2 is 000100/04.bin and 000200/00.bin.
    const struct {
        std::vector<std::string> Args;
        std::string Line;
    } cases[] = {
        {{"pack", P("L"), "-o", P("O/p" + forged + ".uop")}, "Packed 2 files into " + P("O/p") + shown + ".uop\n"},
        {{"unpack", P("O/p" + forged + ".uop"), "-o", P("O/u" + forged)}, "Unpacked 2 files into " + P("O/u") + shown + "\n"},
        {{"build", P("O/s" + forged + ".json"), "-o", P("O/b" + forged + ".bin"), "--allow-partial-directions"},
         "Built " + P("O/b") + shown + ".bin from the Velmora sprite sheet " + P("O/s") + shown + ".json: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Args[0]);
        const CliRun run = RunCli(c.Args);
        EXPECT_EQ(run.ExitCode, 0) << run.Err;
        EXPECT_EQ(run.Out.find('\x1b'), std::string::npos) << run.Out;
        EXPECT_EQ(run.Out.find('\n'), run.Out.size() - 1) << run.Out;  // one line
        // Searching backwards from position 0 can match only at the start of the output. The build
        // line is given only up to its colon, so what follows is left open.
        EXPECT_EQ(run.Out.rfind(c.Line, 0), 0u) << run.Out;
    }
}

}  // namespace
}  // namespace velmora::clitest
