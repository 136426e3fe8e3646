/*
 * Runs one function at a time on the global thread pool and brings its results back to the Job's
 * thread as queued calls. Start makes a new State for each run, shared by the Job, the worker and
 * the queued calls; a call whose State is no longer state_ belongs to a replaced run and does
 * nothing. The State's mutex guards WorkerDone and the progress fields. running_ has no lock, so
 * Start and Running belong on the Job's own thread.
 */
#include "job.h"

#include "errorreport.h"

#include <QMetaObject>
#include <QPointer>
#include <QThreadPool>
#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

struct Job::State {
    QPointer<Job> Owner;
    std::stop_source Stop;
    std::mutex Mutex;
    std::condition_variable Done;
    // True before the first Start, so that Wait, which the destructor and Start call, returns at
    // once.
    bool WorkerDone = true;
    // Progress waiting for the window, and whether a report of it is on its way.
    std::int64_t ProgressDone = 0;
    std::int64_t ProgressTotal = 0;
    QString ProgressText;
    bool ProgressPosted = false;
};

namespace {

// Work that waits for other work (an export's bodies, thumbnails) must not starve the pool.
QThreadPool* Pool() {
    QThreadPool* pool = QThreadPool::globalInstance();
    // hardware_concurrency may return 0 when it can't tell, which gives 4 here; 16 gives 16. The
    // limit is only raised, as the pool is shared.
    const int wanted = std::max(4, int(std::thread::hardware_concurrency()));
    if (pool->maxThreadCount() < wanted) pool->setMaxThreadCount(wanted);
    return pool;
}

}  // namespace

Job::Job(QObject* parent) : QObject(parent), state_(std::make_shared<State>()) { state_->Owner = this; }

Job::~Job() {
    // The worker uses Owner until it sets WorkerDone, so the wait has to end before the QObject
    // base goes.
    Cancel();
    Wait();
}

bool Job::CancelRequested() const { return state_->Stop.stop_requested(); }

void Job::Start(Work work) {
    Wait();  // a finished worker may still be returning
    auto state = std::make_shared<State>();
    state->Owner = this;
    state->WorkerDone = false;
    // The fresh stop source also means that an earlier Cancel does not carry over to this run.
    state_ = state;
    running_ = true;
    Pool()->start([state, work = std::move(work)] {
        std::function<void()> completion;
        std::optional<velmora::Error> error;
        try {
            JobControl control(state);
            completion = work(control);
        } catch (...) {
            error = CaughtError();
        }
        // Posted before WorkerDone is set: after that Wait may return and the Job be destroyed, so
        // the owner must not be touched any more.
        if (Job* owner = state->Owner.data())
            QMetaObject::invokeMethod(
                owner, [owner, state, completion = std::move(completion), error] {
                    if (owner->state_ == state) owner->Complete(completion, error);
                },
                Qt::QueuedConnection);
        std::lock_guard lock(state->Mutex);
        state->WorkerDone = true;
        state->Done.notify_all();
    });
}

void Job::Cancel() { state_->Stop.request_stop(); }

void Job::Wait() {
    std::unique_lock lock(state_->Mutex);
    state_->Done.wait(lock, [this] { return state_->WorkerDone; });
}

void Job::Complete(const std::function<void()>& completion, const std::optional<velmora::Error>& error) {
    if (!running_) return;
    // Cleared before the completion and Finished run, so that either finds the job idle and may
    // call Start.
    running_ = false;
    DeliverProgress();  // the last value, which the completion may rely on being shown
    std::optional<velmora::Error> failure = error;
    if (completion) {
        try {
            completion();
        } catch (...) {
            failure = CaughtError();
        }
    }
    emit Finished(failure);
}

// Copies the values under the lock and emits after releasing it, so a slot never holds up the
// worker. With the flag cleared, the next Progress posts a new report.
void Job::DeliverProgress() {
    std::int64_t done = 0, total = 0;
    QString text;
    {
        std::lock_guard lock(state_->Mutex);
        if (!state_->ProgressPosted) return;
        state_->ProgressPosted = false;
        done = state_->ProgressDone;
        total = state_->ProgressTotal;
        text = state_->ProgressText;
    }
    emit ProgressChanged(done, total, text);
}

bool JobControl::Cancelled() const { return state_->Stop.stop_requested(); }

std::stop_token JobControl::StopToken() const { return state_->Stop.get_token(); }

void JobControl::Progress(std::int64_t done, std::int64_t total, const QString& text) {
    {
        std::lock_guard lock(state_->Mutex);
        state_->ProgressDone = done;
        state_->ProgressTotal = total;
        state_->ProgressText = text;
        // Three calls with 1, 2 and 3 of 10 before the event loop turns post one report, which
        // delivers 3 of 10.
        if (state_->ProgressPosted) return;
        state_->ProgressPosted = true;
    }
    if (Job* owner = state_->Owner.data())
        QMetaObject::invokeMethod(
            owner, [owner, state = state_] {
                if (owner->state_ == state) owner->DeliverProgress();
            },
            Qt::QueuedConnection);
}

void JobControl::Post(std::function<void()> call) {
    if (Job* owner = state_->Owner.data())
        QMetaObject::invokeMethod(
            owner, [owner, state = state_, call = std::move(call)] {
                if (owner->state_ == state) call();
            },
            Qt::QueuedConnection);
}
