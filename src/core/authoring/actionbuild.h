// Building one BIN action file from pictures an author drew: read the input, build the
// action, refuse an output that would land on something read, and write it. Every front
// end's build runs this one function.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/authoring/actioninput.h"
#include "core/base/filewrite.h"
#include "core/base/outputguard.h"
#include "core/base/workobserver.h"
#include "core/picture/actionbin.h"

namespace velmora {

struct ActionBuildJob {
    std::filesystem::path Input;   // a sheet's JSON (Velmora's or Aseprite's) or a folder of frames
    std::filesystem::path Output;  // the BIN file to write
    BuildInputOptions InputOptions;
    // Taken as given except three: the box is the input's (none when it states none),
    // solid frames are refused, and the observer's Cancel, when set, is the one asked.
    ActionBuildOptions Options;
    // What the caller already knows must not be written (a library it shows, the
    // input as it named it); every file and folder the build reads is added to it.
    OutputGuard Guard;
    // The output's folder is made when missing (a suggested body folder of its own).
    bool MakeOutputFolder = false;
    WriteOptions Write;  // handed to the output's writer
};

// What a build found and made, as far as it got.
struct ActionBuildSummary {
    std::string Kind;  // the input's kind: "Velmora sprite sheet", "frames folder", ...
    std::size_t Frames = 0;
    std::string Colours;  // ColourReport of the built action
    std::vector<std::string> Warnings;
};

// What the caller of a build hears: a progress report as each of the three stages
// begins, 0 "Reading <input>", 1 "Building <n> frames", 2 "Writing <output>", and 3 with
// no text after the write; the warnings as log lines right before Writing. A stop asked
// by then at the latest ends the build before that stage's work with an Error of code
// Cancelled (kBuildCancelledText); nothing is written then.
inline constexpr std::int64_t kActionBuildStages = 3;

inline constexpr const char* kBuildCancelledText = "The build was cancelled.";

// Throws Error naming the file and the cause: the input's, the guard's refusal, the
// write's, and Cancelled for a stop.
ActionBuildSummary BuildActionFile(const ActionBuildJob& job, const WorkObserver& observer = {});

}  // namespace velmora
