// The frame decoder: a frame's run-length stream through the palette into a bitmap.
#pragma once

#include <cstdint>
#include <span>

#include "core/base/bitmaplimits.h"
#include "core/base/types.h"
#include "core/format/animdata.h"
#include "core/render/rendersettings.h"

namespace velmora {

// Frame `index` of `anim`; throws Error (BadValue) for an index outside the loaded frames.
const FrameRecord& DrawFrameAt(const LoadedAnimation& anim, std::int32_t index);

// The frame's run data: from its DataOffset to the end of the pixel stream, which is as
// far as the stream can be trusted. Empty when DataOffset lies outside.
std::span<const std::uint8_t> FrameRunData(const LoadedAnimation& anim, const FrameRecord& frame);

// Decodes frame `index` of `anim` into `out` (resized to the frame, cleared to 0x00000000).
// Throws Error for an index outside the loaded frames or a bitmap over the limits;
// `out` is left untouched then.
void DecodeFrame(const LoadedAnimation& anim, std::int32_t index, const RenderSettings& settings,
                 Bitmap32& out, const BitmapLimits& limits = {});

}  // namespace velmora
