/*
 * Does the arithmetic between an action's frame numbers and its directions, all resting on the
 * rounded-down frames per direction. Stepping works on a FrameRange, so one direction and the
 * whole action wrap alike.
 */
#include "core/library/directions.h"

namespace velmora {

std::int32_t FramesPerDirection(std::int32_t frameCount) {
    return frameCount > 0 ? frameCount / kDirectionCount : 0;
}

std::optional<std::int32_t> DirectionOf(std::int32_t frame, std::int32_t frameCount) {
    const std::int32_t n = FramesPerDirection(frameCount);
    // The zero test comes first because it guards the division. With 53 frames n is 10, so frame
    // 52 gives 5 and has no direction.
    if (n == 0 || frame < 0 || frame / n >= kDirectionCount) return std::nullopt;
    return frame / n;
}

FrameRange DirectionFrames(std::int32_t frameCount, std::int32_t direction) {
    const FrameRange all{0, frameCount > 0 ? frameCount : 0};
    const std::int32_t n = FramesPerDirection(frameCount);
    // kAllDirections is -1 and so takes this branch too.
    if (direction < 0 || direction >= kDirectionCount || n == 0) return all;
    return {direction * n, n};
}

std::int32_t NextFrameInRange(std::int32_t current, FrameRange range) {
    if (range.Count <= 0) return -1;
    if (!range.Contains(current)) return range.First;
    // For frames 10 to 19, stepping on from 19 gives 10 + (9 + 1) % 10 = 10.
    return range.First + (current - range.First + 1) % range.Count;
}

std::int32_t PreviousFrameInRange(std::int32_t current, FrameRange range) {
    if (range.Count <= 0) return -1;
    if (!range.Contains(current)) return range.First + range.Count - 1;
    // Adding Count before the remainder keeps it from going negative: from 10 in 10 to 19, 10 + (0
    // + 9) % 10 = 19.
    return range.First + (current - range.First + range.Count - 1) % range.Count;
}

std::string FramePositionText(std::int32_t frame, std::int32_t frameCount) {
    std::string text = "frame " + std::to_string(frame) + " of " + std::to_string(frameCount);
    if (const std::optional<std::int32_t> direction = DirectionOf(frame, frameCount)) {
        const std::int32_t n = FramesPerDirection(frameCount);
        text += " (direction " + std::to_string(*direction) + ", " + std::to_string(frame - *direction * n + 1) +
                " of " + std::to_string(n) + ")";
    }
    return text;
}

}  // namespace velmora
