// The filmstrip of a 50-frame action of 150 x 150 pixels: opening the action (the tree's
// click: the file read, the views filled, the strip listed and its job started), the
// time until every thumbnail is in place, and the longest the user-interface thread
// went without turning its event loop meanwhile, measured by a timer that asks to run
// every millisecond. The baseline is the core drawing the same 50 frames on their
// canvases, as the thumbnails' worker does.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTimer>
#include <time.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

#include "core/format/animdata.h"
#include "core/format/binwriter.h"
#include "core/render/frameview.h"
#include "filmstrip.h"
#include "libraryview.h"
#include "mainwindow.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFrames = 50;
constexpr int kSide = 150;

// 50 frames of 150 x 150 varied pixels with gaps, on a canvas a little larger.
velmora::BinFileContents FiftyFrames() {
    velmora::BinFileContents layout;
    layout.MainEndX = kSide + 10;
    layout.MainEndY = kSide + 10;
    for (int i = 0; i < 256; ++i) layout.Palette.push_back({std::uint8_t(i), std::uint8_t(255 - i), std::uint8_t(i * 5), 0});
    for (int k = 0; k < kFrames; ++k) {
        velmora::BinFrameContents frame;
        frame.FrameId = std::uint16_t(k);
        frame.InitX = std::int16_t(k % 5);
        frame.InitY = std::int16_t(k % 3);
        frame.Width = kSide;
        frame.Height = kSide;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                frame.Cells.push_back((x + y + k) % 41 < 5 ? velmora::BinCell{-1, 0} : velmora::BinCell{(x * 3 + y + k) % 256, 0});
        layout.Frames.push_back(frame);
    }
    return layout;
}

// The user-interface thread's own CPU time: what it spent, whatever else the machine ran.
double ThreadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

const fs::path& FilmstripLibrary() {
    static const fs::path root = [] {
        const fs::path folder = fs::temp_directory_path() / "velmora-bench-filmstrip";
        fs::create_directories(folder / "000400");
        const auto bytes = velmora::BuildBinFile(FiftyFrames());
        std::ofstream(folder / "000400" / "04.bin", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return folder;
    }();
    return root;
}

// The baseline: the 50 frames on their canvases, one after the other, in the core.
void BM_Filmstrip_CoreRender(benchmark::State& state) {
    velmora::LoadedAnimation anim;
    if (velmora::LoadAction(FilmstripLibrary() / "000400" / "04.bin", anim).Status != velmora::LoadStatus::Loaded) {
        state.SkipWithError("the action did not load");
        return;
    }
    velmora::FrameView view;
    for (auto _ : state)
        for (std::int32_t i = 0; i < anim.FrameCount; ++i) {
            velmora::RenderFrameViewInto(anim, i, {}, {}, view);
            benchmark::DoNotOptimize(view.Canvas.Pixels.data());
        }
}
BENCHMARK(BM_Filmstrip_CoreRender)->Unit(benchmark::kMillisecond);

// Each iteration opens the action afresh (its frame nodes dropped, so that the click
// loads it) and waits for the last thumbnail. Manual time: from the click to the last
// thumbnail. Counters (milliseconds, the largest of the iterations): open_ms, the
// click's own handler; stall_ms, the longest gap between two turns of the event loop
// after it, while the strip is made. On a machine busy with other work these wall times
// include the time the thread waited for a core; open_cpu_ms and stall_cpu_ms are the
// user-interface thread's own CPU time in the same spans, which only the window's work
// fills.
void BM_Filmstrip_Window(benchmark::State& state) {
    MainWindow window;
    window.show();
    window.findChild<QLineEdit*>("libraryField")->setText(QString::fromStdString(FilmstripLibrary().string()));
    window.LoadLibrary();
    while (window.Busy()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    auto* tree = window.findChild<LibraryView*>("libraryView");
    auto* strip = window.findChild<Filmstrip*>("filmstrip");
    const QModelIndex body = tree ? tree->model()->index(0, 0) : QModelIndex();
    const QModelIndex action = body.isValid() ? tree->model()->index(0, 0, body) : QModelIndex();
    if (!strip || !action.isValid()) {
        state.SkipWithError("the library did not load");
        return;
    }
    double longestStall = 0, longestOpen = 0, longestStallCpu = 0, longestOpenCpu = 0;
    for (auto _ : state) {
        tree->setCurrentIndex(body);
        window.Doc().ClearShown();  // the action is read again when chosen
        QCoreApplication::processEvents();

        QElapsedTimer clock;
        clock.start();
        const double openCpuStart = ThreadCpuMs();
        tree->setCurrentIndex(action);
        const double open = double(clock.nsecsElapsed()) / 1e6;
        double lastCpu = ThreadCpuMs();
        const double openCpu = lastCpu - openCpuStart;
        double stall = 0, stallCpu = 0;
        qint64 lastTurn = clock.nsecsElapsed();
        QTimer probe;
        probe.setTimerType(Qt::PreciseTimer);
        QObject::connect(&probe, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            const double cpu = ThreadCpuMs();
            stall = std::max(stall, double(now - lastTurn) / 1e6);
            stallCpu = std::max(stallCpu, cpu - lastCpu);
            lastTurn = now;
            lastCpu = cpu;
        });
        probe.start(1);
        while (strip->FrameCount() != kFrames || strip->ThumbnailCount() < kFrames || strip->Busy())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 1);
        const double done = double(clock.nsecsElapsed()) / 1e9;
        probe.stop();
        state.SetIterationTime(done);
        longestStall = std::max(longestStall, stall);
        longestOpen = std::max(longestOpen, open);
        longestStallCpu = std::max(longestStallCpu, stallCpu);
        longestOpenCpu = std::max(longestOpenCpu, openCpu);
    }
    state.counters["stall_ms"] = longestStall;
    state.counters["open_ms"] = longestOpen;
    state.counters["stall_cpu_ms"] = longestStallCpu;
    state.counters["open_cpu_ms"] = longestOpenCpu;
}
BENCHMARK(BM_Filmstrip_Window)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

}  // namespace
