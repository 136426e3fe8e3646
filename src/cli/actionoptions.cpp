/*
 * Turns command-line arguments into a loaded action and its origin, offers the direction choice,
 * and puts the input's name before errors raised while working on it.
 */
#include "actionoptions.h"

#include <filesystem>

#include "core/base/types.h"

namespace velmora::cli {

ActionInput LoadActionInput(const Call& call, const std::string& input) {
    InputAnimation loaded = LoadInputAnimation(call, input);
    // Only Anim is moved out, so loaded.Name can still be read below.
    ActionInput result{std::move(loaded.Anim), loaded.Name, ActionOriginOfPath(input)};
    // An action inside a library is named by the numbers given, whatever the library's kind.
    if (const std::optional<LibraryAction> asked = LibraryActionOf(call)) {
        result.Origin.Body = asked->Body;
        result.Origin.Action = asked->Action;
        result.Origin.File = std::filesystem::path(loaded.Name).filename().string();
        // A name ending in 04.bin gives File 04.bin and Stem 04.
        result.Origin.Stem = std::filesystem::path(loaded.Name).stem().string();
    }
    return result;
}

void AddDirection(CLI::App& app, bool allowAll, std::int32_t fallback, const std::string& help) {
    std::vector<Choice> directions;
    if (allowAll) directions.push_back({"all", kAllDirections});
    for (std::int32_t d = 0; d < 5; ++d) directions.push_back({std::to_string(d), d});
    // With allowAll the message ends "is not all or one of 0 to 4".
    AddChoice(app, "--direction", "D", directions, fallback, help,
              std::string("direction '{value}' is not ") + (allowAll ? "all or " : "") + "one of 0 to 4");
}

void RunOnInput(const std::string& file, const std::function<void()>& step) {
    try {
        step();
    } catch (const Error& e) {
        // Both branches add the prefix; file goes along as second argument only when the error
        // names no file yet.
        throw e.File().empty() ? e.Within(file + ": ", file) : e.Within(file + ": ");
    }
}

}  // namespace velmora::cli
