// Reads animated GIF and WebP files back for the tests, with the same libraries
// that wrote them (giflib, libwebp's demuxer): what the file states and every
// frame composed as a player shows it.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/base/types.h"

namespace velmora::testing {

struct ReadBackGifFrame {
    std::int32_t Delay = 0;         // hundredths of a second
    int Disposal = 0;
    int TransparentIndex = -1;
    bool LocalPalette = false;
    Bitmap32 Shown;                 // the screen after this frame; transparent is 0x00000000
};

struct ReadBackGif {
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    bool GlobalPalette = false;
    std::optional<int> LoopCount;   // from the NETSCAPE2.0 extension; 0 is forever
    std::vector<ReadBackGifFrame> Frames;
};

// Nothing when giflib cannot read the bytes whole.
std::optional<ReadBackGif> ReadGifBack(const std::vector<std::uint8_t>& bytes);

struct ReadBackWebpFrame {
    std::int32_t EndMs = 0;  // when the frame ends, from the start of the animation
    Bitmap32 Shown;          // straight alpha
};

struct ReadBackWebp {
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::uint32_t LoopCount = 0;
    std::uint32_t BackgroundColour = 0;
    bool Lossless = true;  // every frame's bitstream is VP8L
    std::vector<ReadBackWebpFrame> Frames;
};

std::optional<ReadBackWebp> ReadWebpBack(const std::vector<std::uint8_t>& bytes);

}  // namespace velmora::testing
