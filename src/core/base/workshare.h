// Jobs split into parts that any thread of a group may run: a thread with a job of
// its own hands the parts out here and works on them itself, and threads left with
// nothing to do help with the parts of others' jobs, so that a few large jobs still
// keep every thread busy to the end.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace velmora {

class WorkShare {
public:
    WorkShare() = default;
    WorkShare(const WorkShare&) = delete;
    WorkShare& operator=(const WorkShare&) = delete;

    // Runs part(i) for every i below `count` and returns when all have run: the calling
    // thread runs them, helped by the threads in Help, and while the last ones run
    // elsewhere it helps with other jobs. When a part throws, no new part of the job
    // starts and, once the started ones are done, the exception of the lowest i is thrown.
    void Run(std::size_t count, const std::function<void(std::size_t)>& part);

    // Runs parts of others' jobs until Close.
    void Help();

    // Lets Help return once no job has parts left to hand out; jobs run later get no help.
    void Close();

private:
    struct Job;
    Job* OpenJob();
    void RunPart(std::unique_lock<std::mutex>& lock, Job& job);
    void Withdraw(const Job& job);

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Job*> open_;  // jobs with parts not yet handed out, oldest first
    bool closed_ = false;
};

// Threads that help with a share's jobs for as long as this lives. Fewer, or none,
// when the system gives no more threads: the jobs then run on their own threads.
class HelpingThreads {
public:
    HelpingThreads(WorkShare& share, std::size_t count);
    ~HelpingThreads();
    HelpingThreads(const HelpingThreads&) = delete;
    HelpingThreads& operator=(const HelpingThreads&) = delete;

private:
    WorkShare& share_;
    std::vector<std::thread> threads_;
};

}  // namespace velmora
