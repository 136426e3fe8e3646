// Putting built actions into a copy of the game's archives: every AnimationFrame*.uop of
// a folder is copied to the output folder byte for byte, except that each action of an
// overlay folder (<overlay>/<body>/<NN>.bin, the extracted-library layout) replaces the
// entry of that body and action, or, when no archive holds one, is added to the last
// archive. Entries that are not replaced keep their stored bytes and their place, so a
// compressed entry stays compressed; the replaced entry's old bytes stay unreferenced
// in the file.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/format/uoparchive.h"

namespace velmora {

struct PatchSummary {
    std::vector<std::filesystem::path> Archives;  // the archives written, in the folder's order
    // One line per action replaced or added ("Replaced 000400/04.bin in AnimationFrame1.uop"),
    // in body and action order, after notes on overlay files left out.
    std::vector<std::string> Lines;
};

// Refuses an output folder that is, or lies in, the archive folder or the overlay (the
// game's files and the overlay are only read), a folder without archives, and an overlay
// without actions. Writes each archive atomically. Throws Error naming the file and the cause.
PatchSummary PatchArchives(const std::filesystem::path& archiveFolder, const std::filesystem::path& overlay,
                           const std::filesystem::path& outDir, const UopLimits& limits = {});

}  // namespace velmora
