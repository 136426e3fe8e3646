// Holds every thread of the shared thread pool until released, so that a job started
// meanwhile waits in the queue: a test can cancel it before its work begins, with no
// race against the worker.
#pragma once

#include <QSemaphore>
#include <QThreadPool>
#include <algorithm>
#include <thread>

class HeldPool {
public:
    HeldPool() {
        QThreadPool* pool = QThreadPool::globalInstance();
        // At least what the jobs ask for, so that starting one adds no thread.
        count_ = std::max({pool->maxThreadCount(), 4, int(std::thread::hardware_concurrency())});
        pool->setMaxThreadCount(count_);
        for (int i = 0; i < count_; ++i)
            pool->start([this] {
                started_.release();
                gate_.acquire();
                ended_.release();
            });
        started_.acquire(count_);
    }
    ~HeldPool() { Release(); }
    HeldPool(const HeldPool&) = delete;
    HeldPool& operator=(const HeldPool&) = delete;

    void Release() {
        if (released_) return;
        released_ = true;
        gate_.release(count_);
        ended_.acquire(count_);  // none of them touches this object afterwards
    }

private:
    int count_ = 0;
    bool released_ = false;
    QSemaphore started_;
    QSemaphore gate_;
    QSemaphore ended_;
};
