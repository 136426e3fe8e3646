// A sprite sheet of a 50-frame action of 150 x 150 pixels against the PNG encoding
// of the same sheet picture alone, at the same compression level; and the two
// animated pictures of one direction of it.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "core/export/actionanimation.h"
#include "core/export/actionsheet.h"
#include "core/format/animdata.h"
#include "core/format/binwriter.h"
#include "core/picture/png.h"

namespace velmora {
namespace {

constexpr int kSheetLevel = 6;

// A creature-like blob that sways from frame to frame: shaded, with edge pixels
// along its outline and empty corners, on a canvas of 150 x 150.
LoadedAnimation SwayingAction() {
    BinFileContents layout;
    layout.MainInitX = -75;
    layout.MainInitY = -150;
    layout.MainEndX = 74;
    layout.MainEndY = -1;
    for (int i = 0; i < 256; ++i)
        layout.Palette.push_back({std::uint8_t(60 + i * 3 / 4), std::uint8_t(20 + i / 3), std::uint8_t(i / 5), 0});
    for (int f = 0; f < 50; ++f) {
        BinFrameContents frame;
        frame.InitX = std::int16_t(-70 + f % 5);
        frame.InitY = std::int16_t(-145 + f % 3);
        frame.Width = 140;
        frame.Height = 140;
        const int cx = 70 + (f % 10) - 5;
        for (int y = 0; y < frame.Height; ++y)
            for (int x = 0; x < frame.Width; ++x) {
                const int dx = x - cx, dy = y - 70;
                const int d = dx * dx * 4 + dy * dy * 3;
                BinCell cell;
                if (d < 16000) cell.Index = (255 - d / 70 + ((x * 7 + y * 3 + f) % 9)) & 0xFF;
                if (d >= 15000 && d < 16000) cell.Weight = std::uint8_t(1 + (x + y) % 15);
                frame.Cells.push_back(cell);
            }
        layout.Frames.push_back(frame);
    }
    LoadedAnimation anim;
    ParseBinFile(BuildBinFile(layout), anim);
    return anim;
}

const LoadedAnimation& Action() {
    static const LoadedAnimation anim = SwayingAction();
    return anim;
}

void BM_SheetPng(benchmark::State& state) {
    for (auto _ : state) {
        const SpriteSheet sheet = BuildSpriteSheet(Action(), {}, {});
        benchmark::DoNotOptimize(EncodePng(sheet.Picture, false, true, 0, kSheetLevel, 0));
    }
}
BENCHMARK(BM_SheetPng)->Unit(benchmark::kMillisecond);

// The baseline: the finished sheet picture encoded as one PNG.
void BM_OneImagePng(benchmark::State& state) {
    const Bitmap32 picture = BuildSpriteSheet(Action(), {}, {}).Picture;
    for (auto _ : state) benchmark::DoNotOptimize(EncodePng(picture, false, true, 0, kSheetLevel, 0));
    state.counters["pixels"] = double(picture.Pixels.size());
}
BENCHMARK(BM_OneImagePng)->Unit(benchmark::kMillisecond);

void BM_AnimatedGif(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(EncodeActionAnimation(Action(), AnimationFormat::Gif, {0, 10, 1}, {}).Bytes);
}
BENCHMARK(BM_AnimatedGif)->Unit(benchmark::kMillisecond);

void BM_AnimatedWebp(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(EncodeActionAnimation(Action(), AnimationFormat::Webp, {0, 10, 1}, {}).Bytes);
}
BENCHMARK(BM_AnimatedWebp)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmora
