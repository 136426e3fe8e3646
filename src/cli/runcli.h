// velmora-cli as a whole: its commands, its help, and one run from the arguments to the
// exit code. main() only hands the arguments over; the build's man page and shell
// completion are made from the same App.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "commandline.h"
#include "commands.h"

namespace velmora::cli {

// Every command, in the order the tool's help lists them.
std::span<const Command* const> AllCommands();

// The tool's CLI::App: one subcommand for every command, in the same order, each
// declared by its command and described by its summary.
CLI::App& Tool();

// The subcommand of `command`.
CLI::App& CommandApp(const Command& command);

// `velmora-cli --help`.
std::string ToolHelp();

// Runs the command line `args` (the program's name excluded), printing to standard output
// and standard error, and returns the exit code.
int RunCli(const std::vector<std::string>& args);

}  // namespace velmora::cli
