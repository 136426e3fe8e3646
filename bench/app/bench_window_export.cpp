// The window's MulPatcher export of a realistic body (worker thread, progress row, views
// following the frames) against the same export made headless, in one binary.
#include <benchmark/benchmark.h>

#include <QAction>
#include <QCoreApplication>
#include <QLineEdit>
#include <QThread>
#include <filesystem>
#include <string>
#include <system_error>

#include "../exportbody.h"
#include "support/scratchfolder.h"
#include "core/export/bodyexport.h"
#include "libraryview.h"
#include "mainwindow.h"

namespace {

// The scan and the exports run as jobs: their end comes through the event loop.
void WaitForWork(const MainWindow& window) {
    while (window.Busy()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    QCoreApplication::processEvents();
}

namespace fs = std::filesystem;

// Removed at exit, after its last use.
const fs::path& OutputFolder() {
    static const velmora::testsupport::ScratchFolder folder("velmora-bench-window-export");
    return folder.Path();
}

void BM_HeadlessExport(benchmark::State& state) {
    const auto source = velmora::OpenAnimationSource(velmora::bench::ExportBodyLibrary());
    velmora::AnimIndex index;
    source->Scan(index);
    velmora::BodyExportRequest request;
    request.Source = source.get();
    request.Index = &index;
    request.BodyName = "000100";
    request.OutputRoot = OutputFolder() / "headless" / "export";
    for (auto _ : state) {
        const velmora::BodyExportResult result = velmora::ExportBody(request);
        if (result.Outcome != velmora::ExportOutcome::Done)
            state.SkipWithError(result.Failure ? result.Failure->what() : "cancelled");
    }
}
BENCHMARK(BM_HeadlessExport)->Unit(benchmark::kMillisecond)->UseRealTime();

// From the menu item to the end shown, with the window painting as it goes.
void BM_WindowExport(benchmark::State& state) {
    MainWindow window;
    window.show();
    const fs::path exe = OutputFolder() / "window";
    fs::create_directories(exe);
    window.Outputs().OverrideExecutable(QString::fromStdString(exe.string()));
    window.findChild<QLineEdit*>("libraryField")->setText(QString::fromStdString(velmora::bench::ExportBodyLibrary().string()));
    window.LoadLibrary();
    WaitForWork(window);
    auto* tree = window.findChild<LibraryView*>("libraryView");
    tree->setCurrentIndex(tree->model()->index(0, 0));
    auto* item = window.findChild<QAction*>("exportMulPatcherItem");
    QCoreApplication::processEvents();
    for (auto _ : state) {
        item->trigger();
        // Sleeps until the next event (a frame to show, a log line, the end): a loop
        // that polled would take a core from the export it measures.
        while (window.ExportRunning()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    if (!fs::exists(exe / "export" / "000100" / "liste.txt")) state.SkipWithError("the export did not complete");
}
BENCHMARK(BM_WindowExport)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
