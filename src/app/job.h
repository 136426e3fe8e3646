// Long work off the user-interface thread, in one shape for all of it (scans, exports,
// thumbnails): a function runs on the thread pool, reports progress and hears Cancel
// through its JobControl, and hands back what is to happen on the user-interface
// thread when it is done. Progress reaches the window coalesced (the newest value, at
// most one report waiting), so a fast worker never floods the event queue.
#pragma once

#include <QObject>
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

#include "core/base/error.h"

class JobControl;

class Job : public QObject {
    Q_OBJECT
public:
    // Runs on a worker thread; returns the call that completes the work on the
    // user-interface thread (may be empty). An exception it lets out is the error
    // Finished carries: a velmora::Error as it is, anything else an Internal one.
    using Work = std::function<std::function<void()>(JobControl& control)>;

    explicit Job(QObject* parent = nullptr);
    // Cancels and waits for the worker: nothing of the job outlives it.
    ~Job() override;

    // Starts `work`; a job runs one work at a time.
    void Start(Work work);
    // Asks the work to stop at its next check; Finished still comes.
    void Cancel();
    bool Running() const { return running_; }
    bool CancelRequested() const;
    // Blocks until the worker has returned (closing the window; a job being replaced).
    // Its completion is then dropped unless the event loop runs again.
    void Wait();

signals:
    void ProgressChanged(qint64 done, qint64 total, const QString& text);
    // After the work's completion call ran; `error` is set when the work or the completion threw.
    void Finished(const std::optional<velmora::Error>& error);

private:
    struct State;
    friend class JobControl;
    void Complete(const std::function<void()>& completion, const std::optional<velmora::Error>& error);
    void DeliverProgress();

    std::shared_ptr<State> state_;
    bool running_ = false;
};

// The worker's side of a job.
class JobControl {
public:
    bool Cancelled() const;
    // Asks to stop once Cancel was called; a wait on it (std::condition_variable_any)
    // wakes then.
    std::stop_token StopToken() const;
    // The newest progress; the window hears it when it next gets to it.
    void Progress(std::int64_t done, std::int64_t total, const QString& text = {});
    // Runs `call` on the user-interface thread while the job lives (dropped after).
    void Post(std::function<void()> call);

private:
    friend class Job;
    explicit JobControl(std::shared_ptr<Job::State> state) : state_(std::move(state)) {}
    std::shared_ptr<Job::State> state_;
};
