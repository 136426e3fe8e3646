// The frames of one action as the animation outputs (sprite sheet, GIF, WebP,
// PNG sequence) take them: which frames, in which direction, and one common canvas
// on which every frame stands where its coordinates put it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/base/types.h"
#include "core/base/workobserver.h"
#include "core/base/workshare.h"
#include "core/format/animdata.h"
#include "core/library/directions.h"
#include "core/render/rendersettings.h"

namespace velmora {

// An action holds five directions of equal length, one after the other, as the
// folder exports split it; frames past five equal parts belong to none.
inline constexpr std::int32_t kActionDirections = kDirectionCount;
inline constexpr std::int32_t kNoDirection = -1;    // a frame past the five directions

struct FrameSlot {
    std::int32_t FileIndex = 0;         // the frame's index in the file
    std::int32_t Direction = 0;         // 0..4, or kNoDirection
    std::int32_t IndexInDirection = 0;  // position within its direction (or among the extra frames)
    friend bool operator==(const FrameSlot&, const FrameSlot&) = default;
};

// The frames of one direction (0..4), or of all of them (kAllDirections): the five
// directions in order, then the frames past them. Throws Error for a direction
// outside 0..4 and for a direction that holds no frame (an action of fewer than
// five frames), naming how many frames the action has.
std::vector<FrameSlot> SelectFrames(std::int32_t frameCount, std::int32_t direction);

// "all", or the direction's number.
std::string DirectionText(std::int32_t direction);

// The picture every frame of one output is placed on.
struct CommonCanvas {
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    // Where on the canvas the animation's origin (0, 0) lies; may be outside it.
    std::int32_t AnchorX = 0;
    std::int32_t AnchorY = 0;
    // True: the frame view's canvas (every frame fits it); false: the union of the frames' boxes.
    bool AnimationCanvas = true;
};

struct ActionPlan {
    std::vector<FrameSlot> Slots;
    CommonCanvas Canvas;
};

// Limits for the outputs on top of the size of a single picture.
struct ActionLimits {
    BitmapLimits Bitmap;                                        // every picture, the sheet included
    std::int64_t MaxTotalPixels = std::int64_t(128) * 1024 * 1024;  // all frames held at once
    std::int32_t MaxZoom = 16;
    std::int32_t MaxSpacing = 1024;
    std::int32_t MaxFramesPerSecond = 100;
    // Frames drawn and encoded at once by the frame-by-frame outputs: 0 for one per
    // core. Fewer when MaxTotalPixels cannot hold that many frames in the making.
    std::int32_t MaxThreads = 0;
};

// Chooses the frames and the canvas: the frame view's canvas when the box of every
// chosen frame lies inside it, otherwise the smallest box that holds every chosen
// frame. Reads only the frame records. Throws Error as SelectFrames does and for a
// canvas over the limits.
ActionPlan PlanAction(const LoadedAnimation& anim, std::int32_t direction, const ActionLimits& limits = {});

// Frame `slot` drawn as the frame view draws it and placed on the plan's canvas.
Bitmap32 RenderOnCanvas(const LoadedAnimation& anim, const ActionPlan& plan, const FrameSlot& slot,
                        const RenderSettings& settings, const ActionLimits& limits = {});

// The caller of a long output hears of it through a WorkObserver: a progress report
// after each step with the steps done and the whole count, and a stop ends the work at
// the next step with an Error of code Cancelled (kActionCancelledText).
inline constexpr const char* kActionCancelledText = "The export was cancelled.";

// How hard the PNG outputs (sheets, frame sequences) compress unless told otherwise.
inline constexpr int kPngCompression = 6;

// The end of one step: throws the Cancelled Error when a stop was asked, else tells
// Progress (when set).
void ReportProgress(const WorkObserver& observer, std::size_t done, std::size_t total);

// How many of `jobs` frames of `picturePixels` each to work on at once: one per core
// (or limits.MaxThreads), as many as limits.MaxTotalPixels holds with room for each
// frame's encoding, at least one.
std::size_t FrameWorkerCount(const ActionLimits& limits, std::int64_t picturePixels, std::size_t jobs);

// Runs work(i) for every i below `count`, on `workers` threads (on the calling thread
// alone when 1). The calling thread reports each finished one to the observer, as a
// loop would, and a stop asked there ends the rest. When work throws, no new i is
// started and, once the started ones are done, the exception of the lowest i is
// thrown, the one a loop in order would have met first.
void RunFrameWork(std::size_t count, std::size_t workers, const WorkObserver& observer,
                  const std::function<void(std::size_t)>& work);

// As RunFrameWork, and work(i, share) may split its frame's job into parts through
// `share`: the threads left without a frame to start help with them. All `workers`
// threads start, even for fewer frames, so that a single frame still has help.
void RunSharedFrameWork(std::size_t count, std::size_t workers, const WorkObserver& observer,
                        const std::function<void(std::size_t, WorkShare&)>& work);

// Every planned frame on the canvas, in plan order. Throws Error when all of them
// together pass limits.MaxTotalPixels.
std::vector<Bitmap32> RenderAllOnCanvas(const LoadedAnimation& anim, const ActionPlan& plan,
                                        const RenderSettings& settings, const ActionLimits& limits = {},
                                        const WorkObserver& observer = {});

// What the outputs say about where an action came from.
struct ActionOrigin {
    std::optional<std::int32_t> Body;    // the body folder's name as the scan reads it
    std::optional<std::int32_t> Action;  // the whole stem, by the same number rule
    std::string File;                    // the file's name, "04.bin"
    std::string Stem;                    // the file's name without extension, "04"
};

// Reads body and action from a library path such as <root>/000400/04.bin.
ActionOrigin ActionOriginOfPath(const std::filesystem::path& file);

// The names' common start: "000400_04" when body and action are known, else the file's stem.
std::string OutputNameStem(const ActionOrigin& origin);

}  // namespace velmora
