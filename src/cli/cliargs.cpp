#include "cliargs.h"

#include "core/base/integertext.h"

namespace velmora::cli {

namespace {

const Option* FindOption(std::span<const Option> options, const std::string& word) {
    for (const Option& option : options)
        if (option.Name == word || (!option.Alias.empty() && option.Alias == word)) return &option;
    return nullptr;
}

// "-" alone names standard input in many tools and "-5" may be a frame number, so
// neither is mistaken for an option.
bool LooksLikeOption(const std::string& word) {
    return word.size() > 1 && word.front() == '-' && !TryStrToInt(word).has_value();
}

}  // namespace

std::optional<std::string> ParsedArgs::Value(const std::string& name) const {
    const auto it = Values.find(name);
    if (it == Values.end()) return std::nullopt;
    return it->second;
}

ParsedArgs ParseArgs(std::span<const std::string> args, std::span<const Option> options) {
    ParsedArgs parsed;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& word = args[i];
        if (optionsEnded || !LooksLikeOption(word)) {
            parsed.Positionals.push_back(word);
            continue;
        }
        if (word == "--") {
            optionsEnded = true;
            continue;
        }
        if (word == "--help" || word == "-h") {
            parsed.Help = true;
            return parsed;
        }
        const Option* option = FindOption(options, word);
        if (!option) throw UsageError("unknown option '" + word + "'");
        if (!option->TakesValue()) {
            parsed.Flags.push_back(option->Name);
            continue;
        }
        if (i + 1 >= args.size()) throw UsageError("option '" + word + "' needs a value");
        // Two outputs cannot both be meant, and silently taking the last could write where
        // the user did not look.
        if (option->Name == "-o" && parsed.Values.count(option->Name))
            throw UsageError("option '" + word + "' is given twice: a command writes one output");
        parsed.Values[option->Name] = args[++i];
    }
    return parsed;
}

}  // namespace velmora::cli
