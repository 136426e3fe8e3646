// What the action commands (sheet, animate, frames) share: the direction option, and
// running the core with the input named in errors.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/export/actionframes.h"
#include "clicommon.h"
#include "commandline.h"

namespace velmora::cli {

// The action a command works on (the BIN file INPUT, or --body/--action of the library
// INPUT) with what its outputs say about where it came from.
struct ActionInput {
    LoadedAnimation Anim;
    std::string Name;  // how messages call it
    ActionOrigin Origin;
};
ActionInput LoadActionInput(const Call& call, const std::string& input);

// --direction D: "all" (kAllDirections, when allowed) or 0..4, `fallback` when not given.
void AddDirection(CLI::App& app, bool allowAll, std::int32_t fallback, const std::string& help);

// Runs a step that reads the animation; an Error from it keeps its code and is told as
// happening in `file`.
void RunOnInput(const std::string& file, const std::function<void()>& step);

}  // namespace velmora::cli
