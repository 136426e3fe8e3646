// A scan observer that asks the scan to stop at a chosen step, so that a test can stop a
// scan at an exact point: before it starts (0), or right after its n-th step (a body
// folder, an archive opened, a body found among an archive's names).
#pragma once

#include <stop_token>

#include "core/library/libraryscan.h"

namespace velmora::testsupport {

class ScanStopAt {
public:
    explicit ScanStopAt(int step) : step_(step) {
        if (step <= 0) stop_.request_stop();
        observer_.Stop = stop_.get_token();
        observer_.Progress = [this](const WorkProgress&) {
            if (++steps_ == step_) stop_.request_stop();
        };
    }
    // The observer reads this object: it keeps its place.
    ScanStopAt(const ScanStopAt&) = delete;
    ScanStopAt& operator=(const ScanStopAt&) = delete;

    const WorkObserver& Observer() const { return observer_; }

private:
    std::stop_source stop_;
    int step_;
    int steps_ = 0;
    WorkObserver observer_;
};

}  // namespace velmora::testsupport
