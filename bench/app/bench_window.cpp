// What the window adds to the core's work: "Load directory" on a 2000 x 30 library
// against the core scan alone, selecting a frame node of a 300 x 300 frame (decode,
// both views, information lines, repaint) against the decode alone, at 1x and 4x, and
// one playback tick at 4x with the views repainted at once.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QLineEdit>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "core/format/binwriter.h"
#include "core/library/libraryscan.h"
#include "core/render/decoder.h"
#include "libraryview.h"
#include "mainwindow.h"
#include "support/handclock.h"

namespace {

// The scan and the exports run as jobs: their end comes through the event loop.
void WaitForWork(const MainWindow& window) {
    while (window.Busy()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    QCoreApplication::processEvents();
}

namespace fs = std::filesystem;

constexpr int kBodyFolders = 2000;
constexpr int kFilesPerFolder = 30;
constexpr int kFrameSide = 300;

std::string Digits(int n, int width) {
    char text[16];
    std::snprintf(text, sizeof text, "%0*d", width, n);
    return text;
}

// Made once per machine and kept (the same folder as the core scan benchmark's); built
// under a private name and renamed into place so that a run cut short leaves no half
// library. The scan never reads the files.
const fs::path& LargeLibrary() {
    static const fs::path root = [] {
        const fs::path finished = fs::temp_directory_path() / "velmora-bench-library-2000x30";
        if (fs::is_directory(finished)) return finished;
        const fs::path building = finished.string() + ".building-" + std::to_string(getpid());
        fs::remove_all(building);
        for (int body = 0; body < kBodyFolders; ++body) {
            const fs::path folder = building / Digits(body, 6);
            fs::create_directories(folder);
            for (int action = 0; action < kFilesPerFolder; ++action) std::ofstream(folder / (Digits(action, 2) + ".bin"));
        }
        std::error_code ec;
        fs::rename(building, finished, ec);
        if (ec) fs::remove_all(building);
        return finished;
    }();
    return root;
}

// Two 300 x 300 frames of varied colours with edge pixels and gaps, as a drawn creature has.
velmora::BinFileContents LargeFrames() {
    velmora::BinFileContents layout;
    layout.MainEndX = kFrameSide + 20;
    layout.MainEndY = kFrameSide + 20;
    for (int i = 0; i < 256; ++i) layout.Palette.push_back({std::uint8_t(i), std::uint8_t(255 - i), std::uint8_t(i * 7), 255});
    for (int k = 0; k < 2; ++k) {
        velmora::BinFrameContents frame;
        frame.InitX = std::int16_t(5 + k);
        frame.InitY = 5;
        frame.Width = kFrameSide;
        frame.Height = kFrameSide;
        for (int y = 0; y < kFrameSide; ++y) {
            for (int x = 0; x < kFrameSide; ++x) {
                const int band = (x + y * 3 + k) % 97;
                if (band < 12) {
                    frame.Cells.push_back({-1, 0});
                } else {
                    frame.Cells.push_back({(x * 7 + y * 3 + k) % 256, std::uint8_t(band == 12 || band == 96 ? 8 : 0)});
                }
            }
        }
        layout.Frames.push_back(frame);
    }
    return layout;
}

const fs::path& FrameLibrary() {
    static const fs::path root = [] {
        const fs::path folder = fs::temp_directory_path() / "velmora-bench-window-frames";
        fs::create_directories(folder / "000400");
        const auto bytes = velmora::BuildBinFile(LargeFrames());
        std::ofstream(folder / "000400" / "00.bin", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return folder;
    }();
    return root;
}

QModelIndex FirstChild(const QModelIndex& row, int index = 0) { return row.model() ? row.model()->index(index, 0, row) : QModelIndex(); }

void BM_LoadDirectory_CoreScan(benchmark::State& state) {
    const fs::path& root = LargeLibrary();
    velmora::AnimIndex index;
    for (auto _ : state) {
        velmora::ScanResult scan = velmora::ScanLibrary(root, index);
        benchmark::DoNotOptimize(scan.Roots.data());
    }
}
BENCHMARK(BM_LoadDirectory_CoreScan)->Unit(benchmark::kMillisecond);

// The click as the user sees it: the old tree goes, the new one comes and is painted.
void BM_LoadDirectory_Window(benchmark::State& state) {
    const fs::path& root = LargeLibrary();
    MainWindow window;
    window.show();
    window.findChild<QLineEdit*>("libraryField")->setText(QString::fromStdString(root.string()));
    window.LoadLibrary();
    WaitForWork(window);
    QCoreApplication::processEvents();
    for (auto _ : state) {
        window.LoadLibrary();
        WaitForWork(window);
        QCoreApplication::processEvents();
    }
    if (window.findChild<QTreeView*>("libraryView")->model()->rowCount() != kBodyFolders)
        state.SkipWithError("the library did not load");
}
BENCHMARK(BM_LoadDirectory_Window)->Unit(benchmark::kMillisecond);

void BM_SelectFrame_CoreDecode(benchmark::State& state) {
    velmora::LoadedAnimation anim;
    if (velmora::LoadAction(FrameLibrary() / "000400" / "00.bin", anim).Status != velmora::LoadStatus::Loaded) {
        state.SkipWithError("the frame file did not load");
        return;
    }
    velmora::Bitmap32 bitmap;
    std::int32_t index = 0;
    for (auto _ : state) {
        velmora::DecodeFrame(anim, index, velmora::RenderSettings{}, bitmap);
        benchmark::DoNotOptimize(bitmap.Pixels.data());
        index ^= 1;
    }
}
BENCHMARK(BM_SelectFrame_CoreDecode)->Unit(benchmark::kMicrosecond);

// Two frame nodes of the action loaded last, selected in turn: each selection decodes,
// fills both views and the information lines. Shown, the event pass at the end of
// ShowFrame also repaints what changed; hidden, it has nothing to paint.
void SelectFramesInTurn(benchmark::State& state, bool shown, velmora::Zoom zoom) {
    MainWindow window;
    window.SetZoom(zoom);
    if (shown) window.show();
    window.findChild<QLineEdit*>("libraryField")->setText(QString::fromStdString(FrameLibrary().string()));
    window.LoadLibrary();
    WaitForWork(window);
    auto* tree = window.findChild<LibraryView*>("libraryView");
    const QModelIndex action = FirstChild(tree->model()->index(0, 0));
    tree->setCurrentIndex(action);
    const QModelIndex frames[2] = {FirstChild(action, 0), FirstChild(action, 1)};
    if (!frames[0].isValid() || !frames[1].isValid()) {
        state.SkipWithError("the action did not open");
        return;
    }
    QCoreApplication::processEvents();
    int next = 0;
    for (auto _ : state) {
        tree->setCurrentIndex(frames[next]);
        next ^= 1;
    }
    if (window.Doc().FrameIndex() != (next ^ 1)) state.SkipWithError("the frames were not shown");
}

void BM_SelectFrame_Window(benchmark::State& state) { SelectFramesInTurn(state, true, {false, 1}); }
BENCHMARK(BM_SelectFrame_Window)->Unit(benchmark::kMicrosecond);

void BM_SelectFrame_WindowUnpainted(benchmark::State& state) { SelectFramesInTurn(state, false, {false, 1}); }
BENCHMARK(BM_SelectFrame_WindowUnpainted)->Unit(benchmark::kMicrosecond);

void BM_SelectFrame_Window4x(benchmark::State& state) { SelectFramesInTurn(state, true, {false, 4}); }
BENCHMARK(BM_SelectFrame_Window4x)->Unit(benchmark::kMicrosecond);

void BM_SelectFrame_WindowUnpainted4x(benchmark::State& state) { SelectFramesInTurn(state, false, {false, 4}); }
BENCHMARK(BM_SelectFrame_WindowUnpainted4x)->Unit(benchmark::kMicrosecond);

using velmora::testsupport::HandClock;

// Playback at 4x over a checkerboard: one tick (the next frame selected, decoded, both
// views and the lines filled) and a synchronous repaint of both views. At 60 frames
// per second this must stay well under 16 ms.
void BM_PlaybackFrame_Window4x(benchmark::State& state) {
    MainWindow window;
    window.show();
    window.SetZoom({false, 4});
    auto clock = std::make_unique<HandClock>();
    HandClock* hand = clock.get();
    window.SetFrameClock(std::move(clock));
    window.findChild<QLineEdit*>("libraryField")->setText(QString::fromStdString(FrameLibrary().string()));
    window.LoadLibrary();
    WaitForWork(window);
    auto* tree = window.findChild<LibraryView*>("libraryView");
    tree->setCurrentIndex(FirstChild(tree->model()->index(0, 0)));
    window.PlayPause();
    QCoreApplication::processEvents();
    ImageView* views[2] = {window.findChild<ImageView*>("canvasView"), window.findChild<ImageView*>("frameView")};
    if (!window.Playing() || !views[0] || !views[1]) {
        state.SkipWithError("playback did not start");
        return;
    }
    for (auto _ : state) {
        hand->tick();
        for (ImageView* view : views) view->viewport()->repaint();
    }
}
BENCHMARK(BM_PlaybackFrame_Window4x)->Unit(benchmark::kMicrosecond);

}  // namespace
