#include "core/export/libraryexport.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <stop_token>
#include <exception>
#include <mutex>
#include <new>
#include <optional>
#include <thread>

#include "core/export/exportplan.h"

namespace velmora {

namespace {

// The source bytes the bodies under way hold together. Bodies take their turn in list
// order, so a large one waiting for room is not passed by smaller ones for ever.
class MemoryBudget {
public:
    explicit MemoryBudget(std::uint64_t limit) : limit_(limit) {}

    // Waits for body `turn`'s place and for room for `bytes` (or for no body to hold
    // any); gives up waiting when the export is stopped, as the body will load nothing.
    // Returns what was taken, for Release.
    std::uint64_t Take(std::size_t turn, std::uint64_t bytes, const std::stop_token& stop) {
        std::unique_lock lock(mutex_);
        const bool room = changed_.wait(lock, stop, [&] {
            return turn == nextTurn_ && (held_ == 0 || bytes <= limit_ - std::min(held_, limit_));
        });
        if (!room) return 0;
        held_ += bytes;
        ++nextTurn_;
        changed_.notify_all();
        return bytes;
    }

    void Release(std::uint64_t bytes) {
        {
            std::lock_guard lock(mutex_);
            held_ -= bytes;
        }
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable_any changed_;
    std::uint64_t limit_;
    std::uint64_t held_ = 0;
    std::size_t nextTurn_ = 0;
};

// What the workers share with the calling thread.
struct SharedState {
    explicit SharedState(std::uint64_t budget) : Budget(budget) {}
    MemoryBudget Budget;
    std::mutex Mutex;
    std::condition_variable Changed;
    std::vector<std::optional<BodyExportResult>> Results;  // filled by the workers
    std::size_t NextBody = 0;                              // the next body a worker takes
    std::atomic<std::int64_t> FramesDone{0};
    std::atomic<std::int64_t> FramesKnown{0};
};

void Work(const BodyExportRequest& base, const std::vector<std::string>& bodies, const std::stop_token& stop,
          SharedState& shared) {
    for (;;) {
        std::size_t body;
        {
            std::lock_guard lock(shared.Mutex);
            if (shared.NextBody >= bodies.size()) return;
            body = shared.NextBody++;
        }
        BodyExportRequest request = base;
        request.BodyName = bodies[body];
        WorkObserver observer;
        observer.Stop = stop;
        std::int64_t counted = 0;  // this body's frames already added to FramesDone
        bool planned = false;
        observer.Progress = [&](const WorkProgress& p) {
            if (!planned) {
                shared.FramesKnown += p.Total;
                planned = true;
            }
            shared.FramesDone += p.Done - counted;
            counted = p.Done;
        };
        BodyExportResult result;
        std::uint64_t taken = 0;
        try {
            const std::uint64_t needs = PlannedLoadLength(request, BodyIdOf(request.BodyName));
            taken = shared.Budget.Take(body, needs, stop);
        } catch (const Error&) {
            // A name that is no body id: ExportBody says so and loads nothing.
            taken = shared.Budget.Take(body, 0, stop);
        }
        try {
            result = ExportBody(request, observer);
        } catch (const std::bad_alloc& e) {
            // ExportBody reports its failures in the result; memory running out stays
            // with this body.
            result.Outcome = ExportOutcome::Failed;
            result.Failure = Error(ErrorCode::OutOfMemory, "body " + bodies[body] + ": " + e.what());
        } catch (const std::exception& e) {
            result.Outcome = ExportOutcome::Failed;
            result.Failure = Error(ErrorCode::Internal, "body " + bodies[body] + ": " + e.what());
        }
        result.LastAnimation.reset();  // not shown after a library export: freed, not held to the end
        shared.Budget.Release(taken);
        {
            std::lock_guard lock(shared.Mutex);
            shared.Results[body] = std::move(result);
        }
        shared.Changed.notify_all();
    }
}

}  // namespace

LibraryExportSummary ExportLibrary(const BodyExportRequest& request, const std::vector<std::string>& bodies,
                                   std::size_t threads, const WorkObserver& observer, const BodyDoneSink& bodyDone,
                                   std::uint64_t memoryBudget) {
    SharedState shared(memoryBudget);
    shared.Results.resize(bodies.size());
    const std::size_t workers = std::max<std::size_t>(1, std::min(threads, bodies.size()));
    std::vector<std::thread> pool;
    pool.reserve(workers);
    for (std::size_t i = 0; i < workers && !bodies.empty(); ++i)
        pool.emplace_back(Work, std::cref(request), std::cref(bodies), observer.Stop, std::ref(shared));

    LibraryExportSummary summary;
    summary.Progress.BodiesTotal = bodies.size();
    auto progress = [&] {
        summary.Progress.FramesDone = shared.FramesDone.load();
        summary.Progress.FramesKnown = shared.FramesKnown.load();
        return summary.Progress;
    };
    auto report = [&] {
        const LibraryExportProgress p = progress();
        observer.Report(p.FramesDone, p.FramesKnown,
                        std::to_string(p.BodiesDone) + " / " + std::to_string(p.BodiesTotal) + " bodies");
    };
    for (std::size_t next = 0; next < bodies.size(); ++next) {
        BodyExportResult result;
        {
            std::unique_lock lock(shared.Mutex);
            while (!shared.Results[next]) {
                shared.Changed.wait_for(lock, std::chrono::milliseconds(100));
                if (observer.Progress && !shared.Results[next]) {
                    lock.unlock();
                    report();
                    lock.lock();
                }
            }
            // The result leaves the shared table at once, so finished bodies waiting for
            // an earlier one hold only their log.
            result = std::move(*shared.Results[next]);
            shared.Results[next].reset();
        }
        summary.Failed += result.Outcome == ExportOutcome::Failed;
        if (result.Outcome == ExportOutcome::Cancelled && !summary.Cancelled) summary.Cancelled = result.Failure;
        ++summary.Progress.BodiesDone;
        if (bodyDone) bodyDone(next, result);
        report();
    }
    for (std::thread& t : pool) t.join();
    progress();
    return summary;
}

}  // namespace velmora
