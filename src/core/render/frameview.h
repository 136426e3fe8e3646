// The frame view: a decoded frame alone, placed on the animation's canvas, and the
// 14 information lines behind both pictures.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/base/error.h"
#include "core/base/types.h"
#include "core/format/animdata.h"
#include "core/render/decoder.h"

namespace velmora {

struct CanvasSize {
    std::int32_t Width = 0;   // |MainEndX - MainInitX| + 1
    std::int32_t Height = 0;  // |MainEndY - MainInitY| + 1
};

CanvasSize CanvasSizeOf(const LoadedAnimation& anim);

struct FrameView {
    Bitmap32 Frame;            // the decoded frame
    bool CanvasFits = false;   // false: the canvas is smaller than the frame
    Bitmap32 Canvas;           // the frame placed on the canvas (only when CanvasFits and no CanvasMissing)
    // Only when !CanvasFits: why the frame is not placed, code Damaged (the frame
    // reaches past its animation's box), with the window's message as the text:
    // "Original: fw, fh\r\nBlack: cw, ch".
    std::optional<Error> Refusal;
    // Why the canvas was not built although the frame fits it: the canvas is over the
    // bitmap limits (a damaged or odd bounding box), code TooLarge, the text beginning
    // "No canvas for this frame: ". The frame and the lines stand.
    std::optional<Error> CanvasMissing;
    std::vector<std::string> InfoLines;  // the 14 lines (only when CanvasFits)
};

// Decodes frame `index` and builds both pictures and the information lines. Only for
// callers that show or save the canvas: the frame alone is DecodeFrame's, which never
// allocates a canvas. A canvas over the limits does not fail the frame; CanvasMissing
// says why it is absent. Throws Error as DecodeFrame does.
FrameView RenderFrameView(const LoadedAnimation& anim, std::int32_t index,
                          const RenderSettings& settings, const BitmapLimits& limits = {});

// The same into `view`, whose bitmaps keep their buffers when they are large enough: a
// viewer stepping through frames of one size allocates nothing. When DecodeFrame
// throws, `view` holds nothing that may be shown.
void RenderFrameViewInto(const LoadedAnimation& anim, std::int32_t index, const RenderSettings& settings,
                         const BitmapLimits& limits, FrameView& view);

// The rest of the view for a frame decoded already into `view.Frame` (an export that
// wrote the frame and wants it shown): canvas, refusal or lines, as RenderFrameViewInto
// makes them.
void CompleteFrameView(const LoadedAnimation& anim, std::int32_t index, const BitmapLimits& limits, FrameView& view);

// Copies `frame` onto a cleared canvas of `size` at its place; pixels past the edge are dropped.
Bitmap32 PlaceOnCanvas(const LoadedAnimation& anim, std::int32_t index, const Bitmap32& frame,
                       CanvasSize size);

// Where frame `index`'s top-left pixel lands on the canvas: (ox, oy).
struct CanvasPoint {
    std::int32_t X = 0;
    std::int32_t Y = 0;
};
CanvasPoint FramePlace(const LoadedAnimation& anim, std::int32_t index);

std::string CanvasRefusalMessage(std::int32_t fw, std::int32_t fh, std::int32_t cw, std::int32_t ch);

std::vector<std::string> InformationLines(const LoadedAnimation& anim, std::int32_t index,
                                          std::int32_t fw, std::int32_t fh, CanvasSize canvas);

// Red, green and blue of every palette entry become value x 15 / 16, in place.
void DarkenPalette(LoadedAnimation& anim);

}  // namespace velmora
