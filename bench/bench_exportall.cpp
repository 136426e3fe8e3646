// Exporting a whole library of 20 bodies on two worker threads against one, in the same
// run: on a 2-core machine the two-thread export should take at most 1 / 1.8 as long.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "benchactions.h"
#include "core/export/libraryexport.h"
#include "core/format/binwriter.h"
#include "core/library/animationsource.h"
#include "core/library/libraryscan.h"

namespace {

namespace fs = std::filesystem;

constexpr int kBodies = 20;
constexpr int kActions = 22;          // every monster action
constexpr int kFramesPerAction = 10;  // two per direction

// Everything is drawn from one generator, so the same seed gives the same file. Braced lists
// evaluate their rng() calls left to right; adding or moving a draw changes the values drawn after
// it.
std::vector<std::uint8_t> Action(std::uint32_t seed) {
    std::mt19937 rng(seed);
    velmora::BinFileContents layout;
    layout.MainInitX = -50;
    layout.MainInitY = -90;
    layout.MainEndX = 50;
    layout.MainEndY = 10;
    for (int i = 0; i < 64; ++i) layout.Palette.push_back({std::uint8_t(rng()), std::uint8_t(rng()), std::uint8_t(rng()), 0});
    for (int f = 0; f < kFramesPerAction; ++f) {
        velmora::BinFrameContents frame;
        frame.FrameId = std::uint16_t(f);
        frame.InitX = -30;
        frame.InitY = -70;
        frame.Width = 60;
        frame.Height = 70;
        frame.Cells.resize(60 * 70);
        // Cells outside the circle keep their default value. With radius 28 about (30, 35) the
        // disc spans x 3 to 57 and y 8 to 62, clear of the frame's edges.
        for (int y = 0; y < 70; ++y)
            for (int x = 0; x < 60; ++x)
                if ((x - 30) * (x - 30) + (y - 35) * (y - 35) < 28 * 28)
                    frame.Cells[std::size_t(y * 60 + x)] = {int(rng() % 64), std::uint8_t(rng() % 5 == 0 ? 7 : 0)};
        layout.Frames.push_back(std::move(frame));
    }
    return velmora::BuildBinFile(layout);
}

// Made once and kept between runs; built under a private name and renamed into place.
const fs::path& Library() {
    // Seeds stay distinct while there are at most 100 actions: body 3, action 7 gives 307.
    return velmora::bench::KeptLibrary("velmora-bench-exportall-20", kBodies, kActions,
                                       [](int body, int action) { return Action(std::uint32_t(body * 100 + action)); });
}

// The scan fills index before the loop, so only the export is timed. The request holds plain
// pointers to source and index, so both must outlive the loop.
void BM_ExportAll(benchmark::State& state) {
    const auto source = velmora::OpenAnimationSource(Library());
    velmora::AnimIndex index;
    const velmora::ScanResult scan = source->Scan(index);
    std::vector<std::string> bodies;
    for (const velmora::TreeNode& body : scan.Roots) bodies.push_back(body.Text);
    const fs::path out = fs::temp_directory_path() / ("velmora-bench-exportall-out-" + std::to_string(getpid()));
    velmora::BodyExportRequest request;
    request.Source = source.get();
    request.Index = &index;
    request.Kind = velmora::ExportKind::MulPatcher;
    request.OutputRoot = out;
    for (auto _ : state) {
        const velmora::LibraryExportSummary summary = velmora::ExportLibrary(request, bodies, std::size_t(state.range(0)));
        // The count is checked besides the failures, since an export that did fewer bodies would
        // pass for a faster one.
        if (summary.Failed > 0 || summary.Progress.BodiesDone != std::size_t(kBodies)) state.SkipWithError("export failed");
    }
    std::error_code ec;
    fs::remove_all(out, ec);
}
// Wall-clock time is what shows the gain: the main thread's CPU time leaves out work done on other
// threads.
BENCHMARK(BM_ExportAll)->Arg(1)->Arg(2)->ArgName("threads")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
