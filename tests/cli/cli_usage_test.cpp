// How velmora-cli answers being called: help, every kind of usage mistake, and the values
// its prologue hands a command.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <sstream>

#include "clifixtures.h"
#include "commandline.h"
#include "renderoptions.h"
#include "runcli.h"
#include "support/cliprocess.h"
#include "support/errorcode.h"

namespace velmora::clitest {
namespace {

// Help has to win over an incomplete call: `render x.bin 0 -h` lacks the required -o and still
// prints the usage and exits 0.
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
        // Searching backwards from position 0 can match only at the very start, so this is a
        // "starts with" test.
        EXPECT_EQ(run.Out.rfind("Usage: velmora-cli", 0), 0u) << run.Out;
        EXPECT_EQ(run.Err, "");
    }
}

TEST(CliHelp, CommandHelpNamesItsOptions) {
    EXPECT_NE(RunCli({"render", "--help"}).Out.find("--scrollbar-color RRGGBB"), std::string::npos);
    EXPECT_NE(RunCli({"palette", "--help"}).Out.find("uofiddler"), std::string::npos);
    EXPECT_NE(RunCli({"info", "--help"}).Out.find("--frame N"), std::string::npos);
}

// The help and the parser cannot drift apart: every option a command takes is in its help,
// and every option its help lists is one it takes.
TEST(CliHelp, HelpListsExactlyTheOptionsTheCommandTakes) {
    // Compares two sources for each command: the options registered with its parser, and the text
    // of its help. The first loop goes from parser to help, the second from help to parser.
    for (const cli::Command* command : cli::AllCommands()) {
        SCOPED_TRACE(command->Name);
        CLI::App& app = cli::CommandApp(*command);
        const std::string help = cli::CommandHelp(app, *command);
        for (const CLI::Option* option : app.get_options()) {
            // Only options are looked up by name here; positional arguments are passed over.
            if (option->get_positional()) continue;
            const std::string name = cli::MainName(*option);
            // An option that takes a value must be followed by a space, as in "--frame N", which
            // also keeps it from matching inside a longer name. A flag expects no value, so its
            // bare name is enough.
            EXPECT_NE(help.find(name + (option->get_expected_max() > 0 ? " " : "")), std::string::npos) << name;
        }

        // Starts at the options heading, so lines before it are not taken for options. If the
        // heading is missing, find gives npos and substr throws, which fails the test.
        std::istringstream lines(help.substr(help.find("\nOptions:\n")));
        for (std::string line; std::getline(lines, line);) {
            // An option line starts with two spaces and a dash; headings, blank lines and
            // continued descriptions do not.
            if (line.rfind("  -", 0) != 0) continue;
            std::istringstream words(line);
            std::string name;
            words >> name;
            // The first word may be a short spelling followed by a comma: "-o," becomes "-o". It
            // is never empty, as the line is known to hold a dash.
            if (name.back() == ',') name.pop_back();
            // The lookup accepts any spelling of an option, so the first one on the line will do.
            EXPECT_NE(app.get_option_no_throw(name), nullptr) << name << " is in the help but not an option";
        }
    }
}

// One wrong call and the text its error must contain. Name becomes part of the test's name, so it
// has to be unique and made of letters and digits. Message needs to be only a part of stderr.
struct UsageCase {
    std::string Name;
    // A third placeholder, "@missing", is a path in the scratch folder where no file is made.
    std::vector<std::string> Args;  // "@bin" is a valid animation, "@out" a file in a scratch folder
    std::string Message;
};

// Holds nothing itself: the test body makes its own scratch folder, so the cases share no files
// and may run in any order.
class CliUsageError : public testing::TestWithParam<UsageCase> {};

