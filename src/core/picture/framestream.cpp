/*
 * Wraps pictures already in memory as a FrameStream; it copies no pixels, so the caller's pictures
 * must outlive the stream.
 */
#include "core/picture/framestream.h"

namespace velmora {

FrameStream StreamOf(std::span<const Bitmap32> frames) {
    FrameStream stream;
    stream.Count = frames.size();
    if (!frames.empty()) {
        stream.Width = frames.front().Width;
        stream.Height = frames.front().Height;
    }
    stream.Frame = [frames](std::size_t index) -> const Bitmap32& { return frames[index]; };
    return stream;
}

}  // namespace velmora
