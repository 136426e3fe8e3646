// The words of one command, split into positional arguments, flags and options whose value
// is the next word as it stands (so "-300" is a value). Reading the values is the prologue's
// (call.h); this only sorts the words.
#pragma once

#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/base/error.h"
#include "option.h"

namespace velmora::cli {

// A mistake in how the tool was called: an Error of code Usage, which ends the tool with
// exit status 2 and the command's usage hint after the message.
inline Error UsageError(const std::string& text) { return Error(ErrorCode::Usage, text); }

struct ParsedArgs {
    bool Help = false;
    std::vector<std::string> Positionals;
    std::map<std::string, std::string> Values;  // by the option's main name; the last one given wins
    std::vector<std::string> Flags;             // main names of the flags given

    std::optional<std::string> Value(const std::string& name) const;
};

// Reads the arguments of one command (the command word itself excluded). "--help" and
// "-h" ask for help; "--" ends the options. A word starting with "-" that is not a
// known option is an unknown option unless it reads as a number (a negative frame).
// Throws a UsageError for an unknown option, an option whose value is missing, or a
// second -o.
ParsedArgs ParseArgs(std::span<const std::string> args, std::span<const Option> options);

}  // namespace velmora::cli