// Every mistake in the call is exit 2 with a message on stderr, found before any file
// is read or written.
TEST_P(CliUsageError, ExitsTwoWithMessageAndWritesNothing) {
    ScratchFolder folder;
    const std::string bin = WriteSample(folder);
    std::vector<std::string> args;
    // A placeholder is replaced only when it is the whole word. Anything else, such as picture.gif
    // or an empty string, reaches the tool as written.
    for (const std::string& a : GetParam().Args)
        args.push_back(a == "@bin" ? bin : a == "@missing" ? folder / "missing.bin" : a == "@out" ? folder / "out.bmp" : a);

    const CliRun run = RunCli(args);
    EXPECT_EQ(run.ExitCode, 2);
    // The complaint belongs on stderr alone; stdout stays empty so that a caller reading it gets
    // no half result.
    EXPECT_EQ(run.Out, "");
    EXPECT_NE(run.Err.find(GetParam().Message), std::string::npos) << run.Err;
    // Besides naming the mistake, the message has to point to --help.
    EXPECT_NE(run.Err.find("--help"), std::string::npos) << run.Err;
    // True for a file and for a folder alike, so it also covers the export calls, where "@out"
    // stands for a folder.
    EXPECT_FALSE(std::filesystem::exists(folder / "out.bmp"));
}

// Each entry runs as a test of its own, named by the function at the end. Ranges are tried one
// step outside: --spacing at -1 and 1025 for 0 to 1024, --zoom at 17 for 1 to 16, --jobs at 257
// for 1 to 256, and 2147483648, one more than a signed 32-bit number can hold. Entries with
// several mistakes fix which is reported first, so changing the order of checks in a command can
// break them.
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
        UsageCase{"RenderTwoOutputs", {"render", "@bin", "0", "-o", "@out", "-o", "@out"}, "option '-o' is given twice"},
        UsageCase{"ExportAllTwoOutputs", {"export-all", "@bin", "--bmp", "--output", "@out", "-o", "x"},
                  "option '-o' is given twice"},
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
        UsageCase{"BuildKeyColourNotRrggbb", {"build", "@bin", "-o", "@out", "--key-color", "#00FF00"},
                  "'#00FF00' is not a colour RRGGBB of six hexadecimal digits"},
        UsageCase{"PatchWithoutOverlay", {"patch", "@bin", "-o", "@out"}, "missing option --with"},
        UsageCase{"UnpackWithoutArchive", {"unpack", "-o", "@out"}, "missing argument ARCHIVE"},
        // A value is taken as it stands, so a negative number reaches the range check.
        UsageCase{"SpacingBelowRange", {"sheet", "@bin", "-o", "x.png", "--spacing", "-1"}, "--spacing -1 is not within 0 to 1024"},
        UsageCase{"SpacingAboveRange", {"sheet", "@bin", "-o", "x.png", "--spacing", "1025"}, "--spacing 1025 is not within 0 to 1024"},
        UsageCase{"FpsZero", {"animate", "@bin", "-o", "x.gif", "--fps", "0"}, "--fps 0 is not within 1 to 100"},
        UsageCase{"ZoomAboveRange", {"animate", "@bin", "-o", "x.gif", "--zoom", "17"}, "--zoom 17 is not within 1 to 16"},
        UsageCase{"JobsNegative", {"export-all", "@bin", "--bmp", "-o", "@out", "-j", "-1"}, "-j takes 1 to 256 threads"},
        UsageCase{"JobsLongSpelling", {"export-all", "@bin", "--bmp", "-o", "@out", "--jobs", "257"}, "-j takes 1 to 256 threads"},
        UsageCase{"AnimateDirectionAll", {"animate", "@bin", "-o", "x.gif", "--direction", "all"},
                  "direction 'all' is not one of 0 to 4"},
        UsageCase{"SheetDirectionPastFour", {"sheet", "@bin", "-o", "x.png", "--direction", "5"},
                  "direction '5' is not all or one of 0 to 4"},
        UsageCase{"UnknownAnimationType", {"export", "@bin", "100", "--mulpatcher", "--type", "fish", "-o", "@out"},
                  "unknown animation type 'fish' (monster, animal or sea)"},
        UsageCase{"BothExportKinds", {"export", "@bin", "100", "--mulpatcher", "--bmp", "-o", "@out"},
                  "choose one of --mulpatcher and --bmp"},
        UsageCase{"TypeWithBmp", {"export", "@bin", "100", "--bmp", "--type", "sea", "-o", "@out"},
                  "--type applies to --mulpatcher only"},
        UsageCase{"EmptyExportFolder", {"export", "@bin", "100", "--bmp", "-o", ""}, "the output folder is empty"},
        UsageCase{"BodyWithoutAction", {"info", "@bin", "--body", "100"}, "--action is missing: --body and --action go together"},
        UsageCase{"ActionWithoutBody", {"frames", "@bin", "-o", "@out", "--action", "4"},
                  "--body is missing: --body and --action go together"},
        UsageCase{"BodyNotANumber", {"render", "@bin", "0", "-o", "@out", "--body", "x", "--action", "4"},
                  "'x' is not a valid integer value"},
        UsageCase{"SheetNotPng", {"sheet", "@bin", "-o", "sheet.gif"}, "the sheet 'sheet.gif' must end in .png"},
        UsageCase{"DescriptionNotJson", {"sheet", "@bin", "-o", "x.png", "--json", "x.txt"}, "the description 'x.txt' must end in .json"},
        UsageCase{"AnimationNotGifOrWebp", {"animate", "@bin", "-o", "x.png"}, "the output file 'x.png' must end in .gif or .webp"},
        // "--name=value" is no spelling of an option.
        UsageCase{"ValueJoinedByEquals", {"render", "@bin", "0", "-o", "@out", "--normal-color=-3"},
                  "unknown option '--normal-color=-3'"},
        // Words are read in order: an unknown option before --help is still a mistake.
        UsageCase{"UnknownOptionBeforeHelp", {"render", "--nosuch", "--help"}, "unknown option '--nosuch'"},
        // Several mistakes: the first in the order the call is checked is named.
        UsageCase{"FrameBeforeOutput", {"render", "@bin", "x", "-o", "x.gif"}, "'x' is not a valid integer value"},
        UsageCase{"ExportKindBeforeOutput", {"export", "@bin", "100", "--blend", "multiply"}, "choose one of --mulpatcher and --bmp"},
        UsageCase{"BlendBeforeExportFolder", {"export", "@bin", "100", "--bmp", "--blend", "multiply"}, "unknown blend mode 'multiply'"},
        UsageCase{"BlendBeforeLibraryInput", {"sheet", "@bin", "-o", "x.png", "--body", "1", "--blend", "multiply"},
                  "unknown blend mode 'multiply'"}),
    [](const testing::TestParamInfo<UsageCase>& test) { return test.param.Name; });

