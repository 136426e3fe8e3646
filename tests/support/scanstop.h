// A scan observer that asks the scan to stop at a chosen step, so that a test can stop a
// scan at an exact point: before it starts (0), or right after its n-th step (a body
// folder, an archive opened, a body found among an archive's names).
#pragma once

#include <atomic>

#include "core/library/libraryscan.h"

namespace velmora::testsupport {

class ScanStopAt {
public:
    explicit ScanStopAt(int step) : stop_(step <= 0), step_(step) {
        observer_.Cancel = &stop_;
        observer_.Step = [this] {
            if (++steps_ == step_) stop_ = true;
        };
    }
    // The observer reads this object: it keeps its place.
    ScanStopAt(const ScanStopAt&) = delete;
    ScanStopAt& operator=(const ScanStopAt&) = delete;

    const ScanObserver& Observer() const { return observer_; }

private:
    std::atomic<bool> stop_;
    int step_;
    int steps_ = 0;
    ScanObserver observer_;
};

}  // namespace velmora::testsupport
