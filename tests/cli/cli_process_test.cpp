// The executable itself: its exit status as the system sees it, which stream each text
// goes to, and that a command run inside the test process (as the other CLI tests run
// them) prints and answers exactly what the executable does.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "clifixtures.h"

namespace velmora::clitest {
namespace {

enum class Says { Nothing, Something };

TEST(CliProcess, ExitStatusAndStreamsAreTheSameInAndOutOfProcess) {
    ScratchFolder folder;
    const std::string bin = WriteSample(folder);
    const struct {
        const char* Name;
        std::vector<std::string> Args;
        int ExitCode;
        Says Out;
        Says Err;
    } cases[] = {
        {"tool help", {"--help"}, 0, Says::Something, Says::Nothing},
        {"command help", {"render", "--help"}, 0, Says::Something, Says::Nothing},
        {"a command's work", {"info", bin}, 0, Says::Something, Says::Nothing},
        {"a file written", {"render", bin, "0", "-o", folder / "r.png"}, 0, Says::Nothing, Says::Nothing},
        {"no command", {}, 2, Says::Nothing, Says::Something},
        {"unknown option", {"info", bin, "--nonsense"}, 2, Says::Nothing, Says::Something},
        {"missing input", {"info", folder / "missing.bin"}, 1, Says::Nothing, Says::Something},
        {"frame out of range", {"render", bin, "9", "-o", folder / "n.png"}, 1, Says::Nothing, Says::Something},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const CliRun process = testsupport::RunCli(c.Args);
        EXPECT_EQ(process.ExitCode, c.ExitCode) << process.Err;
        EXPECT_EQ(process.Out.empty(), c.Out == Says::Nothing) << process.Out;
        EXPECT_EQ(process.Err.empty(), c.Err == Says::Nothing) << process.Err;
        const CliRun inside = RunCli(c.Args);
        EXPECT_EQ(inside.ExitCode, process.ExitCode);
        EXPECT_EQ(inside.Out, process.Out);
        EXPECT_EQ(inside.Err, process.Err);
    }
}

// Output that cannot be written is a failure, not a silent success, whatever printed it.
TEST(CliProcess, AFullStandardOutputFailsTheRun) {
    ScratchFolder folder;
    const std::string bin = WriteSample(folder);
    const std::string errors = folder / "errors.txt";
    for (const std::string& args : {"info \"" + bin + "\"", std::string("--help"), std::string("render --help")}) {
        const std::string call = "\"" + CliPath() + "\" " + args + " > /dev/full 2> \"" + errors + "\"";
        const int status = std::system(call.c_str());
        ASSERT_TRUE(WIFEXITED(status)) << args;
        EXPECT_EQ(WEXITSTATUS(status), 1) << args;
        EXPECT_NE(ReadFileText(errors).find("cannot write to standard output"), std::string::npos)
            << args << ": " << ReadFileText(errors);
    }
}

}  // namespace
}  // namespace velmora::clitest
