// The library scan against a bare directory walk over the same tree. The scan runs as a
// command that writes runs it, inside an output session, so the identities of the
// folders it read are recorded for the output guard; with that and its checks (links,
// unreadable files, the stop) it should cost at most 1.2 times the walk.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "core/base/outputguard.h"
#include "core/library/libraryscan.h"

namespace {

namespace fs = std::filesystem;

constexpr int kBodyFolders = 2000;
constexpr int kFilesPerFolder = 30;


// The scan never reads the files, so they are left empty.
void WriteLibrary(const fs::path& root) {
    for (int body = 0; body < kBodyFolders; ++body) {
        const fs::path folder = root / velmora::BodyFolderName(body);
        fs::create_directories(folder);
        for (int action = 0; action < kFilesPerFolder; ++action)
            std::ofstream(folder / velmora::ActionFileName(action));
    }
}

// Made once and kept between runs; built under a private name and renamed into place,
// so a run that was cut short never leaves a half library behind for the next one.
const fs::path& BenchLibrary() {
    static const fs::path root = [] {
        const fs::path finished = fs::temp_directory_path() / "velmora-bench-library-2000x30";
        if (fs::is_directory(finished)) return finished;
        const fs::path building = finished.string() + ".building-" + std::to_string(getpid());
        fs::remove_all(building);
        WriteLibrary(building);
        std::error_code ec;
        fs::rename(building, finished, ec);
        if (ec) fs::remove_all(building);  // another run finished first
        return finished;
    }();
    return root;
}

void WalkNames(const fs::path& folder, std::vector<std::string>& names) {
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        names.push_back(it->path().filename().native());
        std::error_code typeEc;
        if (it->is_directory(typeEc)) WalkNames(it->path(), names);
    }
}

void BM_ScanLibrary(benchmark::State& state) {
    const fs::path& root = BenchLibrary();
    velmora::AnimIndex index;
    for (auto _ : state) {
        const velmora::OutputSession session;
        velmora::ScanResult result = velmora::ScanLibrary(root, index);
        if (!result.Completed || result.Roots.size() != kBodyFolders) state.SkipWithError("scan incomplete");
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_ScanLibrary)->Unit(benchmark::kMillisecond);

void BM_WalkBaseline(benchmark::State& state) {
    const fs::path& root = BenchLibrary();
    for (auto _ : state) {
        std::vector<std::string> names;
        WalkNames(root, names);
        if (names.size() != std::size_t(kBodyFolders) * (kFilesPerFolder + 1)) state.SkipWithError("walk incomplete");
        benchmark::DoNotOptimize(names);
    }
}
BENCHMARK(BM_WalkBaseline)->Unit(benchmark::kMillisecond);

}  // namespace
