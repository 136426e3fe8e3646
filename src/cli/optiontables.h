// The options every command takes, kept in one table: the commands parse their
// arguments with it, and the argument fuzzer tries every command's options from it.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "cliargs.h"

namespace velmora::cli {

struct CommandOptions {
    std::string_view Command;  // "info", "export-all"
    std::vector<OptionSpec> Options;
};

// Every command, including those that take no option.
const std::vector<CommandOptions>& AllCommandOptions();

// The options of `command`; throws std::logic_error for a command the table lacks.
std::span<const OptionSpec> OptionsOf(std::string_view command);

}  // namespace velmora::cli
