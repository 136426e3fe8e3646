// Feeds arbitrary bytes to the BIN loader and, when they load, draws every frame in
// every blend mode. Any crash, sanitizer report or hang here is a fault to fix.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "core/base/lebytes.h"
#include "core/format/animdata.h"
#include "core/render/decoder.h"

namespace {

constexpr std::int32_t kMaxFramesDrawn = 64;

// Bytes 4 and 12 of the header are never read by the loader; the fuzzer may use them
// to vary the grey level and the scroll-bar colour.
velmora::RenderSettings SettingsFrom(std::span<const std::uint8_t> bytes) {
    velmora::RenderSettings s;
    if (bytes.size() >= velmora::kBinHeaderSize) {
        s.NormalColor = velmora::ReadLe<std::int32_t>(bytes.data() + 4);
        s.ScrollBarColor = velmora::ReadLe<std::uint32_t>(bytes.data() + 12) | 0xFF000000u;
    }
    return s;
}

void DrawEveryFrame(const velmora::LoadedAnimation& anim, velmora::RenderSettings settings) {
    velmora::BitmapLimits limits;
    limits.MaxSide = 2048;
    limits.MaxPixels = std::int64_t(1) << 16;  // small bitmaps keep runs fast; the logic is the same
    const std::int32_t frames = anim.FrameCount < kMaxFramesDrawn ? anim.FrameCount : kMaxFramesDrawn;
    for (std::int32_t i = 0; i < frames; ++i) {
        for (const velmora::BlendModeName& entry : velmora::kBlendModeNames) {
            settings.Mode = entry.Mode;
            velmora::Bitmap32 bmp;
            try {
                velmora::DecodeFrame(anim, i, settings, bmp, limits);
            } catch (const velmora::Error&) {
                continue;  // a frame over the limits is refused, which is the point
            }
            if (bmp.Pixels.size() != std::size_t(bmp.Width) * std::size_t(bmp.Height)) std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    velmora::LoadedAnimation anim;
    const velmora::LoadResult r = velmora::ParseBinFile(bytes, anim);
    if (r.Status != velmora::LoadStatus::Loaded) return 0;
    // What the loader promises: sizes match the header and no byte behind the file.
    if (anim.BinPalette.size() != std::size_t(anim.ColorCount) || anim.DrawFrames.size() != std::size_t(anim.FrameCount) ||
        anim.PixelBase < 0 || anim.PixelBase + std::int64_t(anim.PixelData.size()) > std::int64_t(size))
        std::abort();
    DrawEveryFrame(anim, SettingsFrom(bytes));
    return 0;
}
