// Putting built actions into a copy of the game's archives: every AnimationFrame*.uop of
// a folder is written to the output folder anew, in which each action of an overlay
// folder (<overlay>/<body>/<NN>.bin, the extracted-library layout) replaces the entry of
// that body and action, or, when no archive holds one, is added to the last archive.
// Entries that are not replaced keep their stored bytes, their table record and their
// place in the table, so a compressed entry stays compressed; nothing of a replaced
// entry is kept, so patching the same action again does not grow the archive.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/base/filewrite.h"
#include "core/format/uoparchive.h"

namespace velmora {

struct PatchSummary {
    std::vector<std::filesystem::path> Archives;  // the archives written, in the folder's order
    // One line per action replaced or added ("Replaced 000400/04.bin in AnimationFrame1.uop"),
    // in body and action order, after notes on overlay files left out.
    std::vector<std::string> Lines;
};

// Refuses an output folder that is, or lies in, the archive folder or the overlay (the
// game's files and the overlay are only read), a folder without archives, an overlay
// without actions, an overlay file that does not load as a BIN, and two overlay files for
// one action (04.bin and 4.bin), before anything is written. The archives are put in place
// together once all are written: a patch that fails or is stopped leaves the set that
// was there. Throws Error naming the file and the cause.
PatchSummary PatchArchives(const std::filesystem::path& archiveFolder, const std::filesystem::path& overlay,
                           const std::filesystem::path& outDir, const UopLimits& limits = {},
                           const WriteOptions& write = {});

}  // namespace velmora
