// A whole body exported against the floor the file system sets: writing the same
// number of files of the same sizes, with bytes prepared beforehand, through the same
// file-writing calls.
#include <benchmark/benchmark.h>
#include <filesystem>
#include <string>
#include <vector>

#include "core/base/filewrite.h"
#include "core/export/bodyexport.h"
#include "core/format/palettefiles.h"
#include "core/picture/bmp.h"
#include "core/render/decoder.h"
#include "exportbody.h"
#include "support/scratchfolder.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// Replaced by every run, so each iteration writes over the files of the one before. The
// folder lives in a function-local static so that it is removed after its last use, at exit.
const fs::path& OutputRoot() {
    static const testsupport::ScratchFolder root("velmora-bench-export-out");
    return root.Path();
}

void ExportBody(benchmark::State& state, ExportKind kind) {
    const std::unique_ptr<AnimationSource> source = OpenAnimationSource(bench::ExportBodyLibrary());
    AnimIndex index;
    source->Scan(index);
    BodyExportRequest request;
    request.Source = source.get();
    request.Index = &index;
    request.BodyName = "000100";
    request.Kind = kind;
    request.OutputRoot = OutputRoot() / "export";
    std::int64_t frames = 0;
    for (auto _ : state) {
        const BodyExportResult result = velmora::ExportBody(request);
        if (result.Outcome != ExportOutcome::Done) {
            state.SkipWithError(result.Failure ? result.Failure->what() : "cancelled");
            return;
        }
        frames = result.Progress.FramesDone;
    }
    state.counters["frames"] = double(frames);
}

void BM_ExportBody_mulpatcher(benchmark::State& state) { ExportBody(state, ExportKind::MulPatcher); }
BENCHMARK(BM_ExportBody_mulpatcher)->Name("BM_ExportBody/mulpatcher")->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ExportBody_bmp(benchmark::State& state) { ExportBody(state, ExportKind::PlainBmp); }
BENCHMARK(BM_ExportBody_bmp)->Name("BM_ExportBody/bmp")->Unit(benchmark::kMillisecond)->UseRealTime();

struct PreparedFile {
    fs::path Path;
    std::string Bytes;
};

// The MulPatcher export's files with their bytes: every picture, the five palettes of
// each action, and liste.txt.
std::vector<PreparedFile> PrepareMulPatcherFiles(const fs::path& folder) {
    std::vector<PreparedFile> files;
    std::string liste;
    Bitmap32 bitmap;
    for (int action = 0; action < bench::kExportActions; ++action) {
        LoadedAnimation anim;
        LoadAction(bench::ExportBodyLibrary() / "000100" / ActionFileName(action), anim);
        const int n = anim.FrameCount / 5;
        const std::string palette = MulPatcherPaletteText(anim.BinPalette);
        for (int direction = 0; direction < 5; ++direction) {
            const int slot = action * 5 + direction;
            for (int k = 0; k < n; ++k) {
                DecodeFrame(anim, direction * n + k, RenderSettings{}, bitmap);
                const std::vector<std::uint8_t> bmp = EncodeBmp(bitmap);
                files.push_back({folder / (std::to_string(slot) + "_" + std::to_string(k) + ".bmp"),
                                 std::string(bmp.begin(), bmp.end())});
                AppendIndexLines(slot, k, bitmap.Width, liste);
            }
            files.push_back({folder / ("palette_" + std::to_string(slot) + ".txt"), palette});
        }
    }
    files.push_back({folder / "liste.txt", liste});
    return files;
}

void BM_WriteFloor(benchmark::State& state) {
    const fs::path folder = OutputRoot() / "floor" / "000100";
    fs::create_directories(folder);
    const std::vector<PreparedFile> files = PrepareMulPatcherFiles(folder);
    for (auto _ : state)
        for (const PreparedFile& file : files) WriteFileBytes(file.Path, file.Bytes);
    state.counters["files"] = double(files.size());
}
BENCHMARK(BM_WriteFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace velmora
