// An action's frames split into its five directions, as the exports split them: with
// n = frame count / 5, frames 0 .. n-1 face direction 0, n .. 2n-1 direction 1, and so
// on; the frames left over after 5n belong to no direction.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace velmora {

constexpr std::int32_t kDirectionCount = 5;
constexpr std::int32_t kAllDirections = -1;

struct FrameRange {
    std::int32_t First = 0;
    std::int32_t Count = 0;
    bool Contains(std::int32_t frame) const { return frame >= First && frame - First < Count; }
    friend bool operator==(const FrameRange&, const FrameRange&) = default;
};

std::int32_t FramesPerDirection(std::int32_t frameCount);

// The direction frame `frame` faces, or none (a leftover frame, or an action of fewer
// than five frames).
std::optional<std::int32_t> DirectionOf(std::int32_t frame, std::int32_t frameCount);

// The frames of one direction (0..4), or of the whole action for kAllDirections. A
// direction the action does not have (fewer than five frames) gives the whole action.
FrameRange DirectionFrames(std::int32_t frameCount, std::int32_t direction);

// The frame after `current` within `range`, wrapping to its first; a frame outside the
// range starts at its first. -1 for an empty range.
std::int32_t NextFrameInRange(std::int32_t current, FrameRange range);
std::int32_t PreviousFrameInRange(std::int32_t current, FrameRange range);

// "frame 12 of 50 (direction 1, 3 of 10)": the frame counted from 0 in the file, the
// direction 0..4 and the place within it counted from 1; without the part in brackets
// for a frame of no direction.
std::string FramePositionText(std::int32_t frame, std::int32_t frameCount);

}  // namespace velmora
