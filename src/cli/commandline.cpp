/*
 * Declares the options of a command on a CLI::App and turns the words of a call into checked
 * values. The Add functions attach validators that either rewrite a word into the form read later
 * or only check it, and they refuse by throwing UsageError. ReadCall sorts the words itself, hands
 * CLI11 a tidied list and returns a Call, which looks its values up in the same App. The App must
 * therefore outlive the Call, and values given by the user can be read only after the parse.
 */
#include "commandline.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <utility>

#include "core/base/integertext.h"

namespace velmora::cli {

namespace {

// "-" alone names standard input in many tools and "-5" may be a frame number, so
// neither is mistaken for an option.
bool LooksLikeOption(const std::string& word) {
    // "-o" and "--" pass as options, "-" is too short and "-5" is an integer. ReadCall has to deal
    // with "--" itself.
    return word.size() > 1 && word.front() == '-' && !TryStrToInt(word).has_value();
}

// The extension of a path in lower case (".png").
std::string LowerExtension(const std::string& path) {
    // A path without an extension gives an empty string, and so does a file called just ".png",
    // whose leading dot starts the name.
    std::string extension = std::filesystem::path(path).extension().string();
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return extension;
}

// ReadCall asks this only of words in an option's place. A "-h" that is the value of an option, or
// that follows "--", is an ordinary word.
bool IsHelp(const std::string& word) { return word == "--help" || word == "-h"; }

// Writes the number back as plain decimal text, so std::stoi and CLI11's own conversion need not
// know the spellings TryStrToInt accepts.
std::string ReadInteger(const std::string& word) {
    if (auto value = TryStrToInt(word)) return std::to_string(*value);
    throw UsageError(NotAnIntegerMessage(word));
}

// A validator that hands the word to `read` and keeps what it returns; a refusal is the
// UsageError `read` throws, which CLI11 lets through as it is.
template <typename Read>
CLI::Validator Reader(Read read, std::string description = {}, std::string name = {}) {
    return CLI::Validator(
        [read](std::string& word) {
            // The word is CLI11's own string, so assigning to it changes the stored value,
            // provided the validator is attached with transform(); check() would work on a copy.
            // The empty string returned means success.
            word = read(word);
            return std::string();
        },
        std::move(description), std::move(name));
}

// No variable is bound to the option: its text stays in the App until Call::Get converts it.
CLI::Option* AddValue(CLI::App& app, const std::string& names, const std::string& valueName, const std::string& help) {
    CLI::Option* option = app.add_option(names, help);
    option->option_text(valueName);
    return option;
}

}  // namespace

// Keys are filled in one after another, so a later key is also found in text that an earlier one
// put in. A mark without a key in `values` stays as it is.
std::string FillIn(std::string text, const std::vector<std::pair<std::string_view, std::string>>& values) {
    for (const auto& [key, value] : values) {
        // For the key "low" this starts as five closing braces, and the next two steps make it
        // "{low}".
        std::string mark(key.size() + 2, '}');  // not "{" + key + "}": g++ 12 -O3 warns -Wrestrict there
        mark.front() = '{';
        std::copy(key.begin(), key.end(), mark.begin() + 1);
        // The search goes on behind the inserted value. A value that contains its own mark, such
        // as the word "{value}", would otherwise be replaced without end.
        for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + value.size()))
            text.replace(at, mark.size(), value);
    }
    return text;
}

// CLI11 keeps the names without dashes, so they are put back here: "-o,--output" gives "-o" and
// "--json" gives "--json". ReadCall feeds this spelling to the parser, so it must stay one that
// CLI11 accepts.
std::string MainName(const CLI::Option& option) {
    if (option.get_positional()) return option.get_name(true);
    if (!option.get_snames().empty()) return "-" + option.get_snames().front();
    return "--" + option.get_lnames().front();
}

CLI::Option* AddFlag(CLI::App& app, const std::string& names, const std::string& help) {
    return app.add_flag(names, help);
}

CLI::Option* AddText(CLI::App& app, const std::string& names, const std::string& valueName, const std::string& help) {
    return AddValue(app, names, valueName, help);
}

CLI::Option* AddPath(CLI::App& app, const std::string& names, const std::string& valueName, const std::string& help) {
    // Any word is a path; the validator only marks the option as taking one.
    return AddValue(app, names, valueName, help)
        ->check(CLI::Validator([](std::string&) { return std::string(); }, "", kPathValidator));
}

CLI::Option* AddInteger(CLI::App& app, const std::string& names, const std::string& valueName,
                        const std::string& help) {
    return AddValue(app, names, valueName, help)->transform(Reader(ReadInteger));
}

