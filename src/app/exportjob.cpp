/*
 * Runs one export on a thread and carries its results across by two routes. Log lines, refusals
 * and the end are posted as queued calls to the receiver, while progress and the newest frame wait
 * under mutex_ until asked for. Posted calls hold copies of the handlers rather than the job, so
 * they can still run after it is destroyed. Cancelling sets a flag handed to the export and also
 * wakes a worker waiting on a refusal.
 */
#include "exportjob.h"

#include <QMetaObject>
#include <QString>

ExportJob::ExportJob(QObject* receiver, std::unique_ptr<velmora::AnimationSource> source, velmora::AnimIndex index,
                     velmora::BodyExportRequest request, Handlers handlers)
    : receiver_(receiver),
      source_(std::move(source)),
      index_(std::move(index)),
      request_(std::move(request)),
      handlers_(std::move(handlers)) {
    // The request points at members of this job, so both pointers are set after the moves and
    // before the thread that reads them starts.
    request_.Source = source_.get();
    request_.Index = &index_;
    worker_ = std::thread([this] { Run(); });
}

ExportJob::~ExportJob() {
    // Cancel has to come first: a worker waiting on a refusal is otherwise released by the
    // receiver's thread, which would be stuck in the join if it is the one destroying the job.
    Cancel();
    Wait();
}

void ExportJob::Cancel() {
    cancel_.store(true);
    std::shared_ptr<Gate> gate;
    {
        std::lock_guard lock(mutex_);
        gate = gate_;
    }
    if (gate) {
        // With the gate's lock taken after cancel_ is set, the worker either sees the flag or is
        // already asleep, so the wake-up cannot be missed.
        std::lock_guard lock(gate->Mutex);
        gate->Opened.notify_all();
    }
}

void ExportJob::Wait() {
    if (worker_.joinable()) worker_.join();
}

velmora::ExportProgress ExportJob::Progress() const {
    std::lock_guard lock(mutex_);
    return progress_;
}

std::optional<ExportFrameShot> ExportJob::TakeFrame() {
    std::lock_guard lock(mutex_);
    std::optional<ExportFrameShot> shot = std::move(shot_);
    // Moving from an optional leaves it engaged, so without the reset the next call would return
    // an already emptied shot.
    shot_.reset();
    wantFrame_ = true;
    return shot;
}

namespace {

ExportFrameShot ShotOf(const velmora::ExportedFrame& frame) {
    ExportFrameShot shot;
    shot.Frame = frame.Frame;
    shot.Index = frame.FrameIndex;
    const velmora::CanvasSize canvas = velmora::CanvasSizeOf(frame.Animation);
    shot.CanvasFits = canvas.Width >= frame.Frame.Width && canvas.Height >= frame.Frame.Height;
    if (shot.CanvasFits) {
        shot.Canvas = velmora::PlaceOnCanvas(frame.Animation, frame.FrameIndex, frame.Frame, canvas);
        shot.InfoLines =
            velmora::InformationLines(frame.Animation, frame.FrameIndex, frame.Frame.Width, frame.Frame.Height, canvas);
    }
    return shot;
}

}  // namespace

void ExportJob::OnFrameWritten(const velmora::ExportedFrame& frame) {
    // Tested before wantFrame_, so a refusal is told even when no picture was asked for.
    const velmora::CanvasSize canvas = velmora::CanvasSizeOf(frame.Animation);
    if (canvas.Width < frame.Frame.Width || canvas.Height < frame.Frame.Height) {
        ShowRefusalAndWait(ShotOf(frame),
                           velmora::CanvasRefusalMessage(frame.Frame.Width, frame.Frame.Height, canvas.Width,
                                                         canvas.Height));
        return;
    }
    {
        std::lock_guard lock(mutex_);
        if (!wantFrame_) return;
        wantFrame_ = false;
    }
    // The copy is made outside the lock; the window asks again only after taking it.
    ExportFrameShot shot = ShotOf(frame);
    std::lock_guard lock(mutex_);
    shot_ = std::move(shot);
}

void ExportJob::ShowRefusalAndWait(ExportFrameShot shot, std::string refusal) {
    auto gate = std::make_shared<Gate>();
    {
        std::lock_guard lock(mutex_);
        gate_ = gate;
    }
    // The posted call holds nothing of the job, which may be gone by the time it runs.
    QMetaObject::invokeMethod(
        receiver_,
        [show = handlers_.CanvasRefused, gate, shot = std::move(shot), text = QString::fromStdString(refusal)] {
            // The handler runs before the lock is taken, so Cancel can get through while it is
            // busy.
            if (show) show(shot, text);
            std::lock_guard lock(gate->Mutex);
            gate->Open = true;
            gate->Opened.notify_all();
        },
        Qt::QueuedConnection);
    {
        std::unique_lock lock(gate->Mutex);
        gate->Opened.wait(lock, [&] { return gate->Open || cancel_.load(); });
    }
    std::lock_guard lock(mutex_);
    gate_.reset();
}

void ExportJob::Run() {
    velmora::BodyExportObserver observer;
    observer.Cancel = &cancel_;
    observer.LogLine = [this](const std::string& line) {
        QMetaObject::invokeMethod(
            receiver_, [log = handlers_.LogLine, text = QString::fromUtf8(line)] { if (log) log(text); },
            Qt::QueuedConnection);
    };
    observer.Progress = [this](const velmora::ExportProgress& progress) {
        std::lock_guard lock(mutex_);
        progress_ = progress;
    };
    observer.FrameWritten = [this](const velmora::ExportedFrame& frame, const velmora::ExportProgress&) {
        OnFrameWritten(frame);
    };
    // Shared so that the const lambda below can still move the result out.
    auto result = std::make_shared<velmora::BodyExportResult>(velmora::ExportBody(request_, observer));
    QMetaObject::invokeMethod(
        receiver_, [finished = handlers_.Finished, result] { if (finished) finished(std::move(*result)); },
        Qt::QueuedConnection);
}
