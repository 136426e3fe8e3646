// How velmora-cli answers being called: help, and every kind of usage mistake.
#include <gtest/gtest.h>

#include <filesystem>

#include "clifixtures.h"
#include "support/cliprocess.h"

namespace velmora::clitest {
namespace {

TEST(CliHelp, ToolAndEveryCommandPrintUsageToStdoutAndSucceed) {
    const std::vector<std::vector<std::string>> calls = {
        {"--help"}, {"-h"}, {"info", "--help"}, {"render", "--help"}, {"palette", "--help"},
        {"scan", "--help"}, {"demo", "--help"}, {"render", "x.bin", "0", "-h"}, {"export", "--help"},
        {"export-all", "--help"}, {"sheet", "--help"}, {"animate", "--help"}, {"frames", "--help"},
        {"unpack", "--help"}, {"pack", "--help"}, {"build", "--help"}, {"patch", "--help"},
    };
    for (const auto& args : calls) {
        SCOPED_TRACE(args.front() + " " + args.back());
        const CliRun run = RunCli(args);
        EXPECT_EQ(run.ExitCode, 0);
        EXPECT_EQ(run.Out.rfind("Usage: velmora-cli", 0), 0u) << run.Out;
        EXPECT_EQ(run.Err, "");
    }
}

TEST(CliHelp, CommandHelpNamesItsOptions) {
    EXPECT_NE(RunCli({"render", "--help"}).Out.find("--scrollbar-color RRGGBB"), std::string::npos);
    EXPECT_NE(RunCli({"palette", "--help"}).Out.find("uofiddler"), std::string::npos);
    EXPECT_NE(RunCli({"info", "--help"}).Out.find("--frame N"), std::string::npos);
}

struct UsageCase {
    std::string Name;
    std::vector<std::string> Args;  // "@bin" is a valid animation, "@out" a file in a scratch folder
    std::string Message;
};

class CliUsageError : public testing::TestWithParam<UsageCase> {};

// Every mistake in the call is exit 2 with a message on stderr, found before any file
// is read or written.
TEST_P(CliUsageError, ExitsTwoWithMessageAndWritesNothing) {
    ScratchFolder folder;
    const std::string bin = WriteSample(folder);
    std::vector<std::string> args;
    for (const std::string& a : GetParam().Args)
        args.push_back(a == "@bin" ? bin : a == "@missing" ? folder / "missing.bin" : a == "@out" ? folder / "out.bmp" : a);

    const CliRun run = RunCli(args);
    EXPECT_EQ(run.ExitCode, 2);
    EXPECT_EQ(run.Out, "");
    EXPECT_NE(run.Err.find(GetParam().Message), std::string::npos) << run.Err;
    EXPECT_NE(run.Err.find("--help"), std::string::npos) << run.Err;
    EXPECT_FALSE(std::filesystem::exists(folder / "out.bmp"));
}

INSTANTIATE_TEST_SUITE_P(
    Calls, CliUsageError,
    testing::Values(
        UsageCase{"NoCommand", {}, "missing command"},
        UsageCase{"UnknownCommand", {"show", "@bin"}, "unknown command 'show'"},
        UsageCase{"InfoWithoutFile", {"info"}, "missing argument INPUT"},
        UsageCase{"InfoFrameWithoutValue", {"info", "@bin", "--frame"}, "option '--frame' needs a value"},
        UsageCase{"InfoFrameNotANumber", {"info", "@bin", "--frame", "x1"}, "'x1' is not a valid integer value"},
        UsageCase{"InfoUnknownOption", {"info", "@bin", "--all"}, "unknown option '--all'"},
        UsageCase{"InfoExtraArgument", {"info", "@bin", "more"}, "unexpected argument 'more'"},
        UsageCase{"RenderWithoutOutput", {"render", "@bin", "0"}, "missing option -o"},
        UsageCase{"RenderWithoutFrame", {"render", "@bin", "-o", "@out"}, "missing argument FRAME"},
        UsageCase{"RenderFrameNotANumber", {"render", "@bin", "zero", "-o", "@out"}, "'zero' is not a valid integer value"},
        UsageCase{"RenderOtherExtension", {"render", "@bin", "0", "-o", "picture.gif"}, "must end in .bmp or .png"},
        UsageCase{"RenderUnknownBlend", {"render", "@bin", "0", "-o", "@out", "--blend", "multiply"},
                  "unknown blend mode 'multiply'"},
        UsageCase{"RenderBlendNeedsValue", {"render", "@bin", "0", "-o", "@out", "--blend"}, "needs a value"},
        UsageCase{"NormalColorNotANumber", {"render", "@bin", "0", "-o", "@out", "--normal-color", "12a"},
                  "'12a' is not a valid integer value"},
        UsageCase{"NormalColorEmpty", {"render", "@bin", "0", "-o", "@out", "--normal-color", ""},
                  "'' is not a valid integer value"},
        UsageCase{"NormalColorPast32Bits", {"render", "@bin", "0", "-o", "@out", "--normal-color", "2147483648"},
                  "'2147483648' is not a valid integer value"},
        UsageCase{"ScrollBarColorShort", {"render", "@bin", "0", "-o", "@out", "--scrollbar-color", "C8C8C"},
                  "'C8C8C' is not a colour RRGGBB"},
        UsageCase{"ScrollBarColorNotHex", {"render", "@bin", "0", "-o", "@out", "--scrollbar-color", "GG0000"},
                  "'GG0000' is not a colour RRGGBB"},
        // The call is checked before the file: a missing input is not the first complaint.
        UsageCase{"MistakeBeforeMissingFile", {"render", "@missing", "0", "-o", "@out", "--blend", "fast"},
                  "unknown blend mode 'fast'"},
        UsageCase{"PaletteWithoutFormat", {"palette", "@bin", "-o", "@out"}, "missing option --format"},
        UsageCase{"PaletteUnknownFormat", {"palette", "@bin", "--format", "gimp", "-o", "@out"},
                  "unknown palette format 'gimp'"},
        UsageCase{"PaletteWithoutOutput", {"palette", "@bin", "--format", "uofiddler"}, "missing option -o"},
        UsageCase{"ScanWithoutRoot", {"scan"}, "missing argument ROOT"},
        UsageCase{"ScanTwoRoots", {"scan", "a", "b"}, "unexpected argument 'b'"},
        UsageCase{"DemoWithoutFolder", {"demo"}, "missing argument DIR"},
        UsageCase{"DemoUnknownOption", {"demo", "--force", "x"}, "unknown option '--force'"},
        UsageCase{"BuildWithoutOutput", {"build", "@bin"}, "missing option -o"},
        UsageCase{"BuildAnchorNotAPoint", {"build", "@bin", "-o", "@out", "--anchor", "12"}, "The anchor \"12\" is not X,Y"},
        UsageCase{"PatchWithoutOverlay", {"patch", "@bin", "-o", "@out"}, "missing option --with"}),
    [](const testing::TestParamInfo<UsageCase>& test) { return test.param.Name; });

}  // namespace
}  // namespace velmora::clitest
