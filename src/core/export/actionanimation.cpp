#include "core/export/actionanimation.h"

#include <cstdio>
#include <functional>
#include <future>
#include <map>
#include <span>
#include <system_error>

#include "core/base/filewrite.h"
#include "core/picture/gif.h"
#include "core/picture/scale.h"
#include "core/picture/webp.h"

namespace velmora {

namespace {

constexpr std::int32_t kGifShortestDelay = 2;

// A rate with at most two decimals and no trailing zeros: "10", "33.33", "12.5".
std::string RateText(double rate) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", rate);
    std::string s = text;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

// Draws the frames after the one the encoder asks for on other threads, so that they
// are ready when it comes to them; at most `workers` frames are in the making or
// waiting at once. A failure surfaces when its frame is asked for, as it would
// drawing each when asked.
class FramesAhead {
public:
    FramesAhead(std::function<Bitmap32(std::size_t)> draw, std::size_t count, std::size_t workers)
        : draw_(std::move(draw)), count_(count), workers_(workers) {}
    FramesAhead(const FramesAhead&) = delete;
    FramesAhead& operator=(const FramesAhead&) = delete;

    Bitmap32 Take(std::size_t index) {
        // Frames before this one are not asked for again in order; drop them.
        pending_.erase(pending_.begin(), pending_.lower_bound(index));
        for (std::size_t next = index + 1; next < count_ && next < index + workers_; ++next) {
            if (pending_.count(next)) continue;
            try {
                pending_.emplace(next, std::async(std::launch::async, draw_, next));
            } catch (const std::system_error&) {
                break;  // no thread to be had: the frame is drawn when asked for
            }
        }
        const auto at = pending_.find(index);
        if (at == pending_.end()) return draw_(index);
        std::future<Bitmap32> frame = std::move(at->second);
        pending_.erase(at);
        return frame.get();
    }

private:
    std::function<Bitmap32(std::size_t)> draw_;
    std::size_t count_;
    std::size_t workers_;
    std::map<std::size_t, std::future<Bitmap32>> pending_;
};

}  // namespace

FrameTiming TimingForRate(std::int32_t framesPerSecond, const ActionLimits& limits) {
    if (framesPerSecond < 1 || framesPerSecond > limits.MaxFramesPerSecond)
        throw Error(ErrorCode::BadValue, "A frame rate of " + std::to_string(framesPerSecond) + " per second is not within 1 to " +
                    std::to_string(limits.MaxFramesPerSecond) + ".");
    FrameTiming timing;
    timing.GifDelay = std::max(kGifShortestDelay, (100 + framesPerSecond / 2) / framesPerSecond);
    timing.WebpDurationMs = (1000 + framesPerSecond / 2) / framesPerSecond;
    return timing;
}

std::string GifRateNote(std::int32_t framesPerSecond, const FrameTiming& timing) {
    if (timing.GifDelay * framesPerSecond == 100) return "";
    return "The GIF plays at " + RateText(100.0 / timing.GifDelay) + " frames per second, not " +
           std::to_string(framesPerSecond) + ": GIF delays are whole hundredths of a second (here " +
           std::to_string(timing.GifDelay) + ")" + (timing.GifDelay == kGifShortestDelay && framesPerSecond > 50
                                                        ? ", and players slow down delays shorter than 2."
                                                        : ".");
}

AnimationResult EncodeActionAnimation(const LoadedAnimation& anim, AnimationFormat format,
                                      const AnimationOptions& options, const RenderSettings& settings,
                                      const ActionLimits& limits, const WorkObserver& observer) {
    if (options.Direction == kAllDirections)
        throw Error(ErrorCode::BadValue, "An animation shows one direction; choose one of 0 to 4.");
    if (options.Zoom < 1 || options.Zoom > limits.MaxZoom)
        throw Error(ErrorCode::BadValue, "A zoom of " + std::to_string(options.Zoom) + " is not within 1 to " +
                    std::to_string(limits.MaxZoom) + ".");
    AnimationResult result;
    result.Timing = TimingForRate(options.FramesPerSecond, limits);
    const ActionPlan plan = PlanAction(anim, options.Direction, limits);
    const std::int64_t zoomedTotal = std::int64_t(plan.Canvas.Width) * plan.Canvas.Height * options.Zoom *
                                     options.Zoom * std::int64_t(plan.Slots.size());
    if (zoomedTotal > limits.MaxTotalPixels)
        throw Error(ErrorCode::TooLarge, "The animation would hold " + std::to_string(zoomedTotal) + " pixels, more than " +
                    std::to_string(limits.MaxTotalPixels) + ".");

    // Frames are drawn as the encoder asks for them, one held at a time; the canvas
    // size is the plan's, whatever the frames hold.
    const std::size_t steps = plan.Slots.size() + 1;
    Bitmap32 current;
    FrameStream frames;
    frames.Count = plan.Slots.size();
    frames.Width = plan.Canvas.Width * options.Zoom;
    frames.Height = plan.Canvas.Height * options.Zoom;
    // Frames are drawn when the encoder asks for them, not ahead: the encoders hold
    // canvases of their own, and a frame drawn ahead would take an animation past the
    // few pictures it is allowed to hold at once.
    const std::size_t workers = 1;
    FramesAhead zoomed(
        [&](std::size_t index) {
            Bitmap32 frame = RenderOnCanvas(anim, plan, plan.Slots[index], settings, limits);
            if (options.Zoom > 1) frame = ScaleNearest(frame, options.Zoom, limits.Bitmap);
            return frame;
        },
        frames.Count, workers);
    frames.Frame = [&](std::size_t index) -> const Bitmap32& {
        current = Bitmap32{};  // the last one goes before the next is drawn
        current = zoomed.Take(index);
        return current;
    };
    // Enlarging adds no colour.
    FramesAhead plain([&](std::size_t index) { return RenderOnCanvas(anim, plan, plan.Slots[index], settings, limits); },
                      frames.Count, workers);
    if (options.Zoom > 1)
        frames.SameColours = [&](std::size_t index) -> const Bitmap32& {
            current = Bitmap32{};
            current = plain.Take(index);
            return current;
        };
    frames.Encoded = [&](std::size_t encoded) { ReportProgress(observer, encoded, steps); };
    result.FrameCount = frames.Count;
    result.Width = frames.Width;
    result.Height = frames.Height;
    result.Bytes = format == AnimationFormat::Gif ? EncodeAnimatedGif(frames, result.Timing.GifDelay)
                                                  : EncodeAnimatedWebp(frames, result.Timing.WebpDurationMs);
    ReportProgress(observer, steps, steps);
    return result;
}

AnimationResult WriteActionAnimation(const LoadedAnimation& anim, AnimationFormat format,
                                     const AnimationOptions& options, const RenderSettings& settings,
                                     const std::filesystem::path& path, const ActionLimits& limits,
                                     const WorkObserver& observer, const WriteOptions& write) {
    AnimationResult result = EncodeActionAnimation(anim, format, options, settings, limits, observer);
    WriteWholeFile(path, {std::as_bytes(std::span(result.Bytes.data(), result.Bytes.size()))}, write);
    return result;
}

}  // namespace velmora
