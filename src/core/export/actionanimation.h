// One direction of an action as an animated picture: GIF (looping, transparent,
// reduced colours) or WebP (lossless, full alpha).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/base/filewrite.h"
#include "core/export/actionframes.h"
#include "core/format/animdata.h"
#include "core/render/rendersettings.h"

namespace velmora {

enum class AnimationFormat { Gif, Webp };

struct AnimationOptions {
    std::int32_t Direction = 0;
    std::int32_t FramesPerSecond = 10;
    std::int32_t Zoom = 1;  // every pixel becomes Zoom x Zoom pixels
};

// How a frame rate is stored. GIF counts hundredths of a second, and players draw
// delays under 2 as 10, so a GIF delay is at least 2.
struct FrameTiming {
    std::int32_t GifDelay = 10;         // hundredths of a second
    std::int32_t WebpDurationMs = 100;  // milliseconds
};

// Throws Error for a rate outside 1..limits.MaxFramesPerSecond.
FrameTiming TimingForRate(std::int32_t framesPerSecond, const ActionLimits& limits = {});

// "" when the GIF plays at the asked rate; otherwise a sentence saying the rate it plays at.
std::string GifRateNote(std::int32_t framesPerSecond, const FrameTiming& timing);

struct AnimationResult {
    std::vector<std::uint8_t> Bytes;
    FrameTiming Timing;
    std::size_t FrameCount = 0;
    std::int32_t Width = 0;   // after the zoom
    std::int32_t Height = 0;
};

// Draws the direction's frames on their common canvas, enlarges them and encodes them,
// one frame at a time: the memory it needs is a few canvases and the file, however
// many frames there are. Progress counts the frames encoded and then one step for the end.
// Throws Error for options outside their limits and as PlanAction and the encoders do.
AnimationResult EncodeActionAnimation(const LoadedAnimation& anim, AnimationFormat format,
                                      const AnimationOptions& options, const RenderSettings& settings,
                                      const ActionLimits& limits = {}, const WorkObserver& observer = {});

// EncodeActionAnimation, then the file; nothing is written when encoding fails.
AnimationResult WriteActionAnimation(const LoadedAnimation& anim, AnimationFormat format,
                                     const AnimationOptions& options, const RenderSettings& settings,
                                     const std::filesystem::path& path, const ActionLimits& limits = {},
                                     const WorkObserver& observer = {}, const WriteOptions& write = {});

}  // namespace velmora
