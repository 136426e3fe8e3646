// What a library source reads, handed to the output guard: a folder of extracted files,
// or the archives and their folder.
#pragma once

#include <filesystem>
#include <functional>

#include "core/base/outputguard.h"
#include "core/library/animationsource.h"

namespace velmora {

// Adds everything `source` reads to `guard`.
void GuardLibraryInputs(const AnimationSource& source, OutputGuard& guard);

// The same for the library a path names, read as OpenAnimationSource reads it.
void GuardLibraryInputs(const std::filesystem::path& root, OutputGuard& guard);

// Says whether a file found where a writer is about to write is that writer's own
// earlier output, which it may replace: `relative` is its path below the folder written
// into ("000100/04.bin", "AnimationFrame1.uop"), `file` where it lies.
using EarlierOutput = std::function<bool(const std::filesystem::path& relative, const std::filesystem::path& file)>;

// For a writer that reads nothing (the demo), what Velmora would read in and around the
// folder it writes into, added to `guard`: the folder itself when a file of its body
// folders or one of its archives is not `earlier` output (a library's or the game's
// files never become the demo's), and every folder above it that holds a library or
// archives (nothing is written inside them). The folder may not exist yet.
//
// Above the folder, a library is a folder with a body folder holding a file named as
// an action ("NN.bin"), not any numeric folder: a folder such as ~/2024 would otherwise
// make the home folder a library and refuse every output below it.
void GuardLibrariesAround(const std::filesystem::path& folder, const EarlierOutput& earlier, OutputGuard& guard);

}  // namespace velmora
