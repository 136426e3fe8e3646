// What several commands share: the output and library options, loading an animation with
// the tool's error texts, guarding the outputs, and writing to standard output.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/format/animdata.h"
#include "commandline.h"

namespace velmora::cli {

inline constexpr const char* kToolName = "velmora-cli";

inline constexpr const char* kOutputOption = "-o";

// -o (or --output), required.
CLI::Option* AddOutput(CLI::App& app, const std::string& valueName, const std::string& help);
// The same for a file whose extension is one of `extensions` (see AddExtension).
CLI::Option* AddOutputFile(CLI::App& app, const std::string& valueName, const std::vector<std::string>& extensions,
                           const std::string& help, const std::string& otherwise);

// --body B and --action A, which name an action inside a library instead of a BIN file.
// The help shows them as one row or two.
enum class LibraryInputRows { Joined, Separate };
void AddLibraryInput(CLI::App& app, LibraryInputRows rows);
// Both or neither: a command's After check, so the other options are read first.
void BodyAndActionGoTogether(const Call& call);

// Loads FILE.bin; throws Error with a text naming the file and the cause.
LoadedAnimation LoadAnimation(const std::string& file);

// The body and action --body and --action name, when given.
struct LibraryAction {
    std::int32_t Body = 0;
    std::int32_t Action = 0;
};
std::optional<LibraryAction> LibraryActionOf(const Call& call);

// The animation a command works on: the BIN file INPUT, or with --body and --action that
// action of the library INPUT. Name is how messages call it.
struct InputAnimation {
    LoadedAnimation Anim;
    std::string Name;
};
InputAnimation LoadInputAnimation(const Call& call, const std::string& input);

// Nothing the command reads is written: an Error, before anything is written, when
// one of the `files` or `folders` (outputs that are folders) would land on the input
// INPUT (with --body and --action the library INPUT, else the BIN file and the library
// above its body folder), through whatever path. A folder output is not the folder
// that holds the BIN file INPUT either.
void GuardOutputs(const Call& call, const std::string& input, const std::vector<std::string>& files,
                  const std::vector<std::string>& folders = {});

// Throws Error (BadValue) unless `frame` names a frame of the animation.
void CheckFrameIndex(const LoadedAnimation& anim, std::int32_t frame, const std::string& file);

// Writes lines to standard output. Every control character but the line ends is written
// out escaped (as PrintError does), so a name from the disk or the command line that
// a command forgot to escape can still not move the cursor or clear the terminal.
void PrintOut(std::string_view text);

// Writes one line and its line end to standard output, every control character in it
// escaped, a line end too: for lines that show names, which cannot split or forge one.
void PrintLine(std::string_view line);

// Writes "velmora-cli: <text>" and a line end to standard error, control characters
// in the text shown escaped.
void PrintError(std::string_view text);

}  // namespace velmora::cli
