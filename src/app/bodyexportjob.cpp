/*
 * Builds the functions a Job runs to export one body or many, and carries frames, log lines and
 * results to the window through posts. Each builder moves its inputs into a shared object that the
 * work holds, with the request pointing into it. The work calls the core, gathers the outcome and
 * returns a closure that hands it to done. For one body, a frame that fits its canvas is shown
 * without waiting and may be skipped, while one that does not fit holds the export until it is
 * dismissed.
 */
#include "bodyexportjob.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stop_token>

namespace {

// A message the worker waits on until the window has shown it, or the job is cancelled.
struct Gate {
    // Guards Open.
    std::mutex Mutex;
    // The plain condition variable has no wait that takes a stop token; this one does.
    std::condition_variable_any Opened;
    bool Open = false;
};

// Shared by the work and the frame closures it posts, so it outlives whichever finishes first.
struct OneBody {
    std::unique_ptr<velmora::AnimationSource> Source;
    velmora::AnimIndex Index;
    velmora::BodyExportRequest Request;
    BodyExportHandlers Handlers;
    // True from the moment a frame is to be posted until the window takes it, so at most one such
    // frame is queued.
    std::atomic<bool> ShotPending{false};
    // The newest frame written, kept so that the end can show it whatever was skipped.
    velmora::Bitmap32 LastFrame;
    // -1 until a frame has been written.
    std::int32_t LastIndex = -1;
};

// Returns at once if the gate was opened before the wait began. A stop request ends the wait too,
// so cancelling cannot hang on an open message.
void WaitUntilShown(JobControl& control, const std::shared_ptr<Gate>& gate) {
    std::unique_lock lock(gate->Mutex);
    gate->Opened.wait(lock, control.StopToken(), [&] { return gate->Open; });
}

void OnFrameWritten(JobControl& control, const std::shared_ptr<OneBody>& body, const velmora::ExportedFrame& frame) {
    // Kept before the skip below, so that skipped frames count as the last one too.
    body->LastFrame = frame.Frame;
    body->LastIndex = frame.FrameIndex;
    const velmora::CanvasSize canvas = velmora::CanvasSizeOf(frame.Animation);
    // Both sides must fit: a 90 by 85 frame on a 100 by 80 canvas is refused for its height.
    const bool fits = canvas.Width >= frame.Frame.Width && canvas.Height >= frame.Frame.Height;
    // The fit is tested first, so an oversized frame is never skipped and leaves the flag alone.
    if (fits && body->ShotPending.exchange(true)) return;  // the window has not taken the last one yet
    auto view = std::make_shared<velmora::FrameView>();
    view->Frame = frame.Frame;
    velmora::CompleteFrameView(frame.Animation, frame.FrameIndex, body->Request.Limits, *view);
    if (!fits) {
        // Each message gets its own gate, held by the closures as well, so a late dismissal after
        // a cancel still finds it alive.
        auto gate = std::make_shared<Gate>();
        control.Post([show = body->Handlers.CanvasRefused, view, gate] {
            auto open = [gate] {
                std::lock_guard lock(gate->Mutex);
                gate->Open = true;
                gate->Opened.notify_all();
            };
            // With no handler to dismiss the message, the gate is opened here; the export would
            // otherwise wait until it was cancelled.
            if (show)
                show(*view, QString::fromUtf8(view->Refusal->what()), open);
            else
                open();
        });
        WaitUntilShown(control, gate);
        return;
    }
    const velmora::CanvasPoint place = velmora::FramePlace(frame.Animation, frame.FrameIndex);
    const QRect box(place.X, place.Y, frame.Frame.Width, frame.Frame.Height);
    control.Post([body, view, index = frame.FrameIndex, box] {
        // Cleared before the handler runs, so a frame written while this one is being drawn can
        // already be queued.
        body->ShotPending.store(false);
        if (body->Handlers.FrameShown) body->Handlers.FrameShown(*view, index, box);
    });
}

}  // namespace

