/*
 * Builds small actions as BIN bytes, loads them with the program's own parser, and works out where
 * each frame's pixels belong on a canvas. A layout is made first, one middle frame is altered to
 * suit the variant, and the bytes are parsed into the animation the tests use. Colours in the
 * expected pictures come from DecodeFrame; only the placing is computed separately.
 */
#include "actionfixture.h"

#include <stdexcept>

#include "core/render/decoder.h"

namespace velmora::testing {

testsupport::BinLayout ActionLayout(const ActionLayoutOptions& options) {
    testsupport::BinLayout layout;
    // The channel sums wrap at 256, so entry 6 has 40 + 222 = 262, stored as 6. As 37 is odd, no
    // two of the 256 entries share a first channel.
    layout.Box(-20, -40, 19, -1).Colours(256, [](std::int32_t i) {
        return PaletteColour{std::uint8_t(40 + i * 37), std::uint8_t(200 - i * 13), std::uint8_t(i * 71),
                         std::uint8_t(i % 3 == 0 ? 0 : 60)};
    });
    for (std::int32_t i = 0; i < options.FrameCount; ++i)
        layout.Pattern(std::int16_t(-10 + i % 3), std::int16_t(-30 + i % 2), 6, 8, [&](std::int32_t x, std::int32_t y) {
            // Adding i shifts the pattern from frame to frame. Colours must be above zero, as it
            // is the divisor. Holes are chosen first, so a hole in the left column keeps weight 0;
            // the other even rows there get 1 to 15.
            BinCell cell{(i + x + 2 * y) % options.Colours, 0};
            if ((x + y + i) % 7 == 0) cell.Index = -1;
            else if (x == 0 && y % 2 == 0) cell.Weight = std::uint8_t(1 + (y + i) % 15);
            return cell;
        });
    const std::size_t odd = std::size_t(options.FrameCount / 2);
    if (options.FrameCount > 0) {
        BinFrameContents& frame = layout.Frames[odd];
        switch (options.Variant) {
            case ActionVariant::InsideBox:
                break;
            case ActionVariant::OneTooLarge:
                frame.InitX = -25;
                frame.Width = 50;
                // The cells must be replaced along with the width: 50 x 8 needs 400, and the
                // pattern made only 48.
                frame.Cells.assign(std::size_t(frame.Width * frame.Height), BinCell{1, 0});
                break;
            case ActionVariant::OneBeforeBox:
                frame.InitX = -23;
                break;
            case ActionVariant::OneEmpty:
                frame.Height = 0;
                frame.Cells.clear();
                break;
        }
    }
    return layout;
}

LoadedAnimation ActionAnimation(const ActionLayoutOptions& options) {
    LoadedAnimation anim;
    if (ParseBinFile(ActionLayout(options).Bytes(), anim).Status != LoadStatus::Loaded)
        throw std::runtime_error("the action fixture does not load");
    return anim;
}

Bitmap32 ExpectedOnCanvas(const LoadedAnimation& anim, std::int32_t index, const CommonCanvas& canvas,
                          const RenderSettings& settings) {
    Bitmap32 frame;
    DecodeFrame(anim, index, settings, frame);
    Bitmap32 out{canvas.Width, canvas.Height, std::vector<Rgba32>(std::size_t(canvas.Width * canvas.Height), 0u)};
    const FrameRecord& f = anim.DrawFrames[std::size_t(index)];
    for (std::int32_t y = 0; y < frame.Height; ++y)
        for (std::int32_t x = 0; x < frame.Width; ++x) {
            // Frame 0 starts at (-10, -30), so with the anchor (20, 40) its first pixel lands on
            // (10, 10). A pixel outside the canvas throws instead of being clipped, so a canvas
            // that is too small cannot pass unnoticed.
            const std::int32_t cx = f.InitCoordsX + canvas.AnchorX + x;
            const std::int32_t cy = f.InitCoordsY + canvas.AnchorY + y;
            if (cx < 0 || cy < 0 || cx >= canvas.Width || cy >= canvas.Height)
                throw std::runtime_error("frame " + std::to_string(index) + " is off the canvas");
            out.Pixels[std::size_t(cy * canvas.Width + cx)] = frame.At(x, y);
        }
    return out;
}

Bitmap32 Crop(const Bitmap32& picture, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
    Bitmap32 out{w, h, {}};
    for (std::int32_t row = 0; row < h; ++row)
        for (std::int32_t col = 0; col < w; ++col) out.Pixels.push_back(picture.At(x + col, y + row));
    return out;
}

}  // namespace velmora::testing
