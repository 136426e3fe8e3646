// export-all: every body exactly as 'export' writes it, in body order whatever the
// threads; a body that fails stops only itself.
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

// Holds `export-all` against one `export` run per body, on the same demo library as extracted
// files and as archives. The single runs' outputs are joined in the order of this list, so it must
// name every body of the demo in ascending order. Further tests block one body's folder and make
// mistakes in the call.
const std::vector<std::string> kDemoBodies = {"000100", "000250", "000420"};

using CliExportAll = DemoTwins;

TEST_F(CliExportAll, EveryBodyAsExportWritesItInBodyOrder) {
    struct Case {
        std::vector<std::string> Options;
    };
    // The -j pair must stay last in each row, since the single exports drop the last two options.
    // One thread and several must give the same text and files.
    const std::vector<Case> cases = {
        {{"--mulpatcher", "--type", "animal", "-j", "2"}},
        {{"--bmp", "--blend", "combine", "-j", "1"}},
        {{"--mulpatcher", "-j", "3"}},
    };
    for (const Case& c : cases) {
        ScratchFolder work;
        std::string expectedOut;
        for (const std::string& body : kDemoBodies) {
            // All single exports share the folder "one", each body in its own subfolder, so the
            // finished tree has the shape that `export-all` writes.
            std::vector<std::string> args = {"export", Extracted(), body, "-o", work / "one"};
            args.insert(args.end(), c.Options.begin(), c.Options.end() - 2);  // export takes no -j
            const CliRun one = RunCli(args);
            ASSERT_EQ(one.ExitCode, 0) << one.Err;
            expectedOut += one.Out;
        }
        for (const std::string& library : {Extracted(), Archives()}) {
            // The library's own folder name goes into the output path, which keeps the two runs of
            // a case apart.
            const std::string out = work / ("all-" + fs::path(library).filename().string());
            std::vector<std::string> args = {"export-all", library, "-o", out};
            args.insert(args.end(), c.Options.begin(), c.Options.end());
            const CliRun all = RunCli(args);
            ASSERT_EQ(all.ExitCode, 0) << all.Err;
            EXPECT_EQ(all.Out, expectedOut) << library << " " << c.Options[0];
            EXPECT_EQ(TreeFiles(out), TreeFiles(work.Path() / "one")) << library << " " << c.Options[0];
        }
    }
}

TEST_F(CliExportAll, AFailingBodyStopsOnlyItself) {
    ScratchFolder work;
    const fs::path out = work.Path() / "out";
    fs::create_directories(out);
    WriteFileBytes(out / "000250", {1});  // a file where the body's folder should go
    const CliRun run = RunCli({"export-all", Archives(), "--mulpatcher", "-o", out.string(), "-j", "2"});
    // One failed body is enough for exit code 1, although the other two are written in full.
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_NE(run.Err.find("000250"), std::string::npos) << run.Err;
    EXPECT_NE(run.Err.find("1 of 3 bodies failed"), std::string::npos) << run.Err;
    EXPECT_TRUE(fs::exists(out / "000100" / "liste.txt"));
    EXPECT_TRUE(fs::exists(out / "000420" / "liste.txt"));
    // The other bodies' blocks are whole, in body order, around whatever the failed one logged.
    const std::string first = RunCli({"export", Archives(), "000100", "--mulpatcher", "-o", work / "one"}).Out;
    const std::string last = RunCli({"export", Archives(), "000420", "--mulpatcher", "-o", work / "one"}).Out;
    // Without this check the two blocks could overlap in a shorter output, or the subtraction
    // below could wrap around: blocks of 10 and 12 characters need at least 22.
    ASSERT_GE(run.Out.size(), first.size() + last.size());
    EXPECT_EQ(run.Out.substr(0, first.size()), first);
    EXPECT_EQ(run.Out.substr(run.Out.size() - last.size()), last);
}

TEST_F(CliExportAll, MistakesInTheCallWriteNothing) {
    ScratchFolder work;
    struct Case {
        std::vector<std::string> Args;
        std::string Err;
    };
    const std::vector<Case> cases = {
        {{"export-all", Archives(), "--mulpatcher", "-o", work / "o", "-j", "0"}, "-j takes 1 to 256 threads"},
        {{"export-all", Archives(), "--mulpatcher", "--bmp", "-o", work / "o"}, "choose one of --mulpatcher and --bmp"},
        {{"export-all", Archives(), "--bmp", "--type", "sea", "-o", work / "o"}, "--type applies to --mulpatcher only"},
        {{"export-all", Archives(), "--bmp"}, "missing option -o"},
    };
    for (const Case& c : cases) {
        const CliRun run = RunCli(c.Args);
        EXPECT_EQ(run.ExitCode, 2) << run.Err;
        EXPECT_NE(run.Err.find(c.Err), std::string::npos) << run.Err;
    }
    // All cases are refused before the output folder is made.
    EXPECT_FALSE(fs::exists(work.Path() / "o"));
}

}  // namespace
}  // namespace velmora::clitest
