/*
 * Builds Option records for the common kinds of value and, where a word must be checked, gives
 * them a reader that returns a typed OptionValue or throws UsageError. The other builders that
 * take a value start from TextOption, directly or through PathOption, and then change the kind,
 * reader or default. Help text is filled in while the option is built, but a message about a bad
 * word is finished only when a reader rejects one.
 */
#include "option.h"

#include <algorithm>
#include <filesystem>
#include <utility>

#include "core/base/integertext.h"
#include "cliargs.h"

namespace velmora::cli {

// Keys are replaced in the order listed, so a later key is also looked for in the text an earlier
// one put in. The readers below put the user's word last, so braces typed by the user come out as
// typed.
std::string FillIn(std::string text, const std::vector<std::pair<std::string_view, std::string>>& values) {
    for (const auto& [key, value] : values) {
        std::string mark(key.size() + 2, '}');  // not "{" + key + "}": g++ 12 -O3 warns -Wrestrict there
        mark.front() = '{';
        std::copy(key.begin(), key.end(), mark.begin() + 1);
        // The search resumes after the inserted text; a value containing its own mark would
        // otherwise be replaced without end.
        for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + value.size()))
            text.replace(at, mark.size(), value);
    }
    return text;
}

OptionValue ReadInteger(const std::string& word) {
    if (auto value = TryStrToInt(word)) return *value;
    throw UsageError(NotAnIntegerMessage(word));
}

Option FlagOption(std::string name, std::string help) {
    Option option;
    option.Name = std::move(name);
    option.Default = false;
    option.Help = std::move(help);
    return option;
}

Option TextOption(std::string name, std::string valueName, std::string help) {
    Option option;
    option.Kind = ValueKind::Text;
    option.Name = std::move(name);
    option.ValueName = std::move(valueName);
    option.Help = std::move(help);
    return option;
}

Option PathOption(std::string name, std::string valueName, std::string help) {
    Option option = TextOption(std::move(name), std::move(valueName), std::move(help));
    option.Kind = ValueKind::Path;
    return option;
}

Option IntegerOption(std::string name, std::string valueName, std::string help) {
    Option option = TextOption(std::move(name), std::move(valueName), std::move(help));
    option.Kind = ValueKind::Integer;
    option.Read = ReadInteger;
    return option;
}

Option BoundedOption(std::string name, std::string valueName, std::int32_t low, std::int32_t high,
                     std::optional<std::int32_t> fallback, std::string help, std::string outside) {
    std::vector<std::pair<std::string_view, std::string>> numbers = {{"low", std::to_string(low)},
                                                                     {"high", std::to_string(high)}};
    if (fallback) numbers.emplace_back("default", std::to_string(*fallback));
    // `name` is copied here, not moved, because the reader below still captures it.
    Option option = TextOption(name, std::move(valueName), FillIn(std::move(help), numbers));
    option.Kind = ValueKind::Integer;
    if (fallback) option.Default = *fallback;
    // First of two passes: the bounds are written in now, while {name} and {value} stay as marks
    // until the reader has a word to report.
    outside = FillIn(std::move(outside), numbers);
    option.Read = [name, low, high, outside](const std::string& word) -> OptionValue {
        const std::int32_t value = std::get<std::int32_t>(ReadInteger(word));
        // Both bounds are allowed: with 1 to 60, the words 1 and 60 pass and 61 throws. The
        // message shows the word as typed, not the number read from it.
        if (value < low || value > high) throw UsageError(FillIn(outside, {{"name", name}, {"value", word}}));
        return value;
    };
    return option;
}

Option ChoiceOption(std::string name, std::string valueName, std::vector<Choice> choices,
                    std::optional<std::int32_t> fallback, std::string help, std::string unknown) {
    std::string fallbackWord;
    // Stays empty when there is no fallback or no choice has its number, and {default} then
    // vanishes from the help.
    for (const Choice& choice : choices)
        if (fallback && choice.Value == *fallback) fallbackWord = choice.Word;
    Option option = TextOption(std::move(name), std::move(valueName), FillIn(std::move(help), {{"default", fallbackWord}}));
    option.Kind = ValueKind::Choice;
    if (fallback) option.Default = *fallback;
    for (const Choice& choice : choices) option.Words.push_back(choice.Word);
    // Captures copies, since the reader is called after this function's parameters are gone. Words
    // match exactly, case included.
    option.Read = [choices, unknown](const std::string& word) -> OptionValue {
        for (const Choice& choice : choices)
            if (choice.Word == word) return choice.Value;
        throw UsageError(FillIn(unknown, {{"value", word}}));
    };
    return option;
}

Option ExtensionOption(std::string name, std::string valueName, std::vector<Choice> extensions, std::string help,
                       std::string otherwise) {
    Option option = PathOption(std::move(name), std::move(valueName), std::move(help));
    option.Read = [extensions, otherwise](const std::string& word) -> OptionValue {
        // The last extension with its dot: "a.tar.PNG" gives ".PNG", then ".png" below, while a
        // bare ".png" counts as a name without extension. Only the word is lowered, so
        // `extensions` must be listed in lower case with the dot; the path returned keeps its
        // spelling.
        std::string extension = std::filesystem::path(word).extension().string();
        for (char& c : extension)
            if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        for (const Choice& choice : extensions)
            if (choice.Word == extension) return OutputFile{word, choice.Value};
        throw UsageError(FillIn(otherwise, {{"value", word}}));
    };
    return option;
}

}  // namespace velmora::cli
