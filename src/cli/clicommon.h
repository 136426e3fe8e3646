// What several commands share: loading an animation with the tool's error texts,
// reading numbers, and writing to standard output.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/format/animdata.h"
#include "cliargs.h"

namespace velmora::cli {

inline constexpr const char* kToolName = "velmora-cli";

// Loads FILE.bin; throws Failure with a text naming the file and the cause.
LoadedAnimation LoadAnimation(const std::string& file);

// The options that name an action inside a library instead of a BIN file.
inline constexpr const char* kBodyOption = "--body";
inline constexpr const char* kActionOption = "--action";

// The animation a command works on: the BIN file INPUT, or with --body and --action that
// action of the library INPUT. Name is how messages call it.
struct InputAnimation {
    LoadedAnimation Anim;
    std::string Name;
};
InputAnimation LoadInputAnimation(const ParsedArgs& parsed, const std::string& input);

// Nothing the command reads is written: a Failure, before anything is written, when
// one of the `files` or `folders` (outputs that are folders) would land on the input
// INPUT (with --body and --action the library INPUT, else the BIN file and the library
// above its body folder), through whatever path. A folder output is not the folder
// that holds the BIN file INPUT either.
void GuardOutputs(const ParsedArgs& parsed, const std::string& input, const std::vector<std::string>& files,
                  const std::vector<std::string>& folders = {});

// A signed 32-bit integer, or UsageError "'<text>' is not a valid integer value".
std::int32_t ParseInteger(const std::string& text);

// Throws Failure unless `frame` names a frame of the animation.
void CheckFrameIndex(const LoadedAnimation& anim, std::int32_t frame, const std::string& file);

// Writes the bytes to standard output as they are.
void PrintOut(std::string_view text);

// Writes "velmora-cli: <text>" and a line end to standard error, control characters
// in the text shown escaped.
void PrintError(std::string_view text);

}  // namespace velmora::cli
