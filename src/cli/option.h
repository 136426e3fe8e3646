// One option or positional argument of a command, as the command's entry declares it: its
// spelling, the value it takes and how that value is read and checked, its default, and
// its line in the help. The prologue reads every value through it once; the help, the man
// page, the shell completion and the argument fuzzer are made from the same entry.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/authoring/actioninput.h"
#include "core/base/types.h"

namespace velmora::cli {

class Call;

// An output whose extension chooses its format: the path, and the format's number.
struct OutputFile {
    std::string Path{};
    std::int32_t Format = 0;
};

// A value as the command's run function receives it. Choices (blend modes, formats,
// directions) are their number; an enum is read back with Call::Get<Enum>.
using OptionValue = std::variant<bool, std::int32_t, std::string, TColor32, AnchorPoint, OutputFile>;

// Turns the word given into the value, or throws UsageError with the message users see.
using ValueReader = std::function<OptionValue(const std::string& word)>;

// What an option's value is: it says how the completion helps with it.
enum class ValueKind { Flag, Text, Path, Integer, Choice, Colour, Point };

struct Option {
    ValueKind Kind = ValueKind::Flag;
    std::string Name{};                    // "--frame", "-o": how messages and the run function name it
    std::string Alias{};                   // another spelling ("--output"), or empty
    std::string ValueName{};               // "N", "MODE", as the help shows the value
    ValueReader Read{};                    // the value as given when empty
    std::optional<OptionValue> Default{};  // what the run function gets when the option is not given
    bool Required = false;                 // "missing option <name>" when not given
    // Checks the call against other options, before this option's value is read.
    void (*Rule)(const Call& call) = nullptr;
    // Options are checked by stage, then as listed (the export commands check their
    // output folder after the kind of export, as they always have).
    int CheckStage = 0;
    std::string Label{};               // the help row's left side when not "Name ValueName"
    std::string Help{};                // the help row's text, lines after the first after '\n'; empty: no row
    std::vector<std::string> Words{};  // the whole list of values, when there is one

    bool TakesValue() const { return Kind != ValueKind::Flag; }
};

struct Positional {
    std::string Name{};    // "INPUT", "FRAME": named in "missing argument FRAME"
    ValueReader Read{};    // the word as given when empty
    bool Repeats = false;  // the last one takes one or more words ("ARCHIVE...")
};

// One value a choice option or positional takes, and its number.
struct Choice {
    std::string Word{};
    std::int32_t Value = 0;
};

// The builders of the common kinds. `help` may say {low}, {high} and {default}: they are
// written out from the same numbers the value is checked against.
Option FlagOption(std::string name, std::string help);
Option TextOption(std::string name, std::string valueName, std::string help);
Option PathOption(std::string name, std::string valueName, std::string help);
// A signed 32-bit integer: "'<word>' is not a valid integer value" otherwise.
Option IntegerOption(std::string name, std::string valueName, std::string help);
// An integer within [low, high]; `outside` is the message past them, with {name}, {value},
// {low} and {high} written out.
Option BoundedOption(std::string name, std::string valueName, std::int32_t low, std::int32_t high,
                     std::optional<std::int32_t> fallback, std::string help,
                     std::string outside = "{name} {value} is not within {low} to {high}");
// One of `choices`; `unknown` is the message for any other word, with {value} written out.
Option ChoiceOption(std::string name, std::string valueName, std::vector<Choice> choices,
                    std::optional<std::int32_t> fallback, std::string help, std::string unknown);

// A path whose extension, in any case, is one of `extensions` (".png"); `otherwise` is the
// message for any other, with {value} written out.
Option ExtensionOption(std::string name, std::string valueName, std::vector<Choice> extensions, std::string help,
                       std::string otherwise);

// Reads a signed 32-bit integer, as the options and positionals that take one do.
OptionValue ReadInteger(const std::string& word);

// `text` with every {key} of `values` written out.
std::string FillIn(std::string text, const std::vector<std::pair<std::string_view, std::string>>& values);

}  // namespace velmora::cli
