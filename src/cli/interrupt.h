// Stopping a command that writes, for Ctrl-C (SIGINT), SIGTERM, SIGHUP and SIGPIPE (the
// reader of standard output went away) alike: the
// signal becomes a request to stop, so that the files being written are dropped instead
// of left half written, and the tool ends with exit status 1 and a line saying what
// stays.
#pragma once

#include <atomic>
#include <string>

#include "core/export/actionframes.h"

namespace velmora::cli {

// While one lives, the four signals set Flag() instead of ending the tool: exports stop
// between two frames, the action outputs between two frames, and every file being
// written stops at its next piece and its unfinished file is removed.
class InterruptAsCancel {
public:
    static constexpr int kStopSignalCount = 4;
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
    void (*previous_[kStopSignalCount])(int) = {};
};

// After a stop: "stopped by SIGTERM; 3 finished files stay, no unfinished file is left".
std::string StoppedLine();

}  // namespace velmora::cli
