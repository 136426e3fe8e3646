// One folder export running on a worker thread for the window. The job owns copies of
// everything the export reads (the library source, the presence table, the settings),
// so nothing of the window is shared with the worker. What the worker hands back (log
// lines, progress, the latest frame, the end) is posted to the window's thread.
#pragma once

#include <QObject>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "core/export/bodyexport.h"
#include "core/render/frameview.h"

// The frame the views should show next, with what the frame view shows beside it.
struct ExportFrameShot {
    velmora::Bitmap32 Frame;
    bool CanvasFits = false;
    velmora::Bitmap32 Canvas;
    std::vector<std::string> InfoLines;
    std::int32_t Index = 0;
};

class ExportJob {
public:
    // Called on the window's thread.
    struct Handlers {
        std::function<void(const QString& line)> LogLine;
        // A frame larger than its canvas: shows the message; the export waits until it returns.
        std::function<void(const ExportFrameShot& shot, const QString& refusal)> CanvasRefused;
        std::function<void(velmora::BodyExportResult result)> Finished;
    };

    // Starts the worker at once. `receiver` is the object on whose thread handlers run.
    ExportJob(QObject* receiver, std::unique_ptr<velmora::AnimationSource> source, velmora::AnimIndex index,
              velmora::BodyExportRequest request, Handlers handlers);
    // Cancels and waits for the worker.
    ~ExportJob();
    ExportJob(const ExportJob&) = delete;
    ExportJob& operator=(const ExportJob&) = delete;

    // Asks the worker to stop between two frames; it still reports Finished.
    void Cancel();
    // Waits until the worker has returned. Its Finished report may still be queued.
    void Wait();

    velmora::ExportProgress Progress() const;
    // The newest frame written since the last call, if any. Asking arms the next one,
    // so the worker copies a frame only as often as the window takes them.
    std::optional<ExportFrameShot> TakeFrame();

private:
    // A message the worker waits on until the window has shown it.
    struct Gate {
        std::mutex Mutex;
        std::condition_variable Opened;
        bool Open = false;
    };

    void Run();
    void OnFrameWritten(const velmora::ExportedFrame& frame);
    void ShowRefusalAndWait(ExportFrameShot shot, std::string refusal);

    QObject* receiver_;
    std::unique_ptr<velmora::AnimationSource> source_;
    velmora::AnimIndex index_;
    velmora::BodyExportRequest request_;
    Handlers handlers_;
    std::atomic<bool> cancel_{false};

    mutable std::mutex mutex_;
    std::shared_ptr<Gate> gate_;  // the message being waited on, if any
    velmora::ExportProgress progress_;
    std::optional<ExportFrameShot> shot_;
    bool wantFrame_ = true;
    std::thread worker_;
};
