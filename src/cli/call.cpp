/*
 * Turns the sorted words of one command into a Call, or into nothing when help was asked.
 * ParseArgs splits the words; ReadCall then checks the positional count, reads the positionals,
 * and walks the options in stage order for rules, required ones and values. The first mistake
 * throws, so no half-read Call gets out.
 */
#include "call.h"

#include <algorithm>

#include "cliargs.h"

namespace velmora::cli {

std::optional<Call> ReadCall(const Command& command, std::span<const std::string> args) {
    const ParsedArgs parsed = ParseArgs(args, command.Options);
    if (parsed.Help) return std::nullopt;

    Call call;
    call.words_ = parsed.Positionals;
    const std::vector<Positional>& expected = command.Positionals;
    const bool repeats = !expected.empty() && expected.back().Repeats;
    if (call.words_.size() < expected.size()) throw UsageError("missing argument " + expected[call.words_.size()].Name);
    if (!repeats && call.words_.size() > expected.size())
        throw UsageError("unexpected argument '" + call.words_[expected.size()] + "'");
    for (std::size_t i = 0; i < call.words_.size(); ++i) {
        // Words past the last declared argument use its entry: with two declared and the second
        // repeating, words 0 to 3 use entries 0, 1, 1, 1.
        const Positional& positional = expected[std::min(i, expected.size() - 1)];
        call.positionals_.push_back(positional.Read ? positional.Read(call.words_[i]) : OptionValue(call.words_[i]));
    }

    // Every option given is known before the first rule asks about one; values are read in turn.
    for (const std::string& flag : parsed.Flags) call.values_[flag] = true;
    // Still the raw word: a rule that runs before this option's turn finds the string, not the
    // read value.
    for (const auto& [name, word] : parsed.Values) call.values_[name] = word;
    std::vector<const Option*> order;
    for (const Option& option : command.Options) order.push_back(&option);
    std::stable_sort(order.begin(), order.end(),
                     [](const Option* a, const Option* b) { return a->CheckStage < b->CheckStage; });
    for (const Option* option : order) {
        // Runs for options that were not given too, so a rule can demand or forbid one.
        if (option->Rule) option->Rule(call);
        if (!call.Has(*option)) {
            if (option->Required) throw UsageError("missing option " + option->Name);
            continue;
        }
        if (option->TakesValue() && option->Read)
            call.values_[option->Name] = option->Read(*parsed.Value(option->Name));
    }
    return call;
}

}  // namespace velmora::cli
