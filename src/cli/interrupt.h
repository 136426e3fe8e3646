// Stopping a command that writes, for Ctrl-C (SIGINT), SIGTERM, SIGHUP and SIGPIPE (the
// reader of standard output went away) alike: the
// signal becomes a request to stop, so that the files being written are dropped instead
// of left half written, and the tool ends with exit status 1 and a line saying what
// stays.
#pragma once

#include <stop_token>
#include <string>
#include <thread>

#include "core/base/filewrite.h"
#include "core/base/workobserver.h"

namespace velmora::cli {

// While one lives, the four signals ask StopToken() to stop instead of ending the tool:
// exports stop between two frames, the action outputs between two frames, and every
// file being written stops at its next piece and its unfinished file is removed.
class InterruptAsCancel {
public:
    static constexpr int kStopSignalCount = 4;
    InterruptAsCancel();
    ~InterruptAsCancel();
    InterruptAsCancel(const InterruptAsCancel&) = delete;
    InterruptAsCancel& operator=(const InterruptAsCancel&) = delete;

    // Asks to stop once a signal came; the one stop of the process, so that a token taken
    // before the handlers are in place stops too.
    static std::stop_token StopToken();
    // The signal that asked to stop, 0 while none has.
    static int Signal();
    // For the action outputs: stops them once a signal came.
    static WorkObserver StopOnSignal();
    // For every file the command writes: stops the write once a signal came.
    static WriteOptions StopWrites();

private:
    void (*previous_[kStopSignalCount])(int) = {};
    // A handler may not ask a std::stop_source itself (that takes a lock and runs the
    // waiters' callbacks): it wakes this thread, which asks.
    std::thread asker_;
};

// After a stop: "stopped by SIGTERM; 3 finished files stay, no unfinished file is left".
std::string StoppedLine();

}  // namespace velmora::cli
