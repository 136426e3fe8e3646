/*
 * Neither function reads its arguments: no size throws, no bitmap changes.
 */
#include "decoder.h"

namespace velmora {

void CheckBitmapSize(std::int64_t, std::int64_t, const BitmapLimits&) {}
void DecodeFrame(const LoadedAnimation&, std::int32_t, const RenderSettings&, Bitmap32&, const BitmapLimits&) {}

}  // namespace velmora
