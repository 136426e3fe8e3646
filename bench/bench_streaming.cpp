// Frame-by-frame animations and the archive written piece by piece, each against the way
// that held everything in memory first (the baseline, run in the same binary): the
// streamed ones hold a few canvases or one piece of a file, and should take about as
// long (target: at most 1.15 times the baseline's median).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "core/base/filewrite.h"
#include "core/export/actionanimation.h"
#include "core/export/actionframes.h"
#include "core/format/animdata.h"
#include "core/format/binwriter.h"
#include "core/format/uophash.h"
#include "core/format/uopwriter.h"
#include "core/library/libraryscan.h"
#include "core/library/uoppacking.h"
#include "core/picture/gif.h"
#include "core/picture/scale.h"
#include "core/picture/webp.h"
#include "benchactions.h"
#include "support/scratchfolder.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// 50 frames of a shaded disc that wanders over a 200 x 200 canvas, 200 colours.
std::vector<std::uint8_t> WanderingDisc() {
    BinFileContents layout = bench::EmptyAction(200);
    // The blue value wraps at 256, so entry 40 gets 280 - 256 = 24; red alone already keeps the
    // 200 entries distinct.
    for (int i = 0; i < 200; ++i)
        layout.Palette.push_back({std::uint8_t(i), std::uint8_t(255 - i), std::uint8_t(i * 7), 0});
    // The left edge moves one pixel a frame, from -95 to -46, while the top stays at -190.
    for (int f = 0; f < 50; ++f)
        layout.Frames.push_back(bench::DrawnFrame(std::int16_t(-95 + f), -190, 120, 120, [&](std::int32_t x, std::int32_t y) {
            const int dx = x - 60, dy = y - 60;
            BinCell cell;
            // The radius is a little over 58, so the disc fits the 120 x 120 frame. Adding f
            // shifts the shading by one entry a frame, and the modulo keeps the index inside the
            // palette: x 60, y 60 gives 123 in frame 3, and a sum of 210 gives 10.
            if (dx * dx + dy * dy < 3400) cell.Index = (x + y + f) % 200;
            return cell;
        }));
    return BuildBinFile(layout);
}

const LoadedAnimation& Action() {
    // Parsed once, on the first call, and shared by the held and streamed runs so that both encode
    // the same frames.
    static const LoadedAnimation anim = [] {
        LoadedAnimation a;
        ParseBinFile(WanderingDisc(), a);
        return a;
    }();
    return anim;
}

// The baseline: every frame drawn and enlarged first, then encoded from memory.
std::vector<std::uint8_t> HeldFramesAnimation(AnimationFormat format, std::int32_t zoom) {
    // The 0 here, the rate of 10 below and the zoom match the options in BM_AnimationStreamed;
    // change them together, or the two runs no longer do the same work.
    const ActionPlan plan = PlanAction(Action(), 0);
    std::vector<Bitmap32> frames = RenderAllOnCanvas(Action(), plan, {});
    // Each frame is replaced by its enlarged copy while the others stay in memory; at zoom 3 a
    // picture has nine times the pixels.
    for (Bitmap32& frame : frames) frame = ScaleNearest(frame, zoom);
    // One rate yields both timings, and each encoder takes the one in its own unit.
    const FrameTiming timing = TimingForRate(10);
    return format == AnimationFormat::Gif ? EncodeAnimatedGif(std::span<const Bitmap32>(frames), timing.GifDelay)
                                          : EncodeAnimatedWebp(std::span<const Bitmap32>(frames), timing.WebpDurationMs);
}

void BM_AnimationHeldFrames(benchmark::State& state) {
    const auto format = AnimationFormat(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(HeldFramesAnimation(format, std::int32_t(state.range(1))));
}
// Four runs: both format values, each at zoom 1 and 3. The first argument is cast straight to
// AnimationFormat, so renumbering that enum changes what is measured.
BENCHMARK(BM_AnimationHeldFrames)->ArgsProduct({{0, 1}, {1, 3}})->Unit(benchmark::kMillisecond);

void BM_AnimationStreamed(benchmark::State& state) {
    const auto format = AnimationFormat(state.range(0));
    const AnimationOptions options{0, 10, std::int32_t(state.range(1))};
    for (auto _ : state) benchmark::DoNotOptimize(EncodeActionAnimation(Action(), format, options, {}).Bytes);
}
// The same argument pairs as the baseline, so each streamed run has a held one to compare with.
BENCHMARK(BM_AnimationStreamed)->ArgsProduct({{0, 1}, {1, 3}})->Unit(benchmark::kMillisecond);

constexpr int kPackBodies = 20;
constexpr int kPackActions = 10;

// The folder is a static declared before built, whose initializer writes into it. That initializer
// runs once, so both pack benchmarks read the same 200 files.
const fs::path& PackLibraryFolder() {
    static const testsupport::ScratchFolder folder("velmora-bench-pack");
    static const bool built = [] {
        const std::vector<std::uint8_t> bytes = WanderingDisc();
        for (int body = 0; body < kPackBodies; ++body)
            for (int action = 0; action < kPackActions; ++action) {
                const fs::path dir = folder.Path() / "library" / BodyFolderName(body);
                fs::create_directories(dir);
                // The temporary stream closes at the end of the statement, so each file is
                // complete before the next is begun.
                std::ofstream(dir / ActionFileName(action), std::ios::binary)
                    .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
            }
        return true;
    }();
    (void)built;
    // This is the parent of "library": the archives are written beside the input folder, not among
    // the files being packed.
    return folder.Path();
}

// The baseline: every file read into memory, the archive built whole, then written.
void BM_PackWhole(benchmark::State& state) {
    const fs::path& dir = PackLibraryFolder();
    const auto compression = UopCompression(state.range(0));
    for (auto _ : state) {
        std::vector<UopInput> entries;
        for (int body = 0; body < kPackBodies; ++body)
            for (int action = 0; action < kPackActions; ++action) {
                // Reading happens inside the timed loop because the streamed packing also has to
                // read its files there. A file that does not open would give an empty entry, not
                // an error.
                std::ifstream in(dir / "library" / BodyFolderName(body) / ActionFileName(action), std::ios::binary);
                entries.push_back({UopNameHash(UopAnimationName(body, action)),
                                   {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()},
                                   compression, 0, false});
            }
        // The entries are still alive here, so the input bytes and the finished archive are in
        // memory together.
        const std::vector<std::uint8_t> bytes = BuildUopArchive(entries);
        WriteWholeFile(dir / "whole.uop", {std::as_bytes(std::span(bytes))});
    }
}
BENCHMARK(BM_PackWhole)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_PackStreamed(benchmark::State& state) {
    const fs::path& dir = PackLibraryFolder();
    const auto compression = UopCompression(state.range(0));
    // PackLibrary gets only the folder, so finding the files counts towards its time, whereas the
    // baseline builds their names from the two counts.
    for (auto _ : state) benchmark::DoNotOptimize(PackLibrary(dir / "library", dir / "streamed.uop", compression));
}
BENCHMARK(BM_PackStreamed)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmora
