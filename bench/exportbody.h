// A realistic body for the export benchmarks: 22 actions of 50 frames of about
// 150 x 150 pixels, a shaded creature outline with edge pixels, in a library folder made
// once per machine and kept.
#pragma once

#include <filesystem>

namespace velmora::bench {

constexpr int kExportActions = 22;
constexpr int kExportFramesPerAction = 50;

// The library root; its body folder is "000100".
const std::filesystem::path& ExportBodyLibrary();

}  // namespace velmora::bench
