// The frame decoder: a frame's run-length stream through the palette into a bitmap.
#pragma once

#include <cstdint>

#include "core/base/bitmaplimits.h"
#include "core/base/types.h"
#include "core/format/animdata.h"
#include "core/render/rendersettings.h"

namespace velmora {

// Decodes frame `index` of `anim` into `out` (resized to the frame, cleared to 0x00000000).
// Throws Error for an index outside the loaded frames or a bitmap over the limits;
// `out` is left untouched then.
void DecodeFrame(const LoadedAnimation& anim, std::int32_t index, const RenderSettings& settings,
                 Bitmap32& out, const BitmapLimits& limits = {});

}  // namespace velmora
