// Feeds arbitrary bytes to the BIN loader and, when they load, takes every frame through
// every blend mode, the frame view (canvas and information lines) and the BMP and PNG
// encoders in memory. Any crash, sanitizer report or hang here is a fault to fix.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "core/base/lebytes.h"
#include "core/format/animdata.h"
#include "core/picture/bmp.h"
#include "core/picture/png.h"
#include "core/render/decoder.h"
#include "core/render/frameview.h"
#include "fuzztarget.h"

namespace {

constexpr std::int32_t kMaxFramesDrawn = 16;

// The program's checks with smaller numbers: the same code paths refuse and accept,
// while each run stays short enough for thousands of runs a second.
velmora::BitmapLimits FuzzLimits() {
    velmora::BitmapLimits limits;
    limits.MaxSide = 256;
    limits.MaxPixels = 4096;
    return limits;
}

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

void Check(bool promise) {
    if (!promise) std::abort();
}

bool Whole(const velmora::Bitmap32& b) {
    return b.Pixels.size() == std::size_t(b.Width < 0 ? 0 : b.Width) * std::size_t(b.Height < 0 ? 0 : b.Height);
}

void EncodeBoth(const velmora::Bitmap32& bitmap, bool png, int pngLevel, int interlace) {
    const std::vector<std::uint8_t> bmp = velmora::EncodeBmp(bitmap);
    Check(bmp.size() == velmora::kBmpHeaderSize + 4 * bitmap.Pixels.size());
    if (png && !bitmap.Empty()) Check(!velmora::EncodePng(bitmap, false, true, 0, pngLevel, interlace).empty());
}

void ShowEveryFrame(velmora::LoadedAnimation& anim, velmora::RenderSettings settings, std::uint8_t choice) {
    const velmora::BitmapLimits limits = FuzzLimits();
    const std::int32_t frames = anim.FrameCount < kMaxFramesDrawn ? anim.FrameCount : kMaxFramesDrawn;
    for (std::int32_t i = 0; i < frames; ++i) {
        for (const velmora::BlendModeName& entry : velmora::kBlendModeNames) {
            settings.Mode = entry.Mode;
            velmora::FrameView view;
            try {
                view = velmora::RenderFrameView(anim, i, settings, limits);
            } catch (const velmora::Error&) {
                continue;  // a frame over the limits is refused, which is the point
            }
            Check(Whole(view.Frame) && Whole(view.Canvas));
            if (view.CanvasFits)
                Check(view.InfoLines.size() == 14 && (view.CanvasMissing ? view.Canvas.Empty() : !view.Canvas.Empty()));
            else
                Check(view.Refusal.has_value() && view.Canvas.Empty());
            // One mode per frame goes through the BMP encoder, and one frame of all
            // through the PNG encoder too: every PNG starts a zlib stream, whose set-up
            // costs more than a whole small frame.
            if (entry.Mode == velmora::BlendMode(choice % 5)) {
                const bool png = i == std::int32_t(choice) % frames;
                EncodeBoth(view.Frame, png, choice % 10, (choice >> 4) & 1);
                if (!view.Canvas.Empty()) EncodeBoth(view.Canvas, png, 0, 0);
            }
        }
    }
    velmora::DarkenPalette(anim);
}

}  // namespace

int velmora::fuzz::FuzzBin(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    // Once with a cap below the input's own size, so the refusal of an oversized file is
    // reached too; its answer must be a refusal or the same animation.
    velmora::LoadedAnimation capped;
    velmora::BinLimits small;
    small.MaxFileSize = std::int64_t(size / 2);
    const velmora::LoadResult c = velmora::ParseBinFile(bytes, capped, small);

    velmora::LoadedAnimation anim;
    const velmora::LoadResult r = velmora::ParseBinFile(bytes, anim);
    if (c.Status == velmora::LoadStatus::Loaded) Check(r.Status == velmora::LoadStatus::Loaded);
    if (r.Status != velmora::LoadStatus::Loaded) {
        Check(r.Failure.has_value() && !r.Text().empty());
        return 0;
    }
    // What the loader promises: sizes match the header and no byte behind the file.
    Check(anim.BinPalette.size() == std::size_t(anim.ColorCount) &&
          anim.DrawFrames.size() == std::size_t(anim.FrameCount) && anim.PixelBase >= 0 &&
          anim.PixelBase + std::int64_t(anim.PixelData.size()) <= std::int64_t(size));
    ShowEveryFrame(anim, SettingsFrom(bytes), size > 5 ? data[5] : 0);
    return 0;
}

VELMORA_FUZZ_ENTRY(velmora::fuzz::FuzzBin)
