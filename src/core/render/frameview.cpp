/*
 * Builds what a viewer shows for one frame: the decoded bitmap, the same bitmap placed on the
 * animation's canvas, and the text lines about both. RenderFrameViewInto resets the view, decodes
 * into it and hands over to CompleteFrameView, which also serves callers that have already filled
 * view.Frame. That step either records a refusal and stops, or places the frame and writes the
 * lines, noting separately when the canvas itself could not be built. The placement offsets are
 * shared with FramePlace, so probing a canvas point agrees with the picture.
 */
#include "core/render/frameview.h"

#include <algorithm>
#include <cstdlib>

namespace velmora {

namespace {

const FrameRecord& FrameAt(const LoadedAnimation& anim, std::int32_t index) {
    if (index < 0 || std::size_t(index) >= anim.DrawFrames.size())
        throw Error(ErrorCode::BadValue, "Frame " + std::to_string(index) + " is not in the loaded animation");
    return anim.DrawFrames[std::size_t(index)];
}

// The box corners are int16, so the difference is taken in 32 bits and cannot overflow.
std::int32_t SpanOf(std::int16_t first, std::int16_t last) {
    // Both corners belong to the box, hence the 1: corners -40 and 59 span 100, and equal corners
    // span 1, so a canvas size is never zero.
    return std::abs(std::int32_t(last) - std::int32_t(first)) + 1;
}

std::int32_t OffsetOf(std::int16_t frameStart, std::int16_t boxStart) {
    // The distance has no sign, which gives PlaceClipped its non-negative offsets: a frame
    // starting at -30 in a box starting at -40 lands at 10.
    return std::abs(std::int32_t(frameStart) - std::int32_t(boxStart));
}

// Writes every pixel of `canvas` once: the frame's rows where they land, clear pixels
// around them. Whatever lies past the canvas's right or bottom edge is dropped; the
// placement is never negative, so nothing can fall off the left or top.
void PlaceClipped(const Bitmap32& frame, std::int32_t ox, std::int32_t oy, Bitmap32& canvas) {
    // A frame whose buffer is shorter than its stated size is not read at all; the canvas then
    // comes out clear.
    const bool whole = !frame.Empty() && frame.Pixels.size() >= std::size_t(frame.Width) * std::size_t(frame.Height);
    // On a canvas 100 wide, a 10-wide frame at ox 95 keeps 5 columns; at ox 100 or more it keeps
    // none.
    const std::int32_t columns = whole ? std::max(0, std::min(frame.Width, canvas.Width - ox)) : 0;
    const std::int32_t rows = whole ? std::max(0, std::min(frame.Height, canvas.Height - oy)) : 0;
    for (std::int32_t y = 0; y < canvas.Height; ++y) {
        const auto row = canvas.Pixels.begin() + std::ptrdiff_t(y) * canvas.Width;
        // The test for zero columns is needed for memory too: with ox past the canvas width, the
        // fill up to row + ox below would run beyond the row.
        if (columns == 0 || y < oy || y >= oy + rows) {
            std::fill(row, row + canvas.Width, Rgba32(0));
            continue;
        }
        const auto source = frame.Pixels.begin() + std::ptrdiff_t(y - oy) * frame.Width;
        std::fill(row, row + ox, Rgba32(0));
        std::copy(source, source + columns, row + ox);
        std::fill(row + ox + columns, row + canvas.Width, Rgba32(0));
    }
}

// Fills `canvas`, keeping its buffer when it is large enough.
void PlaceWithinLimits(const LoadedAnimation& anim, std::int32_t index, const Bitmap32& frame,
                       CanvasSize size, const BitmapLimits& limits, Bitmap32& canvas) {
    // The size and index checks come before the canvas is cleared, so when either throws the
    // canvas keeps its former contents.
    CheckBitmapSize(size.Width, size.Height, limits);
    const FrameRecord& f = FrameAt(anim, index);
    canvas.Width = 0;
    canvas.Height = 0;
    canvas.Pixels.clear();
    if (size.Width <= 0 || size.Height <= 0) return;
    canvas.Width = size.Width;
    canvas.Height = size.Height;
    canvas.Pixels.resize(std::size_t(size.Width) * std::size_t(size.Height));
    PlaceClipped(frame, OffsetOf(f.InitCoordsX, anim.MainInitX), OffsetOf(f.InitCoordsY, anim.MainInitY),
                 canvas);
}

std::string Line(const char* label, std::int64_t value) { return label + std::to_string(value); }

std::string SizeLine(const char* label, std::int32_t width, std::int32_t height) {
    return label + std::to_string(width) + ", " + std::to_string(height);
}

}  // namespace

CanvasSize CanvasSizeOf(const LoadedAnimation& anim) {
    return {SpanOf(anim.MainInitX, anim.MainEndX), SpanOf(anim.MainInitY, anim.MainEndY)};
}

Bitmap32 PlaceOnCanvas(const LoadedAnimation& anim, std::int32_t index, const Bitmap32& frame,
                       CanvasSize size) {
    Bitmap32 canvas;
    // The default limits apply here, so a size beyond them throws instead of returning an empty
    // bitmap.
    PlaceWithinLimits(anim, index, frame, size, BitmapLimits{}, canvas);
    return canvas;
}

CanvasPoint FramePlace(const LoadedAnimation& anim, std::int32_t index) {
    const FrameRecord& f = FrameAt(anim, index);
    return {OffsetOf(f.InitCoordsX, anim.MainInitX), OffsetOf(f.InitCoordsY, anim.MainInitY)};
}

std::string CanvasRefusalMessage(std::int32_t fw, std::int32_t fh, std::int32_t cw, std::int32_t ch) {
    return SizeLine("Original: ", fw, fh) + "\r\n" + SizeLine("Black: ", cw, ch);
}

std::vector<std::string> InformationLines(const LoadedAnimation& anim, std::int32_t index,
                                          std::int32_t fw, std::int32_t fh, CanvasSize canvas) {
    const FrameRecord& f = FrameAt(anim, index);
    // The product of two signed 32-bit differences wraps as a 32-bit value would;
    // it is formed in 64 bits first so the overflow is defined.
    const std::int32_t size = std::int32_t(std::int64_t(f.Width) * std::int64_t(f.Height));
    return {
        SizeLine("Picture 1: ", fw, fh),
        SizeLine("Picture 2: ", canvas.Width, canvas.Height),
        Line("MainInitX: ", anim.MainInitX),
        Line("MainInitY: ", anim.MainInitY),
        Line("MainEndX: ", anim.MainEndX),
        Line("MainEndY: ", anim.MainEndY),
        Line("InitCoordsX: ", f.InitCoordsX),
        Line("InitCoordsY: ", f.InitCoordsY),
        Line("EndCoordsX: ", f.EndCoordsX),
        Line("EndCoordsY: ", f.EndCoordsY),
        Line("Widht: ", f.Width),
        Line("Height: ", f.Height),
        Line("Size: ", size),
        Line("Offset: ", f.DataOffset),
    };
}

FrameView RenderFrameView(const LoadedAnimation& anim, std::int32_t index,
                          const RenderSettings& settings, const BitmapLimits& limits) {
    FrameView view;
    RenderFrameViewInto(anim, index, settings, limits, view);
    return view;
}

void RenderFrameViewInto(const LoadedAnimation& anim, std::int32_t index, const RenderSettings& settings,
                         const BitmapLimits& limits, FrameView& view) {
    // Reset before decoding, because DecodeFrame may throw: the caller is then left with
    // CanvasFits false and no Refusal, not with the previous frame's results.
    view.CanvasFits = false;
    view.Refusal.reset();
    view.CanvasMissing.reset();
    view.InfoLines.clear();
    view.Canvas.Width = 0;
    view.Canvas.Height = 0;
    view.Canvas.Pixels.clear();
    DecodeFrame(anim, index, settings, view.Frame, limits);
    CompleteFrameView(anim, index, limits, view);
}

void CompleteFrameView(const LoadedAnimation& anim, std::int32_t index, const BitmapLimits& limits, FrameView& view) {
    view.CanvasFits = false;
    view.Refusal.reset();
    view.CanvasMissing.reset();
    view.InfoLines.clear();
    const CanvasSize canvas = CanvasSizeOf(anim);
    const std::int32_t fw = view.Frame.Width;
    const std::int32_t fh = view.Frame.Height;
    // Only sizes are compared, and one side is enough: a 120 x 80 frame is refused by a 100 x 100
    // canvas. A frame that passes may still be placed partly over the right or bottom edge, where
    // PlaceClipped cuts it.
    if (canvas.Width < fw || canvas.Height < fh) {
        view.Canvas.Width = 0;
        view.Canvas.Height = 0;
        view.Canvas.Pixels.clear();
        view.Refusal = Error(ErrorCode::Damaged, CanvasRefusalMessage(fw, fh, canvas.Width, canvas.Height));
        return;
    }
    try {
        PlaceWithinLimits(anim, index, view.Frame, canvas, limits, view.Canvas);
    } catch (const Error& e) {
        // view.Canvas is not cleared on this path, so callers must test CanvasMissing before using
        // it.
        view.CanvasMissing = e.Within("No canvas for this frame: ");
    }
    view.CanvasFits = true;
    view.InfoLines = InformationLines(anim, index, fw, fh, canvas);
}

void DarkenPalette(LoadedAnimation& anim) {
    for (PaletteColour& c : anim.BinPalette) {
        // Division rounds down, so 255 becomes 239 and 1 becomes 0. Each call darkens further, 239
        // to 224 on the second; Transparency is left alone.
        c.Red = std::uint8_t(c.Red * 15 / 16);
        c.Green = std::uint8_t(c.Green * 15 / 16);
        c.Blue = std::uint8_t(c.Blue * 15 / 16);
    }
}

}  // namespace velmora