CLI::Option* AddBounded(CLI::App& app, const std::string& names, const std::string& valueName, std::int32_t low,
                        std::int32_t high, std::optional<std::int32_t> fallback, std::string help,
                        std::string outside) {
    // The limits are written into the texts now, while {name} and {value} in `outside` wait until
    // a word is refused.
    std::vector<std::pair<std::string_view, std::string>> numbers = {{"low", std::to_string(low)},
                                                                     {"high", std::to_string(high)}};
    if (fallback) numbers.emplace_back("default", std::to_string(*fallback));
    CLI::Option* option = AddValue(app, names, valueName, FillIn(std::move(help), numbers));
    outside = FillIn(std::move(outside), numbers);
    const std::string name = MainName(*option);
    option->transform(Reader([name, low, high, outside](const std::string& word) {
        const std::string value = ReadInteger(word);
        // ReadInteger has already refused anything that is no 32-bit integer, so std::stoi has no
        // overflow to meet.
        const std::int32_t number = std::stoi(value);
        // Both ends are allowed: with 0 to 4, the words 0 and 4 pass while -1 and 5 are refused.
        // The message shows the word as typed, not the rewritten number.
        if (number < low || number > high) throw UsageError(FillIn(outside, {{"name", name}, {"value", word}}));
        return value;
    }));
    if (fallback) option->default_str(std::to_string(*fallback));
    return option;
}

CLI::Option* AddChoice(CLI::App& app, const std::string& names, const std::string& valueName,
                       const std::vector<Choice>& choices, std::optional<std::int32_t> fallback, const std::string& help,
                       const std::string& unknown) {
    std::string fallbackWord;
    std::string words;
    for (const Choice& choice : choices) {
        if (fallback && choice.Value == *fallback) fallbackWord = choice.Word;
        words += (words.empty() ? "" : " ") + choice.Word;
    }
    CLI::Option* option = AddValue(app, names, valueName, FillIn(help, {{"default", fallbackWord}}));
    option->transform(Reader(
        [choices, unknown](const std::string& word) {
            // The match is exact, case included, unlike that of file extensions. The word is
            // replaced by its number, which Call::Get can then cast to an enum.
            for (const Choice& choice : choices)
                if (choice.Word == word) return std::to_string(choice.Value);
            throw UsageError(FillIn(unknown, {{"value", word}}));
        },
        words, kChoiceValidator));
    // The default is stored as a word, not a number, because CLI11 passes a default through the
    // same validator when the value is read.
    if (fallback) option->default_str(fallbackWord);
    return option;
}

CLI::Option* AddExtension(CLI::App& app, const std::string& names, const std::string& valueName,
                          const std::vector<std::string>& extensions, const std::string& help,
                          const std::string& otherwise) {
    std::string list;
    // The joined list becomes the validator's description, and OutputFileOf counts places in it.
    // Its order therefore fixes the Format numbers, and an extension must not contain a space.
    for (const std::string& extension : extensions) list += (list.empty() ? "" : " ") + extension;
    CLI::Validator check(
        [extensions, otherwise](std::string& word) {
            // Only the path's side is put in lower case, so the entries of `extensions` must be
            // lower case already.
            const std::string extension = LowerExtension(word);
            if (std::find(extensions.begin(), extensions.end(), extension) == extensions.end())
                throw UsageError(FillIn(otherwise, {{"value", word}}));
            return std::string();
        },
        list, kExtensionValidator);
    return AddPath(app, names, valueName, help)->check(check);
}

CLI::Option* AddPositional(CLI::App& app, const std::string& name, bool integer, bool repeats) {
    CLI::Option* option = app.add_option(name);
    if (integer) option->transform(Reader(ReadInteger));
    // A negative count means at least one word with no upper limit. It also sets the
    // allow-extra-args mark by which ReadCall recognises a repeating positional.
    if (repeats) option->expected(-1)->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    return option;
}

CLI::Option* AddRead(CLI::App& app, const std::string& names, const std::string& valueName, const std::string& help,
                     std::string (*read)(const std::string& word)) {
    return AddValue(app, names, valueName, help)->transform(Reader(read));
}

// `given_` holds options, not spellings, so "-o" and "--output" give the same answer. It is filled
// before CLI11 parses, which lets Before checks use it.
bool Call::Has(std::string_view name) const {
    const CLI::Option* option = app_->get_option_no_throw(std::string(name));
    return option && given_.count(option) > 0;
}