// The prologue's values as a command receives them.
class CliCall : public testing::Test {
protected:
    // Finds a command by its exact name and returns the table's own entry, not a copy.
    static const cli::Command& CommandNamed(const std::string& name) {
        for (const cli::Command* command : cli::AllCommands())
            if (command->Name == name) return *command;
        // Reached only when a test misspells a command; the exception fails that test with the
        // name in its message.
        throw std::logic_error("no command " + name);
    }
    // Reads a call without running the command. The result is empty when help was asked for, and a
    // usage mistake is thrown as an error. Inputs such as in.bin are never created by these tests,
    // so reading a call must work without them.
    static std::optional<cli::Call> Read(const std::string& command, const std::vector<std::string>& args) {
        const cli::Command& entry = CommandNamed(command);
        return cli::ReadCall(cli::CommandApp(entry), entry, args);
    }
};

// A leading dash does not make a word an option: "-1" is taken as FRAME, "-x.png" as the path of
// -o, and "-300" as a colour number.
TEST_F(CliCall, NegativeNumbersAndDashedWordsAreValues) {
    const auto render = Read("render", {"in.bin", "-1", "-o", "-x.png", "--normal-color", "-300"});
    // Stops here if the result is empty, since the lines below dereference it.
    ASSERT_TRUE(render);
    EXPECT_EQ(render->Get<std::int32_t>("FRAME"), -1);
    EXPECT_EQ(render->Find<cli::OutputFile>("-o")->Path, "-x.png");
    // Compares equal only if the option is present and holds this number, so no separate check for
    // presence is needed.
    EXPECT_EQ(render->Find<std::int32_t>("--normal-color"), -300);
    // The "--" ends the options and is not counted as a word itself, so "-5" is word 0.
    const auto info = Read("info", {"--", "-5"});
    ASSERT_TRUE(info);
    EXPECT_EQ(info->Word(0), "-5");
}