Job::Work BodyExportWork(std::unique_ptr<velmora::AnimationSource> source, velmora::AnimIndex index,
                         velmora::BodyExportRequest request, BodyExportHandlers handlers,
                         std::function<void(BodyExportOutcome)> done) {
    auto body = std::make_shared<OneBody>();
    body->Source = std::move(source);
    body->Index = std::move(index);
    body->Request = std::move(request);
    // These pointers are set after the moves and lead into the shared object, whose address does
    // not change.
    body->Request.Source = body->Source.get();
    body->Request.Index = &body->Index;
    body->Handlers = std::move(handlers);
    return [body, done = std::move(done)](JobControl& control) -> std::function<void()> {
        velmora::WorkObserver observer;
        observer.Stop = control.StopToken();
        observer.Log = [&control, body](const std::string& line) {
            // The text is converted now and captured by value, as the line is just a reference for
            // the length of this call.
            control.Post([log = body->Handlers.LogLine, text = QString::fromUtf8(line)] {
                if (log) log(text);
            });
        };
        observer.Progress = [&control](const velmora::WorkProgress& progress) {
            control.Progress(progress.Done, progress.Total);
        };
        const velmora::FrameWrittenSink frameWritten = [&control, body](const velmora::ExportedFrame& frame) {
            OnFrameWritten(control, body, frame);
        };
        auto outcome = std::make_shared<BodyExportOutcome>();
        outcome->Result = velmora::ExportBody(body->Request, observer, frameWritten);
        const velmora::BodyExportResult& result = outcome->Result;
        // The end shows the last frame written, made from the export's own bitmap.
        if (result.LastAnimation && result.LastFrameIndex >= 0 && result.LastFrameIndex == body->LastIndex) {
            velmora::FrameView view;
            // No later frame will need the kept bitmap, so it is moved instead of copied.
            view.Frame = std::move(body->LastFrame);
            velmora::CompleteFrameView(*result.LastAnimation, result.LastFrameIndex, body->Request.Limits, view);
            outcome->LastView = std::move(view);
        }
        // The outcome is held by pointer because a std::function must be copyable, while done is
        // given the contents by move.
        return [done, outcome] {
            if (done) done(std::move(*outcome));
        };
    };
}

Job::Work BodiesExportWork(std::unique_ptr<velmora::AnimationSource> source, velmora::AnimIndex index,
                           velmora::BodyExportRequest request, std::vector<std::string> bodies, std::size_t threads,
                           std::function<void(const QString& line)> logLine,
                           std::function<void(BodiesExportOutcome)> done) {
    struct Input {
        std::unique_ptr<velmora::AnimationSource> Source;
        velmora::AnimIndex Index;
        velmora::BodyExportRequest Request;
        std::vector<std::string> Bodies;
    };
    auto input = std::make_shared<Input>();
    input->Source = std::move(source);
    input->Index = std::move(index);
    input->Request = std::move(request);
    // As with one body, the request points at the source and index that live beside it.
    input->Request.Source = input->Source.get();
    input->Request.Index = &input->Index;
    input->Bodies = std::move(bodies);
    return [input, threads, logLine = std::move(logLine), done = std::move(done)](JobControl& control) -> std::function<void()> {
        auto outcome = std::make_shared<BodiesExportOutcome>();
        outcome->Bodies = input->Bodies.size();
        velmora::WorkObserver observer;
        observer.Stop = control.StopToken();
        observer.Progress = [&control](const velmora::WorkProgress& p) {
            control.Progress(p.Done, p.Total, QString::fromStdString(p.What));
        };
        // The references to outcome and logLine are good only while this work runs, so the sink
        // must not be kept beyond it.
        const velmora::BodyDoneSink bodyDone = [&control, &outcome, &logLine, input](std::size_t body, const velmora::BodyExportResult& result) {
            // Pictures and palettes of failed or stopped bodies count too; a list counts only for
            // a finished MulPatcher body.
            outcome->Pictures += result.Progress.FramesDone;
            outcome->Palettes += result.PalettesWritten;
            if (result.Outcome == velmora::ExportOutcome::Done &&
                input->Request.Kind == velmora::ExportKind::MulPatcher)
                ++outcome->ListsWritten;
            if (result.Outcome == velmora::ExportOutcome::Failed && result.Failure) outcome->Errors.push_back(*result.Failure);
            QStringList lines;
            for (const std::string& line : result.Log) lines.append(QString::fromUtf8(line));
            // A body's lines go in one post, which keeps them together when several bodies run at
            // once.
            control.Post([logLine, lines] {
                if (logLine)
                    for (const QString& line : lines) logLine(line);
            });
            (void)body;
        };
        // A thread count of 0 is raised to 1.
        outcome->Summary = velmora::ExportLibrary(input->Request, input->Bodies, std::max<std::size_t>(1, threads), observer, bodyDone);
        // A last report from the summary leaves the progress at the final figures, for instance "3
        // / 12 bodies" after an early stop.
        control.Progress(outcome->Summary.Progress.FramesDone, outcome->Summary.Progress.FramesKnown,
                         QStringLiteral("%1 / %2 bodies").arg(outcome->Summary.Progress.BodiesDone).arg(outcome->Summary.Progress.BodiesTotal));
        return [done, outcome] {
            if (done) done(std::move(*outcome));
        };
    };
}
