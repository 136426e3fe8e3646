// Building a 50-frame action of about 150 x 150 pixels from its sprite sheet against
// reading that sheet's PNG alone (the bar: at most 2x), with the same build of a sheet
// of more than 256 colours (quantized) beside it; and patching an archive set against
// copying its bytes through the same atomic writer (the bar: at most 1.5x).
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <thread>
#include <vector>

#include "core/authoring/actionbuild.h"
#include "core/authoring/actioninput.h"
#include "core/authoring/archivepatch.h"
#include "core/base/filewrite.h"
#include "core/export/actionsheet.h"
#include "core/format/animdata.h"
#include "core/format/binwriter.h"
#include "core/format/uophash.h"
#include "core/format/uopwriter.h"
#include "core/picture/actionbin.h"
#include "core/picture/png.h"
#include "core/picture/pngread.h"
#include "benchactions.h"
#include "support/scratchfolder.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

struct SheetFiles {
    fs::path Png;
    fs::path Json;
};

// The sheet as `sheet` writes it with colours kept; `manyColours` tints every pixel by its
// place, giving thousands of colours.
SheetFiles WriteSheet(const fs::path& folder, bool manyColours) {
    const LoadedAnimation anim = bench::Loaded(bench::SwayingAction(false));
    const RenderSettings asTheyAre{BlendMode::Normal, 255, kDefaultScrollBarColor};
    SpriteSheet sheet = BuildSpriteSheet(anim, {}, asTheyAre);
    if (manyColours)
        for (std::size_t i = 0; i < sheet.Picture.Pixels.size(); ++i)
            if (AlphaOf(sheet.Picture.Pixels[i]) != 0) sheet.Picture.Pixels[i] ^= std::uint32_t(i % 61) * 0x010203u;
    fs::create_directories(folder);
    const SheetFiles files{folder / "sheet.png", folder / "sheet.json"};
    WriteSpriteSheet(sheet, ActionOriginOfPath("lib/000400/04.bin"), asTheyAre, files.Png, files.Json);
    return files;
}

const testsupport::ScratchFolder& Scratch() {
    static const testsupport::ScratchFolder folder("velmora-bench-build");
    return folder;
}

const SheetFiles& Sheet(bool manyColours) {
    static const SheetFiles few = WriteSheet(Scratch().Path() / "few", false);
    static const SheetFiles many = WriteSheet(Scratch().Path() / "many", true);
    return manyColours ? many : few;
}

void BuildFromSheet(benchmark::State& state, bool manyColours) {
    const SheetFiles& files = Sheet(manyColours);
    BuiltAction built;
    for (auto _ : state) {
        const BuildInput input = ReadBuildInput(files.Json);
        ActionBuildOptions options;
        options.Box = input.Box;
        built = BuildActionBin(input.Frames, options);
        benchmark::DoNotOptimize(built.File.data());
    }
    state.counters["colours"] = double(built.InputColours);
    state.counters["palette"] = double(built.PaletteSize);
    state.counters["psnr_db"] = built.Psnr;
}

void BM_BuildFromSheet(benchmark::State& state) { BuildFromSheet(state, false); }
BENCHMARK(BM_BuildFromSheet)->Unit(benchmark::kMillisecond);

// The baseline: the same sheet's PNG read into a picture.
void BM_ReadSheetPng(benchmark::State& state) {
    const SheetFiles& files = Sheet(false);
    for (auto _ : state) benchmark::DoNotOptimize(ReadPngFile(files.Png).Pixels.data());
}
BENCHMARK(BM_ReadSheetPng)->Unit(benchmark::kMillisecond);

void BM_BuildFromSheetQuantized(benchmark::State& state) { BuildFromSheet(state, true); }
BENCHMARK(BM_BuildFromSheetQuantized)->Unit(benchmark::kMillisecond);

// Five 1200 x 1200 frames of noise: about seven million colours, a build of a minute
// when nothing stops it.
const fs::path& NoiseFrames() {
    static const fs::path folder = [] {
        const fs::path f = Scratch().Path() / "noise";
        fs::create_directories(f);
        std::uint32_t seed = 12345;
        for (int i = 0; i < 5; ++i) {
            Bitmap32 picture{1200, 1200, std::vector<Rgba32>(std::size_t(1200) * 1200)};
            for (Rgba32& pixel : picture.Pixels) {
                seed = seed * 1664525u + 1013904223u;
                pixel = 0xFF000000u | (seed >> 8);
            }
            WritePngFile(picture, true, 0, f / ("frame_d" + std::to_string(i) + "_00.png"), 0, 0);
        }
        return f;
    }();
    return folder;
}

