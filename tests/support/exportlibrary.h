// Small generated libraries for the export tests, written with the core's BIN writer.
// Shared by the core, command-line and window tests so all three export the very same files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "support/binlayout.h"

namespace velmora::exporttest {

// An action of `frames` frames. Frame i is (2 + i % 4) x (1 + i % 3) pixels, drawn from
// a palette of its own per action (seeded by `action`), on a 16 x 16 canvas.
testsupport::BinLayout ActionLayout(std::int32_t action, std::int32_t frames);

// Writes ActionLayout(action, frames) as <root>/<bodyFolder>/<NN>.bin and returns its path.
std::filesystem::path WriteAction(const std::filesystem::path& root, const std::string& bodyFolder,
                                  std::int32_t action, std::int32_t frames);

// The names of the files in a folder, sorted; empty when it does not exist.
std::vector<std::string> FileNames(const std::filesystem::path& folder);

}  // namespace velmora::exporttest
