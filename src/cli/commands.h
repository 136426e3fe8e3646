// The commands of velmora-cli, each one entry: its name, summary, usage, arguments and
// options, and the function that does the work. RunCli reads and checks the call from the
// entry (call.h) before the run function is called with the typed values; the help, the
// man page and the shell completion are made from the same entries.
#pragma once

#include <string>
#include <vector>

#include "option.h"

namespace velmora::cli {

class Call;

struct Command {
    std::string Name{};
    std::string Summary{};             // one line for the tool's help
    std::vector<std::string> Usage{};  // the synopsis after "velmora-cli NAME ", one item a line
    std::string About{};               // the help's paragraphs between the usage and the options
    std::vector<Positional> Positionals{};
    std::vector<Option> Options{};  // in the order the help lists them
    std::size_t HelpColumn = 14;    // where the options' texts start in the help
    std::string Epilogue{};         // the help's text after the options, or empty
    bool OnlyReads = false;         // a signal ends it at once: it leaves no file unfinished
    // Does the work; usage mistakes were found before. Returns the exit code; failures
    // are thrown as velmora::Error (code Usage for a mistake found only now).
    int (*Run)(const Call& call) = nullptr;
};

const Command& InfoCommand();
const Command& RenderCommand();
const Command& PaletteCommand();
const Command& ScanCommand();
const Command& DemoCommand();
const Command& UnpackCommand();
const Command& PackCommand();
const Command& ExportCommand();
const Command& ExportAllCommand();
const Command& SheetCommand();
const Command& AnimateCommand();
const Command& FramesCommand();
const Command& BuildCommand();
const Command& PatchCommand();

// The command's --help text.
std::string CommandHelp(const Command& command);

// Exit codes of the tool.
inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

}  // namespace velmora::cli
