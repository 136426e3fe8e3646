// Stopping a command that writes, for Ctrl-C (SIGINT), SIGTERM and SIGHUP alike: the
// signal becomes a request to stop, so that the files being written are dropped instead
// of left half written, and the tool ends with exit status 1 and a line saying what
// stays.
#pragma once

#include <atomic>
#include <string>

#include "core/export/actionframes.h"

namespace velmora::cli {

// While one lives, the three signals set Flag() instead of ending the tool: exports stop
// between two frames, the action outputs between two frames, and every file being
// written stops at its next piece and its unfinished file is removed.
class InterruptAsCancel {
public:
    InterruptAsCancel();
    ~InterruptAsCancel();
    InterruptAsCancel(const InterruptAsCancel&) = delete;
    InterruptAsCancel& operator=(const InterruptAsCancel&) = delete;

    static const std::atomic<bool>* Flag();
    // The signal that asked to stop, 0 while none has.
    static int Signal();
    // For the action outputs: stops them once a signal came.
    static ActionObserver StopOnSignal();

private:
    void (*previous_[3])(int) = {};
};

// After a stop: "stopped by SIGTERM; 3 finished files stay, no unfinished file is left".
std::string StoppedLine();

}  // namespace velmora::cli
