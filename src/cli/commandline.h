// velmora-cli's command line on CLI11: every command is a subcommand of one CLI::App, its
// positional arguments and options declared there once, with the validators that read and
// check their values. The help, the man page, the shell completion and the argument fuzzer
// walk the same App. ReadCall holds CLI11 to the tool's own rules: an option is spelled
// whole ("--name=value" and "-j4" are unknown options), a value is the next word as it
// stands (so "-300" is a value), the last of a repeated option wins, and mistakes are
// named in the order the tool has always checked them.
#pragma once

#include <CLI/CLI.hpp>

#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/authoring/actioninput.h"
#include "core/base/error.h"
#include "core/base/types.h"

namespace velmora::cli {

// A mistake in how the tool was called: an Error of code Usage, which ends the tool with
// exit status 2 and the command's usage hint after the message.
inline Error UsageError(const std::string& text) { return Error(ErrorCode::Usage, text); }

// One word a choice option takes, and the number the command receives for it.
struct Choice {
    std::string Word{};
    std::int32_t Value = 0;
};

// An output whose extension chooses its format: the path, and the extension's place in
// the option's list.
struct OutputFile {
    std::string Path{};
    std::int32_t Format = 0;
};

// The names the validators carry: the completion offers file names for a "path" and the
// words of a "choice" (its description); an "extension" describes its extensions.
inline constexpr const char* kPathValidator = "path";
inline constexpr const char* kChoiceValidator = "choice";
inline constexpr const char* kExtensionValidator = "extension";

// The option builders. `names` as CLI11 spells them ("-o,--output"); `valueName` is how the
// help shows the value; `help` may say {low}, {high} and {default}, written out from the
// same numbers the value is checked against. An empty help leaves the option out of the help.
CLI::Option* AddFlag(CLI::App& app, const std::string& names, const std::string& help);
CLI::Option* AddText(CLI::App& app, const std::string& names, const std::string& valueName, const std::string& help);
CLI::Option* AddPath(CLI::App& app, const std::string& names, const std::string& valueName, const std::string& help);
// A signed 32-bit integer: "'<word>' is not a valid integer value" otherwise.
CLI::Option* AddInteger(CLI::App& app, const std::string& names, const std::string& valueName,
                        const std::string& help);
// An integer within [low, high]; `outside` is the message past them, with {name}, {value},
// {low} and {high} written out.
CLI::Option* AddBounded(CLI::App& app, const std::string& names, const std::string& valueName, std::int32_t low,
                        std::int32_t high, std::optional<std::int32_t> fallback, std::string help,
                        std::string outside = "{name} {value} is not within {low} to {high}");
// One of `choices`; `unknown` is the message for any other word, with {value} written out.
CLI::Option* AddChoice(CLI::App& app, const std::string& names, const std::string& valueName,
                       const std::vector<Choice>& choices, std::optional<std::int32_t> fallback, const std::string& help,
                       const std::string& unknown);
// A path whose extension, in any case, is one of `extensions` (".png"); `otherwise` is the
// message for any other, with {value} written out. Its OutputFile's Format is the place of
// the extension in the list.
CLI::Option* AddExtension(CLI::App& app, const std::string& names, const std::string& valueName,
                          const std::vector<std::string>& extensions, const std::string& help,
                          const std::string& otherwise);
// A positional argument; `integer` reads it as AddInteger does, `repeats` takes one or more words.
CLI::Option* AddPositional(CLI::App& app, const std::string& name, bool integer = false, bool repeats = false);
// A value read by `read` (a UsageError for a word it refuses), shown as `valueName`.
CLI::Option* AddRead(CLI::App& app, const std::string& names, const std::string& valueName, const std::string& help,
                     std::string (*read)(const std::string& word));

// `text` with every {key} of `values` written out.
std::string FillIn(std::string text, const std::vector<std::pair<std::string_view, std::string>>& values);

// How messages name an option: its short spelling when it has one ("-o"), else its long one.
std::string MainName(const CLI::Option& option);

class Call;

// A command besides its options: what the help says around them, and the work.
struct Command {
    std::string Name{};
    std::string Summary{};             // one line for the tool's help: the App's description
    std::vector<std::string> Usage{};  // the synopsis after "velmora-cli NAME ", one item a line
    std::string About{};               // the help's paragraphs between the usage and the options
    void (*Declare)(CLI::App& app) = nullptr;  // its positional arguments and options, in help order
    std::string Epilogue{};            // the help's text after the options, or empty
    bool OnlyReads = false;            // a signal ends it at once: it leaves no file unfinished
    // Checks between options: `Before` once the words are sorted, before any value is read;
    // `After` once every value was read and the required options are there.
    std::vector<void (*)(const Call& call)> Before{};
    std::vector<void (*)(const Call& call)> After{};
    // Does the work; usage mistakes were found before. Returns the exit code; failures
    // are thrown as velmora::Error (code Usage for a mistake found only now).
    int (*Run)(const Call& call) = nullptr;
};

// A command's call as its run function receives it, read from the command's App.
class Call {
public:
    // The positional words as given.
    const std::vector<std::string>& Words() const { return words_; }
    const std::string& Word(std::size_t index) const { return words_.at(index); }

    // Whether the option (by any of its spellings) was given.
    bool Has(std::string_view name) const;

    // The value given, or nothing.
    template <typename T>
    std::optional<T> Find(std::string_view name) const {
        if (!Has(name)) return std::nullopt;
        return Get<T>(name);
    }
    // The value given, else the option's default.
    template <typename T>
    T Get(std::string_view name) const {
        CLI::Option& option = OptionNamed(name);
        if constexpr (std::is_same_v<T, OutputFile>)
            return OutputFileOf(option);
        else if constexpr (std::is_same_v<T, AnchorPoint>)
            return ParseAnchor(option.as<std::string>());
        else if constexpr (std::is_enum_v<T>)
            return static_cast<T>(option.as<std::int32_t>());
        else
            return option.as<T>();
    }

private:
    friend std::optional<Call> ReadCall(CLI::App& app, const Command& command, std::span<const std::string> args);

    CLI::Option& OptionNamed(std::string_view name) const;
    static OutputFile OutputFileOf(CLI::Option& option);

    CLI::App* app_ = nullptr;
    std::vector<std::string> words_;
    std::set<const CLI::Option*> given_;
};

// The prologue of every command: sorts the words against `app` (the command's
// subcommand), checks the positional arguments' count, applies the command's Before
// checks, lets CLI11 read and check every value, names a missing required option and
// applies the After checks, all before anything is read or written. Nothing when the call
// asks for help. Throws UsageError for the first mistake.
std::optional<Call> ReadCall(CLI::App& app, const Command& command, std::span<const std::string> args);

// The spellings of an option as the help shows them: "-o, --output".
std::string Spellings(const CLI::Option& option);

// The command's --help text: its usage and about, then a row for every option of its App.
std::string CommandHelp(const CLI::App& app, const Command& command);

}  // namespace velmora::cli
