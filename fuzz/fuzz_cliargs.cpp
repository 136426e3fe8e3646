// Feeds arbitrary argument lists to velmora-cli's argument parser and the readers of
// its values (frame numbers, blend modes, colours, output names). The first byte picks
// the option table of one of the commands, as the commands themselves parse with it;
// the rest is split at zero bytes into arguments.
// Every outcome must be a parsed call or a UsageError: nothing else may escape.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "cliargs.h"
#include "clicommon.h"
#include "optiontables.h"
#include "renderoptions.h"
#include "fuzztarget.h"

namespace {

using velmora::cli::OptionSpec;

const std::array<std::string, 2> kPositionals = {"FILE.bin", "FRAME"};

void Check(bool promise) {
    if (!promise) std::abort();
}

bool Known(std::span<const OptionSpec> table, const std::string& name, bool takesValue) {
    for (const OptionSpec& o : table)
        if (o.Name == name && o.TakesValue == takesValue) return true;
    return false;
}

template <typename F>
void Tolerate(F&& read) {
    try {
        read();
    } catch (const velmora::cli::UsageError&) {
    } catch (const velmora::cli::Failure&) {
    }
}

}  // namespace

int velmora::fuzz::FuzzCliArgs(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const auto& commands = velmora::cli::AllCommandOptions();
    const std::span<const OptionSpec> table = commands[data[0] % commands.size()].Options;
    std::vector<std::string> args(1);
    for (std::size_t i = 1; i < size; ++i) {
        if (data[i] == 0) args.emplace_back();
        else args.back().push_back(char(data[i]));
    }
    velmora::cli::ParsedArgs parsed;
    try {
        parsed = velmora::cli::ParseArgs(args, table);
    } catch (const velmora::cli::UsageError& e) {
        Check(e.what()[0] != '\0');
        return 0;
    }
    for (const auto& [name, value] : parsed.Values) Check(Known(table, name, true));
    for (const std::string& flag : parsed.Flags) Check(Known(table, flag, false));
    Check(parsed.Positionals.size() <= args.size());

    Tolerate([&] { velmora::cli::RequirePositionals(parsed, kPositionals); });
    Tolerate([&] { (void)velmora::cli::RequireValue(parsed, "-o"); });
    for (const std::string& word : parsed.Positionals) {
        Tolerate([&] { (void)velmora::cli::ParseInteger(word); });
        Tolerate([&] { (void)velmora::cli::PictureFormatOf(word); });
    }
    for (const auto& option : parsed.Values) {
        const std::string& value = option.second;
        Tolerate([&] { (void)velmora::cli::ParseBlendMode(value); });
        Tolerate([&] { Check((velmora::cli::ParseScrollBarColor(value) >> 24) == 0xFF); });
        Tolerate([&] { (void)velmora::cli::PictureFormatOf(value); });
    }
    return 0;
}

VELMORA_FUZZ_ENTRY(velmora::fuzz::FuzzCliArgs)
