// A command's call as its run function receives it: the positional arguments and every
// option's value, each read and checked once from the command's entry.
#pragma once

#include <map>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "commands.h"
#include "option.h"

namespace velmora::cli {

class Call {
public:
    // The positional words as given.
    const std::vector<std::string>& Words() const { return words_; }
    const std::string& Word(std::size_t index) const { return words_.at(index); }
    // A positional argument's value, as its entry reads it.
    template <typename T>
    T Positional(std::size_t index) const {
        return As<T>(positionals_.at(index));
    }

    // Whether the option was given.
    bool Has(std::string_view name) const { return values_.count(std::string(name)) > 0; }
    bool Has(const Option& option) const { return Has(option.Name); }

    // The value given, or nothing.
    template <typename T>
    std::optional<T> Find(std::string_view name) const {
        const auto it = values_.find(std::string(name));
        if (it == values_.end()) return std::nullopt;
        return As<T>(it->second);
    }
    template <typename T>
    std::optional<T> Find(const Option& option) const {
        return Find<T>(option.Name);
    }
    // The value given, else the option's default.
    template <typename T>
    T Get(const Option& option) const {
        if (auto value = Find<T>(option.Name)) return *value;
        if (!option.Default) throw std::logic_error("the option " + option.Name + " has no default");
        return As<T>(*option.Default);
    }

private:
    friend std::optional<Call> ReadCall(const Command& command, std::span<const std::string> args);

    template <typename T>
    static T As(const OptionValue& value) {
        if constexpr (std::is_enum_v<T>)
            return static_cast<T>(std::get<std::int32_t>(value));
        else
            return std::get<T>(value);
    }

    std::vector<std::string> words_;
    std::vector<OptionValue> positionals_;
    std::map<std::string, OptionValue> values_;
};

// The prologue of every command: sorts the words, then checks the positional arguments'
// count, reads each of them and each option given, checks the options' rules and that
// the required ones were given, all before anything is read or written. Nothing when the
// call asks for help. Throws UsageError for the first mistake.
std::optional<Call> ReadCall(const Command& command, std::span<const std::string> args);

}  // namespace velmora::cli