// Unlike Has, this throws for a name the App does not declare.
CLI::Option& Call::OptionNamed(std::string_view name) const {
    return *app_->get_option(std::string(name));
}

// Works only for options made by AddExtension, since it reads the list back from their validator.
OutputFile Call::OutputFileOf(CLI::Option& option) {
    OutputFile file{option.as<std::string>(), 0};
    const std::string extension = LowerExtension(file.Path);
    const std::string list = option.get_validator(kExtensionValidator)->get_description();
    // Walks the list word by word. With ".png .jpg" and a.JPG, the first word (0 to 4) differs,
    // Format becomes 1, and the second (5 to 9) matches and ends the loop at Format 1.
    for (std::size_t at = 0, end; at <= list.size(); at = end + 1, ++file.Format) {
        end = std::min(list.find(' ', at), list.size());
        if (list.compare(at, end - at, extension) == 0) break;
    }
    return file;
}

std::optional<Call> ReadCall(CLI::App& app, const Command& command, std::span<const std::string> args) {
    Call call;
    call.app_ = &app;
    // The words CLI11 reads: each option once, the last value given, then the positional
    // arguments after "--", so no word of theirs is taken for an option.
    std::map<const CLI::Option*, std::string> values;
    // The map sorts by address, so this keeps the order in which the options first appeared.
    std::vector<const CLI::Option*> order;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& word = args[i];
        if (optionsEnded || !LooksLikeOption(word)) {
            call.words_.push_back(word);
            continue;
        }
        if (word == "--") {
            optionsEnded = true;
            continue;
        }
        // Help wins over whatever follows it, but a mistake in an earlier word has already been
        // thrown.
        if (IsHelp(word)) return std::nullopt;
        const CLI::Option* option = app.get_option_no_throw(word);
        if (!option || option->get_positional()) throw UsageError("unknown option '" + word + "'");
        if (std::find(order.begin(), order.end(), option) == order.end()) order.push_back(option);
        call.given_.insert(option);
        // Flags end here: they take no value and get no entry in `values`.
        if (option->get_expected_max() == 0) continue;
        if (i + 1 >= args.size()) throw UsageError("option '" + word + "' needs a value");
        // Two outputs cannot both be meant, and silently taking the last could write where
        // the user did not look.
        if (MainName(*option) == "-o" && values.count(option))
            throw UsageError("option '" + word + "' is given twice: a command writes one output");
        // Steps over the value as well, so a value is never itself read as an option, as "--" or
        // as a call for help.
        values[option] = args[++i];
    }

    std::vector<const CLI::Option*> positionals;
    for (const CLI::Option* option : app.get_options()) {
        if (option->get_positional()) positionals.push_back(option);
    }
    // Only the last positional is asked, so a repeating one must be declared last.
    const bool repeats = !positionals.empty() && positionals.back()->get_allow_extra_args();
    // The number of words is also the index of the first positional left without one: one word for
    // two positionals names positionals[1].
    if (call.words_.size() < positionals.size())
        throw UsageError("missing argument " + positionals[call.words_.size()]->get_name(true));
    if (!repeats && call.words_.size() > positionals.size())
        throw UsageError("unexpected argument '" + call.words_[positionals.size()] + "'");

    // Has and Words already work in these checks, but Get would not see the values given, as the
    // parse comes later.
    for (const auto check : command.Before) check(call);

    // For "a.bin --json b.json" the list becomes --json, b.json, --, a.bin.
    std::vector<std::string> words;
    for (const CLI::Option* option : order) {
        words.push_back(MainName(*option));
        if (values.count(option)) words.push_back(values[option]);
    }
    words.emplace_back("--");
    words.insert(words.end(), call.words_.begin(), call.words_.end());
    // CLI11 takes a vector of arguments from its back, so the first word has to come last.
    std::reverse(words.begin(), words.end());
    try {
        app.parse(words);
    } catch (const CLI::RequiredError& e) {
        // Names the first missing option in the order of declaration, spelled as in the tool's
        // other messages. RequiredError is itself a ParseError, so its handler must stand first.
        for (const CLI::Option* option : app.get_options())
            if (option->get_required() && option->count() == 0) throw UsageError("missing option " + MainName(*option));
        throw UsageError(e.what());
    } catch (const CLI::ParseError& e) {
        // Nothing else of CLI11's is expected after the words were sorted; should it come,
        // it is still a mistake in the call.
        throw UsageError(e.what());
    }
    // Every value can be read by now, and a refusal here still comes before the command's Run.
    for (const auto check : command.After) check(call);
    return call;
}

}  // namespace velmora::cli
