/*
 * Each function here ignores its arguments: those with a result return it value-initialized, so
 * sizes, images, strings and lists come back as their type's defaults, and DarkenPalette leaves
 * the animation unchanged.
 */
#include "frameview.h"

namespace velmora {

CanvasSize CanvasSizeOf(const LoadedAnimation&) { return {}; }
FrameView RenderFrameView(const LoadedAnimation&, std::int32_t, const RenderSettings&, const BitmapLimits&) { return {}; }
Bitmap32 PlaceOnCanvas(const LoadedAnimation&, std::int32_t, const Bitmap32&, CanvasSize) { return {}; }
std::string CanvasRefusalMessage(std::int32_t, std::int32_t, std::int32_t, std::int32_t) { return {}; }
std::vector<std::string> InformationLines(const LoadedAnimation&, std::int32_t, std::int32_t, std::int32_t, CanvasSize) { return {}; }
void DarkenPalette(LoadedAnimation&) {}

}  // namespace velmora
