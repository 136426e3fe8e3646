// What a library source reads, handed to the output guard: a folder of extracted files,
// or the archives and their folder.
#pragma once

#include <filesystem>

#include "core/base/outputguard.h"
#include "core/library/animationsource.h"

namespace velmora {

// Adds everything `source` reads to `guard`.
void GuardLibraryInputs(const AnimationSource& source, OutputGuard& guard);

// The same for the library a path names, read as OpenAnimationSource reads it.
void GuardLibraryInputs(const std::filesystem::path& root, OutputGuard& guard);

}  // namespace velmora