// unpack takes one or more archives: every word goes to it, none is left unexpected.
TEST_F(CliCall, TheLastPositionalTakesEveryWordLeft) {
    // Archives stand before -o, after its value and after "--"; all three are collected in the
    // order given, while "out" belongs to -o and is not among them.
    const auto call = Read("unpack", {"a.uop", "-o", "out", "games", "--", "-5"});
    ASSERT_TRUE(call);
    EXPECT_EQ(call->Words(), (std::vector<std::string>{"a.uop", "games", "-5"}));
    // Given as -o and read as --output: both spellings lead to the same value.
    EXPECT_EQ(call->Get<std::string>("--output"), "out");
}

// Except -o: two outputs cannot both be meant (a usage error, in the table above).
TEST_F(CliCall, TheLastOfARepeatedOptionWinsWhateverItsSpelling) {
    // Of the two --blend values the later, combine, counts. A flag given twice is simply set. The
    // output is given once, in its long spelling, and read back by the short one.
    const auto call = Read("render", {"in.bin", "0", "--output", "b.bmp", "--blend", "alpha", "--blend", "combine",
                                      "--canvas", "--canvas"});
    ASSERT_TRUE(call);
    EXPECT_EQ(call->Find<cli::OutputFile>("-o")->Path, "b.bmp");
    // The format comes from the extension of the path, here .bmp. It is held as a plain 32-bit
    // number, hence the cast.
    EXPECT_EQ(call->Find<cli::OutputFile>("-o")->Format, std::int32_t(cli::PictureFormat::Bmp));
    EXPECT_EQ(call->Find<BlendMode>("--blend"), BlendMode::Combine);
    EXPECT_TRUE(call->Has("--canvas"));
}

TEST_F(CliCall, OptionsNotGivenHaveTheirDefaults) {
    // Only the required words are given, so the values below are defaults. The extension in
    // capitals shows that .GIF is accepted like .gif.
    const auto call = Read("animate", {"in.bin", "-o", "a.GIF"});
    ASSERT_TRUE(call);
    EXPECT_EQ(call->Get<std::int32_t>("--fps"), 10);
    EXPECT_EQ(call->Get<std::int32_t>("--zoom"), 1);
    EXPECT_EQ(call->Get<std::int32_t>("--direction"), 0);
    EXPECT_EQ(call->Get<BlendMode>("--blend"), BlendMode::Normal);
    // The default of --scrollbar-color, which a user would spell C8C8C8. Its three low bytes are
    // equal, so this check says nothing about the order of the colour channels.
    EXPECT_EQ(call->Get<Rgba32>("--scrollbar-color"), 0xFFC8C8C8u);
    // An option without a value given is reported as absent, which lets a command tell a plain
    // file from a library lookup by body.
    EXPECT_FALSE(call->Has("--body"));
}

// Help is asked for before any value is read, so a wrong value after it does not matter;
// an unknown option before it does (the usage table above).
TEST_F(CliCall, HelpIsAskedBeforeValuesAreRead) {
    // An empty result means help. This call has a blend mode that does not exist and no -o, and
    // neither is complained about.
    EXPECT_FALSE(Read("render", {"in.bin", "0", "--blend", "multiply", "--help"}));
    // The same two words in both orders: with -h first, reading ends before --nosuch is met; with
    // --nosuch first, it is a usage error.
    EXPECT_FALSE(Read("sheet", {"-h", "--nosuch"}));
    EXPECT_EQ(ThrownCode([&] { Read("sheet", {"--nosuch", "-h"}); }), ErrorCode::Usage);
}

}  // namespace
}  // namespace velmora::clitest
