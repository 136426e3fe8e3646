// The frames of an animation handed to an encoder one at a time, so that it holds only
// the frame it works on and its own output, however long the animation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

#include "core/base/types.h"

namespace velmora {

struct FrameStream {
    std::size_t Count = 0;
    std::int32_t Width = 0;   // every frame's size
    std::int32_t Height = 0;
    // Frame `index` (0..Count-1), valid until the next call. An encoder may ask for a
    // frame more than once.
    std::function<const Bitmap32&(std::size_t index)> Frame;
    // When set, a picture with exactly the colours of Frame(index) that is cheaper to
    // make (the frame before it is enlarged), for encoders that look at colours only.
    std::function<const Bitmap32&(std::size_t index)> SameColours;
    // Called, when set, after each frame is encoded with the number encoded so far; it
    // may throw to stop the encoding.
    std::function<void(std::size_t encoded)> Encoded;
};

// The stream of frames already in memory (their size is the first one's).
FrameStream StreamOf(std::span<const Bitmap32> frames);

}  // namespace velmora
