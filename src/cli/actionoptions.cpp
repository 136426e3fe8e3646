#include "actionoptions.h"

#include <filesystem>

#include "core/base/types.h"
#include "clicommon.h"
#include "renderoptions.h"

namespace velmora::cli {

ActionInput LoadActionInput(const ParsedArgs& parsed, const std::string& input) {
    InputAnimation loaded = LoadInputAnimation(parsed, input);
    ActionInput result{std::move(loaded.Anim), loaded.Name, ActionOriginOfPath(input)};
    // An action inside a library is named by the numbers given, whatever the library's kind.
    if (parsed.Value(kBodyOption) && parsed.Value(kActionOption)) {
        result.Origin.Body = ParseInteger(*parsed.Value(kBodyOption));
        result.Origin.Action = ParseInteger(*parsed.Value(kActionOption));
        result.Origin.File = std::filesystem::path(loaded.Name).filename().string();
        result.Origin.Stem = std::filesystem::path(loaded.Name).stem().string();
    }
    return result;
}

std::int32_t ParseDirection(const std::string& text, bool allowAll) {
    if (allowAll && text == "all") return -1;
    if (text.size() == 1 && text[0] >= '0' && text[0] <= '4') return text[0] - '0';
    throw UsageError("direction '" + text + "' is not " + (allowAll ? "all or " : "") + "one of 0 to 4");
}

std::int32_t ParseBoundedInteger(const std::string& option, const std::string& text, std::int32_t low,
                                 std::int32_t high) {
    const std::int32_t value = ParseInteger(text);
    if (value < low || value > high)
        throw UsageError(option + " " + text + " is not within " + std::to_string(low) + " to " + std::to_string(high));
    return value;
}

bool HasExtension(const std::string& path, const std::string& extension) {
    std::string actual = std::filesystem::path(path).extension().string();
    for (char& c : actual)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return actual == extension;
}

void RunOnInput(const std::string& file, const std::function<void()>& step) {
    try {
        step();
    } catch (const Error& e) {
        throw Failure(file + ": " + e.what());
    }
}

}  // namespace velmora::cli
