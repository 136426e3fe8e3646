// A library of UOP archives against its extracted twin: the scan of the archives against
// BM_ScanLibrary over the same 2000 x 30 actions (target: at most 1.5 times as long), and
// loading one stored action from an archive against loading its extracted file (at most 2
// times as long), both with the files in the page cache; and the same from a zlib entry.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "core/format/animdata.h"
#include "core/format/binwriter.h"
#include "core/format/uophash.h"
#include "core/format/uopwriter.h"
#include "core/library/animationsource.h"
#include "core/library/libraryscan.h"

namespace {

namespace fs = std::filesystem;

constexpr int kBodies = 2000;  // the content of BM_ScanLibrary's folder
constexpr int kActions = 30;

// Made once and kept between runs under a name that says what it holds; built under a
// private name and renamed into place.
fs::path KeptFolder(const std::string& name, void (*build)(const fs::path&)) {
    const fs::path finished = fs::temp_directory_path() / name;
    if (fs::is_directory(finished)) return finished;
    const fs::path building = finished.string() + ".building-" + std::to_string(getpid());
    fs::remove_all(building);
    fs::create_directories(building);
    build(building);
    std::error_code ec;
    fs::rename(building, finished, ec);
    if (ec) fs::remove_all(building);  // another run finished first
    return finished;
}

// The scan reads no entry, so they are empty, as the twin's files are.
void WriteScanArchives(const fs::path& dir) {
    std::vector<velmora::UopInput> entries;
    for (int body = 0; body < kBodies; ++body)
        for (int action = 0; action < kActions; ++action)
            entries.push_back({velmora::UopNameHash(velmora::UopAnimationName(body, action)), {},
                               velmora::UopCompression::Stored, 0, false});
    // Split over six archives, as the game ships them.
    const std::size_t share = (entries.size() + 5) / 6;
    for (std::size_t i = 0; i < 6; ++i) {
        const auto first = entries.begin() + std::ptrdiff_t(std::min(entries.size(), i * share));
        const auto last = entries.begin() + std::ptrdiff_t(std::min(entries.size(), (i + 1) * share));
        velmora::WriteUopArchive(dir / ("AnimationFrame" + std::to_string(i + 1) + ".uop"), {first, last});
    }
}

// A creature-sized action: 40 frames of 120 x 110 with outlines and holes.
std::vector<std::uint8_t> SampleAction() {
    std::mt19937 rng(7);
    velmora::BinFileContents layout;
    layout.MainInitX = -80;
    layout.MainInitY = -130;
    layout.MainEndX = 80;
    layout.MainEndY = 10;
    for (int i = 0; i < 256; ++i)
        layout.Palette.push_back({std::uint8_t(rng()), std::uint8_t(rng()), std::uint8_t(rng()), 0});
    for (int f = 0; f < 40; ++f) {
        velmora::BinFrameContents frame;
        frame.FrameId = std::uint16_t(f);
        frame.InitX = -60;
        frame.InitY = -120;
        frame.Width = 120;
        frame.Height = 110;
        frame.Cells.resize(120 * 110);
        for (int y = 0; y < 110; ++y)
            for (int x = 0; x < 120; ++x) {
                const int dx = x - 60, dy = y - 55;
                if (dx * dx + dy * dy > 50 * 50) continue;
                frame.Cells[std::size_t(y * 120 + x)] = {int(rng() % 64) + (x / 8) * 4 % 192, 0};
            }
        layout.Frames.push_back(std::move(frame));
    }
    return velmora::BuildBinFile(layout);
}

void WriteLoadLibraries(const fs::path& dir) {
    const std::vector<std::uint8_t> bytes = SampleAction();
    fs::create_directories(dir / "files" / "000400");
    std::ofstream(dir / "files" / "000400" / "04.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    const std::uint64_t hash = velmora::UopNameHash(velmora::UopAnimationName(400, 4));
    fs::create_directories(dir / "uop");
    velmora::WriteUopArchive(dir / "uop" / "AnimationFrame1.uop", {{hash, bytes, velmora::UopCompression::Stored, 0, false}});
    fs::create_directories(dir / "uop-zlib");
    velmora::WriteUopArchive(dir / "uop-zlib" / "AnimationFrame1.uop", {{hash, bytes, velmora::UopCompression::Zlib, 0, false}});
}

void BM_ScanUopLibrary(benchmark::State& state) {
    static const fs::path dir = KeptFolder("velmora-bench-uop-2000x30", WriteScanArchives);
    const auto source = velmora::OpenAnimationSource(dir);
    velmora::AnimIndex index;
    for (auto _ : state) {
        velmora::ScanResult result = source->Scan(index);
        if (!result.Completed || result.Roots.size() != kBodies) state.SkipWithError("scan incomplete");
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_ScanUopLibrary)->Unit(benchmark::kMillisecond);

void LoadActionOf(benchmark::State& state, const char* kind) {
    static const fs::path dir = KeptFolder("velmora-bench-uop-load-2", WriteLoadLibraries);
    const auto source = velmora::OpenAnimationSource(dir / kind);
    velmora::AnimIndex index;
    source->Scan(index);
    for (auto _ : state) {
        velmora::LoadedAnimation anim;
        if (source->Load(400, 4, anim).Status != velmora::LoadStatus::Loaded) state.SkipWithError("not loaded");
        benchmark::DoNotOptimize(anim);
    }
}

void BM_LoadActionFile(benchmark::State& state) { LoadActionOf(state, "files"); }
BENCHMARK(BM_LoadActionFile)->Unit(benchmark::kMicrosecond);

void BM_LoadActionUop(benchmark::State& state) { LoadActionOf(state, "uop"); }
BENCHMARK(BM_LoadActionUop)->Unit(benchmark::kMicrosecond);

// The same entry compressed: inflating costs what it costs, whatever the container.
void BM_LoadActionUopZlib(benchmark::State& state) { LoadActionOf(state, "uop-zlib"); }
BENCHMARK(BM_LoadActionUopZlib)->Unit(benchmark::kMicrosecond);

}  // namespace
