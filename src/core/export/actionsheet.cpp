/*
 * Lays the frames of an action out on a grid and writes the picture as a PNG, with a JSON
 * description when a path for one is given. PlanSpriteSheet works out the geometry without pixels,
 * and both ways of drawing start from it. BuildSpriteSheet fills the whole picture in memory for
 * WriteSpriteSheet to encode, while DrawAndWriteSpriteSheet draws one row of cells at a time as
 * the encoder asks for lines. Both ways share the cell positions and the JSON text, so a change to
 * the layout belongs in the plan.
 */
#include "core/export/actionsheet.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <span>
#include <vector>

#include "core/base/filepair.h"
#include "core/base/filewrite.h"
#include "core/export/jsonnames.h"
#include "core/picture/png.h"
#include "core/render/decoder.h"

namespace velmora {

namespace {

// The grid row of a frame: its direction, or the row after the directions for the
// frames past them (the only row when the action has fewer than five frames).
std::int32_t RowOf(const FrameSlot& slot, bool anyDirections) {
    if (slot.Direction != kNoDirection) return slot.Direction;
    return anyDirections ? kActionDirections : 0;
}

// Overwrites the target pixels without blending or clipping, so the caller must pass a place where
// the whole cell fits. Row 2 of a cell at x 10, y 50 on a sheet 200 wide starts at pixel 52 * 200
// + 10 = 10410.
void CopyInto(const Bitmap32& cell, std::int32_t x, std::int32_t y, Bitmap32& sheet) {
    for (std::int32_t row = 0; row < cell.Height; ++row) {
        const auto source = cell.Pixels.begin() + std::ptrdiff_t(row) * cell.Width;
        std::copy(source, source + cell.Width, sheet.Pixels.begin() + (std::ptrdiff_t(y) + row) * sheet.Width + x);
    }
}

std::string ColourText(Rgba32 colour) {
    // Room for six hex digits and the terminator. The mask below drops the top byte, which could
    // otherwise make eight digits and be cut short: 0xFF00A0C0 gives "00A0C0".
    char text[8];
    std::snprintf(text, sizeof text, "%06X", unsigned(colour & 0xFFFFFFu));
    return text;
}

std::string BlendName(BlendMode mode) {
    for (const BlendModeName& entry : kBlendModeNames)
        if (entry.Mode == mode) return std::string(entry.CommandName);
    // A mode that the table does not list is written as its number.
    return std::to_string(std::int32_t(mode));
}

// The sheet as the JSON beside it reaches it: a path relative to the JSON's folder.
std::string ImageNameFor(const std::filesystem::path& pngPath, const std::filesystem::path& jsonPath) {
    std::error_code ec;
    const std::filesystem::path png = std::filesystem::absolute(pngPath, ec);
    const std::filesystem::path json = std::filesystem::absolute(jsonPath, ec);
    // lexically_relative compares the paths as text only, so both are made absolute and normalized
    // first. A sheet at out/img/a.png with its JSON at out/a.json gives "img/a.png".
    const std::filesystem::path relative = png.lexically_normal().lexically_relative(json.lexically_normal().parent_path());
    // The relative path is empty when none exists, as between two Windows drives; the bare file
    // name is used then. generic_string writes forward slashes on every platform.
    return ec || relative.empty() ? pngPath.filename().generic_string() : relative.generic_string();
}

}  // namespace

SpriteSheet PlanSpriteSheet(const LoadedAnimation& anim, const SheetOptions& options, const ActionLimits& limits) {
    if (options.Spacing < 0 || options.Spacing > limits.MaxSpacing)
        throw Error(ErrorCode::BadValue, "A spacing of " + std::to_string(options.Spacing) + " pixels is not within 0 to " +
                    std::to_string(limits.MaxSpacing) + ".");
    const ActionPlan plan = PlanAction(anim, options.Direction, limits);
    SpriteSheet sheet;
    sheet.Cell = plan.Canvas;
    sheet.Spacing = options.Spacing;
    sheet.Direction = options.Direction;
    sheet.MainInitX = anim.MainInitX;
    sheet.MainInitY = anim.MainInitY;
    sheet.MainEndX = anim.MainEndX;
    sheet.MainEndY = anim.MainEndY;

    const bool anyDirections = std::any_of(plan.Slots.begin(), plan.Slots.end(),
                                           [](const FrameSlot& s) { return s.Direction != kNoDirection; });
    // Starts at the largest value so that the first slot replaces it. For direction 3 alone,
    // firstRow becomes 3 and Rows 4, which the subtraction after the loop turns into 1.
    std::int32_t firstRow = std::numeric_limits<std::int32_t>::max();
    for (const FrameSlot& slot : plan.Slots) {
        const std::int32_t row = RowOf(slot, anyDirections);
        firstRow = std::min(firstRow, row);
        sheet.Rows = std::max(sheet.Rows, row + 1);
        // The longest direction sets the number of columns; shorter ones leave the end of their
        // row empty.
        sheet.Columns = std::max(sheet.Columns, slot.IndexInDirection + 1);
    }
    sheet.Rows -= firstRow;  // one direction alone is one row

    // Widened to 64 bits before multiplying, so an oversized sheet reaches the size check as its
    // true size. Spacing lies only between cells: 8 columns of 40 pixels with a spacing of 2 make
    // 320 + 14 = 334.
    const std::int64_t width = std::int64_t(sheet.Columns) * plan.Canvas.Width + std::int64_t(sheet.Columns - 1) * options.Spacing;
    const std::int64_t height = std::int64_t(sheet.Rows) * plan.Canvas.Height + std::int64_t(sheet.Rows - 1) * options.Spacing;
    // Has to come before the casts below, which narrow the sizes to 32 bits.
    CheckBitmapSize(width, height, limits.Bitmap);
    sheet.Picture.Width = std::int32_t(width);
    sheet.Picture.Height = std::int32_t(height);

    for (const FrameSlot& slot : plan.Slots) {
        SheetCell cell;
        cell.Slot = slot;
        // One step is a cell and its spacing: index 3 with cells 40 wide and a spacing of 2 lies
        // at 3 * 42 = 126. The result stays below the width checked above.
        cell.X = slot.IndexInDirection * (plan.Canvas.Width + options.Spacing);
        cell.Y = (RowOf(slot, anyDirections) - firstRow) * (plan.Canvas.Height + options.Spacing);
        sheet.Cells.push_back(cell);
    }
    return sheet;
}

SpriteSheet BuildSpriteSheet(const LoadedAnimation& anim, const SheetOptions& options,
                             const RenderSettings& settings, const ActionLimits& limits,
                             const WorkObserver& observer) {
    SpriteSheet sheet = PlanSpriteSheet(anim, options, limits);
    // PlanSpriteSheet does not hand out its ActionPlan, and RenderOnCanvas needs one. The same
    // arguments are used, so that slots and canvas agree with the cells.
    const ActionPlan plan = PlanAction(anim, options.Direction, limits);
    // Zero is a transparent pixel, so the spacing and the unused places of the grid need no
    // drawing. The full size must be in place before the threads start, as they write straight
    // into the picture.
    sheet.Picture.Pixels.assign(std::size_t(sheet.Picture.Width) * std::size_t(sheet.Picture.Height), 0u);
    // Cells never overlap, so each thread draws into its own part of the picture.
    const std::size_t workers =
        FrameWorkerCount(limits, std::int64_t(sheet.Cell.Width) * sheet.Cell.Height, sheet.Cells.size());
    RunFrameWork(sheet.Cells.size(), workers, observer, [&](std::size_t i) {
        const SheetCell& cell = sheet.Cells[i];
        CopyInto(RenderOnCanvas(anim, plan, cell.Slot, settings, limits), cell.X, cell.Y, sheet.Picture);
    });
    return sheet;
}

// Reads the picture's width and height but none of its pixels, so a sheet that was only planned
// can be described as well as a drawn one.
std::string SpriteSheetJson(const SpriteSheet& sheet, const ActionOrigin& origin, const RenderSettings& settings,
                            const std::string& imageName) {
    using nlohmann::ordered_json;
    auto optionalNumber = [](const std::optional<std::int32_t>& value) {
        return value ? ordered_json(*value) : ordered_json(nullptr);
    };
    ordered_json json;
    json["source"] = {{"body", optionalNumber(origin.Body)},
                      {"action", optionalNumber(origin.Action)},
                      {"file", NameForJson(origin.File)}};
    if (!IsUtf8(origin.File)) json["source"]["names"] = kJsonNameNote;
    json["render"] = {{"blend", BlendName(settings.Mode)},
                      {"normal_color", settings.NormalColor},
                      {"scrollbar_color", ColourText(settings.ScrollBarColor)}};
    json["image"] = {{"file", NameForJson(imageName)}, {"width", sheet.Picture.Width}, {"height", sheet.Picture.Height}};
    if (!IsUtf8(imageName)) json["image"]["names"] = kJsonNameNote;
    json["direction"] = sheet.Direction == kAllDirections ? ordered_json("all") : ordered_json(sheet.Direction);
    json["cell"] = {{"width", sheet.Cell.Width}, {"height", sheet.Cell.Height}};
    json["spacing"] = sheet.Spacing;
    json["columns"] = sheet.Columns;
    json["rows"] = sheet.Rows;
    json["MainInitX"] = sheet.MainInitX;
    json["MainInitY"] = sheet.MainInitY;
    json["MainEndX"] = sheet.MainEndX;
    json["MainEndY"] = sheet.MainEndY;
    ordered_json frames = ordered_json::array();
    for (const SheetCell& cell : sheet.Cells) {
        ordered_json frame;
        // Null marks the frames past the directions, which share the last row.
        frame["direction"] = cell.Slot.Direction == kNoDirection ? ordered_json(nullptr) : ordered_json(cell.Slot.Direction);
        frame["index"] = cell.Slot.IndexInDirection;
        frame["file_index"] = cell.Slot.FileIndex;
        frame["rect"] = {{"x", cell.X}, {"y", cell.Y}, {"width", sheet.Cell.Width}, {"height", sheet.Cell.Height}};
        // The anchor is measured from the cell's corner, not the sheet's, and is therefore the
        // same in each frame. With a rect x of 126 and an anchor x of 15, the origin lies at 141
        // on the sheet.
        frame["anchor"] = {{"x", sheet.Cell.AnchorX}, {"y", sheet.Cell.AnchorY}};
        frames.push_back(std::move(frame));
    }
    json["frames"] = std::move(frames);
    return json.dump(2) + "\n";
}

void DrawAndWriteSpriteSheet(const LoadedAnimation& anim, const SheetOptions& options, const RenderSettings& settings,
                             const ActionOrigin& origin, const std::filesystem::path& pngPath,
                             const std::filesystem::path& jsonPath, const std::string& inputName,
                             const ActionLimits& limits, const WorkObserver& observer, int compressionLevel,
                             const WriteOptions& write) {
    // Serves for its cells and sizes only; its picture stays without pixels, since the drawing
    // goes into the strip below.
    const SpriteSheet sheet = PlanSpriteSheet(anim, options, limits);
    const ActionPlan plan = PlanAction(anim, options.Direction, limits);
    const std::int32_t width = sheet.Picture.Width;
    const std::int32_t step = sheet.Cell.Height + sheet.Spacing;  // from one row of cells to the next

    // One row of cells at a time, drawn when the encoder first asks for a line of it.
    Bitmap32 strip{width, sheet.Cell.Height, std::vector<Rgba32>(std::size_t(width) * std::size_t(sheet.Cell.Height), 0u)};
    const std::vector<Rgba32> gap(std::size_t(width), 0u);  // a line of the spacing between rows
    // No row has this number, so the first line asked for always draws.
    std::int32_t drawnRow = -1;
    std::size_t drawnCells = 0;
    const std::int64_t cellPixels = std::int64_t(sheet.Cell.Width) * sheet.Cell.Height;
    // Keeps its state in strip, drawnRow and drawnCells, and counts on lines being asked for from
    // top to bottom. Going back to an earlier row would draw it again and count its cells twice in
    // the progress.
    const PngRowSource rows = [&](std::int32_t y) -> const Rgba32* {
        const std::int32_t row = y / step;
        const std::int32_t line = y % step;
        if (line >= sheet.Cell.Height) return gap.data();
        if (row != drawnRow) {
            // The strip still holds the previous row, whose frames would show wherever this row
            // has fewer cells.
            std::fill(strip.Pixels.begin(), strip.Pixels.end(), 0u);
            std::vector<const SheetCell*> cells;
            // PlanSpriteSheet sets Y in multiples of the same step, so an exact comparison finds
            // the row's cells.
            for (const SheetCell& cell : sheet.Cells)
                if (cell.Y == row * step) cells.push_back(&cell);
            // The row's cells are drawn side by side on several threads, each into its own place.
            const std::size_t before = drawnCells;
            WorkObserver rowObserver;
            // The inner run counts only its own row, so the cells of earlier rows are added. With
            // five rows of 8 cells, 2 done in the third row are reported as 18 of 40.
            rowObserver.Progress = [&](const WorkProgress& p) { ReportProgress(observer, before + std::size_t(p.Done), sheet.Cells.size()); };
            rowObserver.Stop = observer.Stop;
            const std::size_t workers = FrameWorkerCount(limits, cellPixels, cells.size());
            RunFrameWork(cells.size(), workers, rowObserver, [&](std::size_t i) {
                try {
                    // X is the place on the sheet, as the strip has the sheet's full width; y is 0
                    // because the strip holds a single row of cells.
                    CopyInto(RenderOnCanvas(anim, plan, cells[i]->Slot, settings, limits), cells[i]->X, 0, strip);
                } catch (const Error& e) {
                    if (inputName.empty()) throw;
                    throw e.Within(inputName + ": ");
                }
            });
            drawnCells += cells.size();
            drawnRow = row;
        }
        // The pointer leads into the strip, so its pixels last only until a line of another row is
        // asked for.
        return strip.Pixels.data() + std::size_t(line) * std::size_t(width);
    };

    AtomicFileWriter pngFile(pngPath, write);
    // All the drawing happens inside this call, through rows. An Error from a frame leaves from
    // here, before either commit below is reached.
    WritePngRows(width, sheet.Picture.Height, rows, pngFile, compressionLevel);
    if (jsonPath.empty()) {
        pngFile.Commit();
        return;
    }
    const std::string json = SpriteSheetJson(sheet, origin, settings, ImageNameFor(pngPath, jsonPath));
    AtomicFileWriter jsonFile(jsonPath, write);
    jsonFile.Write(std::as_bytes(std::span(json.data(), json.size())));
    CommitPair(pngFile, jsonFile);
}

// Needs a sheet with its pixels filled in, as BuildSpriteSheet returns it; one from
// PlanSpriteSheet has only the size.
void WriteSpriteSheet(const SpriteSheet& sheet, const ActionOrigin& origin, const RenderSettings& settings,
                      const std::filesystem::path& pngPath, const std::filesystem::path& jsonPath,
                      int compressionLevel, const WriteOptions& write) {
    std::vector<std::uint8_t> png;
    try {
        // The whole PNG is encoded in memory before a file is opened, so a picture that cannot be
        // encoded leaves the disk untouched. The encoder knows no path, which is why the handler
        // adds it.
        png = EncodePng(sheet.Picture, false, true, 0, compressionLevel, 0);
    } catch (const Error& e) {
        throw e.Within(FullPathText(pngPath) + ": ", pngPath);
    }
    std::string json;
    if (!jsonPath.empty()) json = SpriteSheetJson(sheet, origin, settings, ImageNameFor(pngPath, jsonPath));
    const std::span<const std::byte> pngBytes = std::as_bytes(std::span(png.data(), png.size()));
    if (jsonPath.empty()) {
        // With a single file there is no pair to keep in step, so it is written in one call.
        WriteWholeFile(pngPath, {pngBytes}, write);
        return;
    }
    // Written as a pair: a failure on either leaves the previous sheet and its JSON as
    // they were, never a new sheet beside an old description.
    AtomicFileWriter pngFile(pngPath, write);
    pngFile.Write(pngBytes);
    AtomicFileWriter jsonFile(jsonPath, write);
    jsonFile.Write(std::as_bytes(std::span(json.data(), json.size())));
    CommitPair(pngFile, jsonFile);
}

}  // namespace velmora
