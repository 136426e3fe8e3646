#include "core/base/workshare.h"

#include <algorithm>
#include <exception>

namespace velmora {

struct WorkShare::Job {
    const std::function<void(std::size_t)>* Part = nullptr;
    std::size_t Count = 0;
    std::size_t Next = 0;      // the next part to hand out
    std::size_t Started = 0;
    std::size_t Finished = 0;
    std::size_t FailedAt = 0;  // the lowest part that threw, when Failure is set
    std::exception_ptr Failure;
};

WorkShare::Job* WorkShare::OpenJob() { return open_.empty() ? nullptr : open_.front(); }

void WorkShare::Withdraw(const Job& job) {
    const auto at = std::find(open_.begin(), open_.end(), &job);
    if (at != open_.end()) open_.erase(at);
}

void WorkShare::RunPart(std::unique_lock<std::mutex>& lock, Job& job) {
    const std::size_t i = job.Next++;
    ++job.Started;
    if (job.Next == job.Count) Withdraw(job);
    lock.unlock();
    std::exception_ptr failure;
    try {
        (*job.Part)(i);
    } catch (...) {
        failure = std::current_exception();
    }
    lock.lock();
    if (failure) {
        if (!job.Failure || i < job.FailedAt) {
            job.Failure = failure;
            job.FailedAt = i;
        }
        Withdraw(job);
    }
    ++job.Finished;
    // The job's owner may be waiting for this part; helpers may be waiting for the job.
    changed_.notify_all();
}

void WorkShare::Run(std::size_t count, const std::function<void(std::size_t)>& part) {
    if (count == 0) return;
    Job job;
    job.Part = &part;
    job.Count = count;
    std::unique_lock lock(mutex_);
    open_.push_back(&job);
    if (count > 1) changed_.notify_all();
    for (;;) {
        const bool handingOut = job.Next < job.Count && !job.Failure;
        if (!handingOut && job.Finished == job.Started) break;
        if (handingOut) {
            RunPart(lock, job);
        } else if (Job* other = OpenJob()) {
            RunPart(lock, *other);
        } else {
            changed_.wait(lock);
        }
    }
    // Nothing of the job is handed out any more, so no other thread holds it.
    Withdraw(job);
    if (job.Failure) std::rethrow_exception(job.Failure);
}

void WorkShare::Help() {
    std::unique_lock lock(mutex_);
    for (;;) {
        if (Job* job = OpenJob()) {
            RunPart(lock, *job);
        } else if (closed_) {
            return;
        } else {
            changed_.wait(lock);
        }
    }
}

void WorkShare::Close() {
    const std::lock_guard lock(mutex_);
    closed_ = true;
    changed_.notify_all();
}

HelpingThreads::HelpingThreads(WorkShare& share, std::size_t count) : share_(share) {
    try {
        threads_.reserve(count);
        for (std::size_t i = 0; i < count; ++i) threads_.emplace_back([this] { share_.Help(); });
    } catch (const std::exception&) {
        // Help is welcome, not needed.
    }
}

HelpingThreads::~HelpingThreads() {
    share_.Close();
    for (std::thread& t : threads_) t.join();
}

}  // namespace velmora