// How long a build of noise takes to end once its stop token asks, asked `state.range(0)`
// milliseconds after it started (while the pictures are read, and later while the colours
// are reduced). The time measured is from the stop to the build's return; the bar is a second.
void BM_BuildStopLatency(benchmark::State& state) {
    ActionBuildJob job;
    job.Input = NoiseFrames();
    job.Output = Scratch().Path() / "stopped.bin";
    job.InputOptions.Anchor = AnchorPoint{0, 0};
    for (auto _ : state) {
        std::stop_source stop;
        WorkObserver observer;
        observer.Stop = stop.get_token();
        std::chrono::steady_clock::time_point ended;
        bool cancelled = false;
        std::thread build([&] {
            try {
                BuildActionFile(job, observer);
            } catch (const Error& e) {
                cancelled = e.Code() == ErrorCode::Cancelled;
            }
            ended = std::chrono::steady_clock::now();
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(state.range(0)));
        const auto asked = std::chrono::steady_clock::now();
        stop.request_stop();
        build.join();
        if (!cancelled) state.SkipWithError("the build ended before the stop");
        state.SetIterationTime(std::chrono::duration<double>(ended - asked).count());
    }
}
BENCHMARK(BM_BuildStopLatency)->Arg(100)->Arg(1500)->Arg(4000)->UseManualTime()->Iterations(1)->Repetitions(5)
    ->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

// Two archives of 300 entries of 40 KB each (half of them compressed), about 16 MB, and an
// overlay that replaces one action in each and adds one.
struct ArchiveSet {
    fs::path Game;
    fs::path Overlay;
};

ArchiveSet WriteArchiveSet() {
    const ArchiveSet set{Scratch().Path() / "game", Scratch().Path() / "overlay"};
    fs::create_directories(set.Game);
    for (int a = 0; a < 2; ++a) {
        std::vector<UopInput> entries;
        for (int i = 0; i < 300; ++i) {
            std::vector<std::uint8_t> bytes(40000);
            std::uint32_t state = std::uint32_t(a * 1000 + i);
            for (std::uint8_t& b : bytes) {
                state = state * 1664525u + 1013904223u;
                b = std::uint8_t((state >> 24) & (i % 2 ? 0x0F : 0xFF));
            }
            entries.push_back({UopNameHash(UopAnimationName(100 + a * 10 + i / 100, i % 100)), std::move(bytes),
                               i % 2 ? UopCompression::Zlib : UopCompression::Stored, 0, false});
        }
        WriteUopArchive(set.Game / ("AnimationFrame" + std::to_string(a + 1) + ".uop"), entries);
    }
    const std::vector<std::uint8_t> action = BuildBinFile(bench::SwayingAction(false));
    for (const char* file : {"000100/05.bin", "000110/07.bin", "000999/03.bin"}) {
        fs::create_directories((set.Overlay / file).parent_path());
        WriteWholeFile(set.Overlay / file, {std::as_bytes(std::span(action.data(), action.size()))});
    }
    return set;
}

const ArchiveSet& Archives() {
    static const ArchiveSet set = WriteArchiveSet();
    return set;
}

void BM_PatchArchives(benchmark::State& state) {
    const ArchiveSet& set = Archives();
    for (auto _ : state) benchmark::DoNotOptimize(PatchArchives(set.Game, set.Overlay, Scratch().Path() / "patched").Lines.size());
}
BENCHMARK(BM_PatchArchives)->Unit(benchmark::kMillisecond);

// The baseline: every archive's bytes read and written through the atomic writer, as
// any of Velmora's outputs is written.
void BM_CopyArchives(benchmark::State& state) {
    const ArchiveSet& set = Archives();
    const fs::path out = Scratch().Path() / "copied";
    fs::create_directories(out);
    std::vector<std::uint8_t> buffer(std::size_t(1) << 20);
    for (auto _ : state) {
        for (const char* name : {"AnimationFrame1.uop", "AnimationFrame2.uop"}) {
            std::ifstream in(set.Game / name, std::ios::binary);
            AtomicFileWriter writer(out / name);
            while (in) {
                in.read(reinterpret_cast<char*>(buffer.data()), std::streamsize(buffer.size()));
                writer.Write(std::as_bytes(std::span(buffer.data(), std::size_t(in.gcount()))));
            }
            writer.Commit();
        }
    }
}
BENCHMARK(BM_CopyArchives)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmora
