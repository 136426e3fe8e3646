// An action as one sprite sheet: the frames on a grid, one row per direction, and
// a JSON description of where each frame lies and where its origin is.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/base/filewrite.h"
#include "core/base/types.h"
#include "core/export/actionframes.h"
#include "core/format/animdata.h"
#include "core/render/rendersettings.h"

namespace velmora {

struct SheetOptions {
    std::int32_t Direction = kAllDirections;
    std::int32_t Spacing = 0;  // transparent pixels between neighbouring cells
};

struct SheetCell {
    FrameSlot Slot;
    std::int32_t X = 0;  // the cell's top-left corner on the sheet
    std::int32_t Y = 0;
};

struct SpriteSheet {
    Bitmap32 Picture;  // straight (not premultiplied) alpha
    CommonCanvas Cell;
    std::int32_t Spacing = 0;
    std::int32_t Direction = kAllDirections;
    std::int32_t Columns = 0;
    std::int32_t Rows = 0;
    std::vector<SheetCell> Cells;  // in file order
    // The animation's box as the file states it, so that a build from the sheet keeps the canvas.
    std::int16_t MainInitX = 0;
    std::int16_t MainInitY = 0;
    std::int16_t MainEndX = 0;
    std::int16_t MainEndY = 0;
};

// Draws the chosen frames and lays them out: a row per direction (the frames past
// the five directions, if any, in a last row of their own; an action of fewer than
// five frames has only that row). Throws Error for a spacing outside
// 0..limits.MaxSpacing, a sheet over the bitmap limits, and as PlanAction does.
SpriteSheet BuildSpriteSheet(const LoadedAnimation& anim, const SheetOptions& options,
                             const RenderSettings& settings, const ActionLimits& limits = {},
                             const WorkObserver& observer = {});

// The sheet's layout without drawing it: cells, rows, columns and the picture's size,
// with no pixels. Throws Error as BuildSpriteSheet does.
SpriteSheet PlanSpriteSheet(const LoadedAnimation& anim, const SheetOptions& options, const ActionLimits& limits = {});

// BuildSpriteSheet and WriteSpriteSheet in one, holding one row of cells and one cell
// instead of the whole sheet and its PNG: each row of cells is drawn when the PNG
// encoder reaches it, and the encoded bytes go straight to the file. The same files
// as the two steps; `observer` hears of each cell drawn and may stop there. A frame that cannot
// be drawn is an Error beginning "<inputName>: " (when given), as the files' errors
// name the file they were writing.
void DrawAndWriteSpriteSheet(const LoadedAnimation& anim, const SheetOptions& options, const RenderSettings& settings,
                             const ActionOrigin& origin, const std::filesystem::path& pngPath,
                             const std::filesystem::path& jsonPath, const std::string& inputName = {},
                             const ActionLimits& limits = {}, const WorkObserver& observer = {},
                             int compressionLevel = kPngCompression, const WriteOptions& write = {});

// The description that goes beside the sheet, as JSON text. `imageName` is the
// sheet's file name as the JSON refers to it.
std::string SpriteSheetJson(const SpriteSheet& sheet, const ActionOrigin& origin, const RenderSettings& settings,
                            const std::string& imageName);

// Writes the sheet's PNG and the JSON (when `jsonPath` is not empty) as a pair: both
// or, on any failure, neither (the files there before stay whole); the JSON names the
// PNG by its path relative to the JSON's folder. Throws Error naming the file that
// cannot be encoded or written.
void WriteSpriteSheet(const SpriteSheet& sheet, const ActionOrigin& origin, const RenderSettings& settings,
                      const std::filesystem::path& pngPath, const std::filesystem::path& jsonPath,
                      int compressionLevel = kPngCompression, const WriteOptions& write = {});

}  // namespace velmora
