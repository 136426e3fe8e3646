// What the action commands (sheet, animate, frames) share: the direction, the
// render options and output names, and running the core with the input named in errors.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/export/actionframes.h"
#include "core/render/rendersettings.h"
#include "cliargs.h"
#include "clicommon.h"
#include "renderoptions.h"

namespace velmora::cli {

// A macro so that it joins the commands' help literals.
#define VELMORA_LIBRARY_INPUT_HELP                                                  \
    "  --body B --action A     read action A of body B from the library INPUT, a folder\n" \
    "                          of extracted files, a folder of AnimationFrame*.uop\n"      \
    "                          archives, or one .uop archive\n"

// The action a command works on (the BIN file INPUT, or --body/--action of the library
// INPUT) with what its outputs say about where it came from.
struct ActionInput {
    LoadedAnimation Anim;
    std::string Name;  // how messages call it
    ActionOrigin Origin;
};
ActionInput LoadActionInput(const ParsedArgs& parsed, const std::string& input);

// "all" (when allowed) or 0..4; anything else is a UsageError.
std::int32_t ParseDirection(const std::string& text, bool allowAll);

// A whole number within [low, high]; anything else is a UsageError naming the option.
std::int32_t ParseBoundedInteger(const std::string& option, const std::string& text, std::int32_t low,
                                 std::int32_t high);

// True when the path's extension is `extension` (".png"), in any case.
bool HasExtension(const std::string& path, const std::string& extension);

// Runs a step that reads the animation; an Error from it becomes a Failure naming `file`.
// Errors that already name an output file pass through as they are.
void RunOnInput(const std::string& file, const std::function<void()>& step);

}  // namespace velmora::cli
