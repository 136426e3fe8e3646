// The actions the benchmarks draw, built with the BIN writer: a creature-like blob that
// sways over a 150 x 150 canvas, and the pieces such actions are made of.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/format/animdata.h"
#include "core/format/binwriter.h"

namespace velmora::bench {

// An action with no frames yet on a side x side canvas standing on its baseline (x from
// -side/2, y from -side to -1), as creatures stand.
BinFileContents EmptyAction(std::int16_t side);

// A w x h frame at (x, y) whose cell at (col, row) is `cell(col, row)`.
BinFrameContents DrawnFrame(std::int16_t x, std::int16_t y, std::int32_t w, std::int32_t h,
                            const std::function<BinCell(std::int32_t, std::int32_t)>& cell);

// 50 frames of a blob shaded from 256 palette entries that sways from frame to frame on a
// 150 x 150 canvas; `edges` gives its outline edge pixels (the weights the blend modes use).
BinFileContents SwayingAction(bool edges);

// An action as the core loads it.
LoadedAnimation Loaded(const BinFileContents& layout);

// A library in the temporary folder under `name`, kept between runs: bodies 100,
// 101, ... each with actions 0 .. actions-1, whose file is `action(body index, action)`.
// Built under a private name and renamed into place, so a run cut short leaves no half
// library behind.
const std::filesystem::path& KeptLibrary(const std::string& name, int bodies, int actions,
                                         const std::function<std::vector<std::uint8_t>(int body, int action)>& action);

}  // namespace velmora::bench
