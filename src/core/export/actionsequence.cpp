/*
 * Draws the frames of an action and writes them as a folder of PNG files with a JSON description
 * beside them. WriteFrameSequence plans the frames, settles one name stem and one index width for
 * the whole folder, then has worker threads render, encode and flush each frame through its own
 * AtomicFileWriter. The JSON becomes the last writer in the same list, and that list is committed
 * in one call after all the drawing is over. The naming and JSON functions keep no state and work
 * from their arguments alone.
 */
#include "core/export/actionsequence.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <limits>
#include <memory>
#include <span>
#include <system_error>

#include "core/base/filepair.h"
#include "core/base/filewrite.h"
#include "core/base/outputguard.h"
#include "core/export/jsonnames.h"
#include "core/picture/png.h"

namespace velmora {

// The largest index sets the width for the whole folder, so names of one direction sort as text in
// frame order. A largest index of 9 gives the minimum of 2 digits, 120 gives 3, and an empty list
// counts as 0 and gives 2.
std::int32_t SequenceIndexDigits(const std::vector<FrameSlot>& slots) {
    std::int32_t largest = 0;
    for (const FrameSlot& slot : slots) largest = std::max(largest, slot.IndexInDirection);
    return std::max<std::int32_t>(2, std::int32_t(std::to_string(largest).size()));
}

std::string SequenceFileName(const std::string& stem, const FrameSlot& slot, std::int32_t indexDigits) {
    std::string index = std::to_string(slot.IndexInDirection);
    // The test keeps the unsigned subtraction from wrapping: an index longer than indexDigits is
    // written whole. With 3 digits, 7 becomes "007".
    if (std::int32_t(index.size()) < indexDigits) index.insert(0, std::size_t(indexDigits) - index.size(), '0');
    const std::string direction = slot.Direction == kNoDirection ? "x" : std::to_string(slot.Direction);
    return stem + "_d" + direction + "_" + index + ".png";
}

std::string FrameSequenceJson(const LoadedAnimation& anim, const ActionOrigin& origin, std::int32_t direction,
                              const CommonCanvas& canvas) {
    using nlohmann::ordered_json;
    // An absent number becomes null, so the key is there either way.
    auto optionalNumber = [](const std::optional<std::int32_t>& value) {
        return value ? ordered_json(*value) : ordered_json(nullptr);
    };
    ordered_json json;
    json["source"] = {{"body", optionalNumber(origin.Body)}, {"action", optionalNumber(origin.Action)}, {"file", NameForJson(origin.File)}};
    // The note is added only when the file name is not UTF-8, which dump() would refuse if it were
    // passed on raw.
    if (!IsUtf8(origin.File)) json["source"]["names"] = kJsonNameNote;
    json["direction"] = direction == kAllDirections ? ordered_json("all") : ordered_json(direction);
    json["canvas"] = {{"width", canvas.Width}, {"height", canvas.Height}};
    json["anchor"] = {{"x", canvas.AnchorX}, {"y", canvas.AnchorY}};
    json["MainInitX"] = anim.MainInitX;
    json["MainInitY"] = anim.MainInitY;
    json["MainEndX"] = anim.MainEndX;
    json["MainEndY"] = anim.MainEndY;
    return json.dump(2) + "\n";
}

std::string FrameSequenceJsonName(const ActionOrigin& origin) { return OutputNameStem(origin) + ".json"; }

std::vector<std::filesystem::path> WriteFrameSequence(const LoadedAnimation& anim, const ActionOrigin& origin,
                                                      std::int32_t direction, const RenderSettings& settings,
                                                      const std::filesystem::path& folder,
                                                      const ActionLimits& limits, const WorkObserver& observer,
                                                      int compressionLevel, const WriteOptions& write) {
    // Planned before the folder is made, so a refused plan leaves nothing on disk.
    const ActionPlan plan = PlanAction(anim, direction, limits);
    std::error_code ec;
    CreateOutputFolders(folder, ec);
    // The second test catches a path that exists but is no folder while ec is clear; the message
    // then has no system text to quote.
    if (ec || !std::filesystem::is_directory(folder))
        throw Error(ErrorCode::Write, "Cannot create folder \"" + FullPathText(folder) + "\". " +
                    (ec ? ec.message() : std::string("A file of that name is in the way")));

    const std::string stem = OutputNameStem(origin);
    const std::int32_t digits = SequenceIndexDigits(plan.Slots);
    // Every picture and the JSON go to temporaries and take their names together, the
    // JSON last: a failure or a stop part way leaves the folder's previous frames whole.
    // Frames are drawn and encoded on several threads, each into its own file; threads
    // left without a frame deflate parts of the last ones.
    const std::size_t count = plan.Slots.size();
    // Both lists get their full size here because each thread assigns only element i: no lock is
    // needed, and the results stay in slot order whichever frame finishes first.
    std::vector<std::unique_ptr<AtomicFileWriter>> files(count);
    std::vector<std::filesystem::path> written(count);
    // As many threads as the budget holds frames, even past the frames: those help.
    const std::size_t workers = FrameWorkerCount(limits, std::int64_t(plan.Canvas.Width) * plan.Canvas.Height,
                                                 std::numeric_limits<std::size_t>::max());
    RunSharedFrameWork(count, workers, observer, [&](std::size_t i, WorkShare& share) {
        const FrameSlot& slot = plan.Slots[i];
        const std::filesystem::path path = folder / SequenceFileName(stem, slot, digits);
        const Bitmap32 frame = RenderOnCanvas(anim, plan, slot, settings, limits);
        auto file = std::make_unique<AtomicFileWriter>(path, write);
        // The callback hands out pointers into frame, so frame has to live until this call
        // returns.
        WritePngRows(frame.Width, frame.Height,
                     [&frame](std::int32_t y) { return frame.Pixels.data() + std::size_t(y) * std::size_t(frame.Width); },
                     *file, compressionLevel, &share);
        file->Flush();  // closed: a folder of many frames holds no open file
        files[i] = std::move(file);
        written[i] = path;
    });
    const std::string json = FrameSequenceJson(anim, origin, direction, plan.Canvas);
    files.push_back(std::make_unique<AtomicFileWriter>(folder / FrameSequenceJsonName(origin), write));
    files.back()->Write(std::as_bytes(std::span(json.data(), json.size())));
    // These pointers are borrowed from files, which must stay unchanged until the commit is over.
    std::vector<AtomicFileWriter*> group;
    for (const auto& file : files) group.push_back(file.get());
    CommitTogether(group);
    return written;
}

}  // namespace velmora
