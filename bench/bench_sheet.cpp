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
#include "benchactions.h"

namespace velmora {
namespace {

constexpr int kSheetLevel = 6;

const LoadedAnimation& Action() {
    static const LoadedAnimation anim = bench::Loaded(bench::SwayingAction(true));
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
