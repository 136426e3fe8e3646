// The PNG sequence of five 2048 x 2048 frames (one per direction) written with one
// thread against the same with one thread per core (the bar: at most 0.55 times as
// long on two or more cores).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <thread>
#include <vector>

#include "benchactions.h"
#include "core/export/actionsequence.h"
#include "support/scratchfolder.h"

namespace velmora {
namespace {

constexpr std::int16_t kSide = 2048;

// Five frames of a large shaded figure with soft outlines, a little different each.
const LoadedAnimation& LargeAction() {
    static const LoadedAnimation anim = [] {
        BinFileContents layout = bench::EmptyAction(kSide);
        for (int i = 0; i < 256; ++i)
            layout.Palette.push_back({std::uint8_t(60 + i * 3 / 4), std::uint8_t(20 + i / 3), std::uint8_t(i / 5), 0});
        for (int f = 0; f < 5; ++f) {
            const int cx = kSide / 2 + f * 13 - 26, cy = kSide / 2;
            layout.Frames.push_back(bench::DrawnFrame(
                std::int16_t(-kSide / 2), std::int16_t(-kSide), kSide, kSide, [&](std::int32_t x, std::int32_t y) {
                    const double dx = (x - cx) / 900.0, dy = (y - cy) / 980.0;
                    const double d = dx * dx + dy * dy;
                    BinCell cell;
                    if (d < 1) cell.Index = std::uint8_t(std::lround(255 * (1 - d)) ^ ((x / 64 + y / 64) % 3));
                    if (d >= 0.995 && d < 1) cell.Weight = std::uint8_t(1 + (x + y) % 15);
                    return cell;
                }));
        }
        return bench::Loaded(layout);
    }();
    return anim;
}

void BM_FrameSequence(benchmark::State& state) {
    const LoadedAnimation& anim = LargeAction();
    const testsupport::ScratchFolder folder("velmora-bench-frames");
    ActionLimits limits;
    limits.MaxThreads = std::int32_t(state.range(0));
    std::uintmax_t bytes = 0;
    for (auto _ : state) {
        const std::vector<std::filesystem::path> written =
            WriteFrameSequence(anim, {}, kAllDirections, {}, folder.Path(), limits);
        if (written.size() != 5) state.SkipWithError("not five frames");
        bytes = 0;
        for (const std::filesystem::path& file : written) bytes += std::filesystem::file_size(file);
    }
    state.counters["threads"] = double(limits.MaxThreads > 0 ? limits.MaxThreads : std::thread::hardware_concurrency());
    // The files' size: deflating in parts must not make them noticeably larger.
    state.counters["bytes"] = double(bytes);
}
// 0: one thread per core.
BENCHMARK(BM_FrameSequence)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace velmora
