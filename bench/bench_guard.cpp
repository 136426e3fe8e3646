// What the output guard's checks at write time cost an export of a whole library: the
// same export with no session (nothing checked as files are made) and inside a session
// that guards the library, its scanned body folders and the archives beside it, in one
// run. Every file costs one lstat and a look-up of its folder's verdict, so the guarded
// export should take at most 5% longer (compare the medians; BM_GuardCheckPerFile gives
// the check's own cost a file, which does not drown in the noise of a loaded machine).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "benchactions.h"
#include "core/base/outputguard.h"
#include "core/export/libraryexport.h"
#include "core/format/binwriter.h"
#include "core/library/animationsource.h"
#include "core/library/libraryinputs.h"
#include "core/library/libraryscan.h"

namespace {

namespace fs = std::filesystem;

constexpr int kBodies = 6;
constexpr int kActions = 22;
constexpr int kFramesPerAction = 10;

std::vector<std::uint8_t> Action(std::uint32_t seed) {
    std::mt19937 rng(seed);
    velmora::BinFileContents layout;
    layout.MainInitX = -20;
    layout.MainInitY = -40;
    layout.MainEndX = 20;
    layout.MainEndY = 5;
    for (int i = 0; i < 16; ++i) layout.Palette.push_back({std::uint8_t(rng()), std::uint8_t(rng()), std::uint8_t(rng()), 0});
    for (int f = 0; f < kFramesPerAction; ++f) {
        velmora::BinFrameContents frame;
        frame.FrameId = std::uint16_t(f);
        frame.InitX = -10;
        frame.InitY = -30;
        frame.Width = 20;
        frame.Height = 30;
        frame.Cells.resize(20 * 30);
        for (auto& cell : frame.Cells) cell = {int(rng() % 16), std::uint8_t(rng() % 4 == 0 ? 7 : 0)};
        layout.Frames.push_back(std::move(frame));
    }
    return velmora::BuildBinFile(layout);
}

// Small pictures, many of them: the writes' own costs, the checks among them, dominate.
const fs::path& Library() {
    return velmora::bench::KeptLibrary("velmora-bench-guard-6", kBodies, kActions,
                                       [](int body, int action) { return Action(std::uint32_t(body * 100 + action)); });
}

// Arg 0: no session; 1: guarded as a command's run is.
void BM_ExportAllGuard(benchmark::State& state) {
    const bool guarded = state.range(0) != 0;
    std::optional<velmora::OutputSession> session;
    if (guarded) session.emplace();
    const auto source = velmora::OpenAnimationSource(Library());
    const fs::path out = fs::temp_directory_path() / ("velmora-bench-guard-out-" + std::to_string(getpid()));
    velmora::OutputGuard guard;
    velmora::GuardLibraryInputs(*source, guard);
    guard.CheckFolder(out, "Cannot export into");
    velmora::AnimIndex index;
    const velmora::ScanResult scan = source->Scan(index);
    std::vector<std::string> bodies;
    for (const velmora::TreeNode& body : scan.Roots) bodies.push_back(body.Text);
    velmora::BodyExportRequest request;
    request.Source = source.get();
    request.Index = &index;
    request.Kind = velmora::ExportKind::PlainBmp;
    request.OutputRoot = out;
    for (auto _ : state) {
        const velmora::LibraryExportSummary summary = velmora::ExportLibrary(request, bodies, 1);
        if (summary.Failed > 0 || summary.Progress.BodiesDone != std::size_t(kBodies)) state.SkipWithError("export failed");
    }
    state.counters["files"] = double(kBodies * kActions * kFramesPerAction);
    std::error_code ec;
    fs::remove_all(out, ec);
}
BENCHMARK(BM_ExportAllGuard)->Arg(0)->Arg(1)->ArgName("guarded")->Unit(benchmark::kMillisecond)->UseRealTime();

// The check alone, as the writer makes it for each file: names in one export folder of
// a guarded session. Against BM_ExportAllGuard/guarded:0's time a file, the share of an
// export the check takes.
void BM_GuardCheckPerFile(benchmark::State& state) {
    velmora::OutputSession session;
    const auto source = velmora::OpenAnimationSource(Library());
    const fs::path out = fs::temp_directory_path() / ("velmora-bench-guard-check-" + std::to_string(getpid()));
    fs::create_directories(out / "000100");
    velmora::OutputGuard guard;
    velmora::GuardLibraryInputs(*source, guard);
    guard.CheckFolder(out, "Cannot export into");
    velmora::AnimIndex index;
    (void)source->Scan(index);
    std::vector<fs::path> names;
    for (int i = 0; i < 1000; ++i) names.push_back(out / "000100" / (std::to_string(i) + "_0.bmp"));
    for (auto _ : state)
        for (const fs::path& name : names) velmora::CheckOutputFile(name);
    state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(names.size()));
    std::error_code ec;
    fs::remove_all(out, ec);
}
BENCHMARK(BM_GuardCheckPerFile)->Unit(benchmark::kMicrosecond);

}  // namespace
