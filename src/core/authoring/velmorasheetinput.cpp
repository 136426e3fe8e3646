// Velmora's own sprite sheet: the JSON lists every cell with its frame's index in the
// file and its anchor, and states the animation's box.
#include <algorithm>
#include <memory>

#include "core/authoring/sheetreaders.h"

namespace velmora {

// Settles all it can from the JSON before the picture is loaded: the cells are read, sorted by
// file index and checked for duplicates and equal sizes. Only the check against the sheet's edges
// needs the loaded picture. No frame is cut here; the returned frames hold callbacks that cut one
// cell when asked for it. An empty list passes every check and gives no frames.
BuildInput ReadVelmoraSheet(const InputJson& json, const JsonFields& fields, const SheetPictureLoader& load,
                             const BuildInputOptions& options) {
    const std::string imageName = fields.FileName(fields.Object(json, "image", ""), "file", "image");
    const InputJson& frames = fields.Object(json, "frames", "");
    if (!frames.is_array()) fields.Fail("frames is not a list");
    if (frames.size() > kMaxActionFrames) fields.Fail("frames lists more frames than a BIN file holds");

    struct Cell {
        std::int32_t FileIndex, X, Y, Width, Height;
        AnchorPoint Anchor;
    };
    std::vector<Cell> cells;
    FrameBudget budget(fields, options);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const std::string where = "frames[" + std::to_string(i) + "]";
        const InputJson& frame = frames[i];
        const InputJson& rect = fields.Object(frame, "rect", where);
        const InputJson& anchor = fields.Object(frame, "anchor", where);
        Cell cell{fields.NonNegative(frame, "file_index", where),
                  fields.NonNegative(rect, "x", where + ".rect"),
                  fields.NonNegative(rect, "y", where + ".rect"),
                  fields.NonNegative(rect, "width", where + ".rect"),
                  fields.NonNegative(rect, "height", where + ".rect"),
                  {fields.Integer(anchor, "x", where + ".anchor"), fields.Integer(anchor, "y", where + ".anchor")}};
        // Counted before the cell is kept, so the limits apply while the list is still being read.
        budget.Add(cell.Width, cell.Height);
        cells.push_back(cell);
    }
    // The JSON may list cells in any order. Sorting also puts equal indices side by side, so the
    // next loop need only compare neighbours. Gaps are accepted: indices 0, 2 and 5 become frames
    // 0, 1 and 2 but keep their own numbers in names.
    std::stable_sort(cells.begin(), cells.end(), [](const Cell& a, const Cell& b) { return a.FileIndex < b.FileIndex; });
    for (std::size_t i = 1; i < cells.size(); ++i)
        if (cells[i].FileIndex == cells[i - 1].FileIndex)
            fields.Fail("two cells are frame " + std::to_string(cells[i].FileIndex) + " of the file");
    // Holds its own copy of the image name, because the lambda is copied into callbacks used after
    // this function returns.
    auto name = [imageName](const Cell& cell) { return imageName + ", frame " + std::to_string(cell.FileIndex); };
    // Every cell the size the JSON gives the cells (the first cell's in a JSON without
    // one), unless the frames are cropped on purpose.
    if (!options.CroppedFrames && !cells.empty()) {
        std::string reference = name(cells.front());
        std::int64_t width = cells.front().Width, height = cells.front().Height;
        if (const InputJson* size = fields.Optional(json, "cell")) {
            reference = "the cells the JSON states";
            width = fields.NonNegative(*size, "width", "cell");
            height = fields.NonNegative(*size, "height", "cell");
        }
        for (const Cell& cell : cells)
            if (cell.Width != width || cell.Height != height)
                throw Error(ErrorCode::BadValue,
                            fields.File() + ": " + FrameSizeRefusal(name(cell), cell.Width, cell.Height, reference, width, height));
    }

    // Shared, so the cutting callback keeps the one sheet alive after this function returns.
    auto sheet = std::make_shared<const Bitmap32>(load(imageName));
    BuildInput input;
    input.Kind = "Velmora sprite sheet";
    input.Box = fields.Box(json);
    // Added in 64 bits, since an x of 2147483647 plus a width of 1 would overflow 32. Without this
    // check CutOut would fill the part outside the sheet with transparent pixels.
    for (const Cell& cell : cells)
        if (std::int64_t(cell.X) + cell.Width > sheet->Width || std::int64_t(cell.Y) + cell.Height > sheet->Height)
            fields.Fail(imageName + ", frame " + std::to_string(cell.FileIndex) + ": the cell reaches past the " +
                        std::to_string(sheet->Width) + " x " + std::to_string(sheet->Height) + " sheet");
    const std::string anchorFrom = options.Anchor ? "" : "the anchor given in " + fields.File();
    input.Frames = ActionFrames(
        cells.size(),
        [sheet, cells, name, anchorFrom, given = options.Anchor](std::size_t i) {
            // Here i is the position after sorting, not the file index.
            const Cell& cell = cells[i];
            // An anchor from the options replaces that of every cell, and anchorFrom is then
            // empty.
            const AnchorPoint anchor = given.value_or(cell.Anchor);
            return ActionPicture{name(cell), CutOut(*sheet, cell.X, cell.Y, cell.Width, cell.Height), anchor.X, anchor.Y, anchorFrom};
        },
        [cells, name](std::size_t i) { return name(cells[i]); });
    return input;
}

}  // namespace velmora
