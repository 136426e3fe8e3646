// The commands of velmora-cli. Each takes its arguments (the command word excluded)
// and returns the exit code; usage mistakes and failures are thrown as
// UsageError and Failure and turned into messages and exit codes by main.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace velmora::cli {

struct Command {
    std::string_view Name;
    std::string_view Summary;  // one line for the tool's help
    std::string_view Help;     // the command's --help text
    int (*Run)(std::span<const std::string> args);
};

extern const Command kInfoCommand;
extern const Command kRenderCommand;
extern const Command kPaletteCommand;
extern const Command kScanCommand;
extern const Command kDemoCommand;
extern const Command kUnpackCommand;
extern const Command kPackCommand;
extern const Command kExportCommand;
extern const Command kExportAllCommand;
extern const Command kSheetCommand;
extern const Command kAnimateCommand;
extern const Command kFramesCommand;
extern const Command kBuildCommand;
extern const Command kPatchCommand;

// Exit codes of the tool.
inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

}  // namespace velmora::cli
