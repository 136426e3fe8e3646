#include "interrupt.h"

#include <csignal>

#include "core/base/filewrite.h"

namespace velmora::cli {

namespace {

// SIGPIPE too: a reader that goes away (export-all | head) is a stop like any other,
// not a death that leaves unfinished files behind.
constexpr int kStopSignals[InterruptAsCancel::kStopSignalCount] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

std::atomic<bool> interrupted{false};
int installed = 0;  // nested stops share the outermost one's handlers
std::atomic<int> stopSignal{0};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free);
extern "C" void OnStopSignal(int signal) {
    int none = 0;
    stopSignal.compare_exchange_strong(none, signal);
    interrupted.store(true);
}

std::string SignalName(int signal) {
    switch (signal) {
        case SIGINT:
            return "SIGINT";
        case SIGTERM:
            return "SIGTERM";
        case SIGHUP:
            return "SIGHUP";
        case SIGPIPE:
            return "SIGPIPE";
    }
    return "signal " + std::to_string(signal);
}

std::string Files(std::uint64_t count, const char* kind) {
    return std::to_string(count) + " " + kind + (count == 1 ? " file" : " files");
}

}  // namespace

InterruptAsCancel::InterruptAsCancel() {
    if (installed++ > 0) return;
    for (int i = 0; i < InterruptAsCancel::kStopSignalCount; ++i) previous_[i] = std::signal(kStopSignals[i], OnStopSignal);
    SetWriteCancelToken(&interrupted);
}

InterruptAsCancel::~InterruptAsCancel() {
    if (--installed > 0) return;
    SetWriteCancelToken({});
    for (int i = 0; i < InterruptAsCancel::kStopSignalCount; ++i) std::signal(kStopSignals[i], previous_[i]);
}

const std::atomic<bool>* InterruptAsCancel::Flag() { return &interrupted; }

int InterruptAsCancel::Signal() { return stopSignal.load(); }

ActionObserver InterruptAsCancel::StopOnSignal() {
    ActionObserver observer;
    observer.Cancel = &interrupted;
    return observer;
}

std::string StoppedLine() {
    const std::uint64_t unfinished = UnfinishedFileCount();
    return "stopped by " + SignalName(InterruptAsCancel::Signal()) + "; " + Files(CommittedFileCount(), "finished") + " written before it " +
           (CommittedFileCount() == 1 ? "stays" : "stay") + ", " +
           (unfinished == 0 ? std::string("no unfinished file is left")
                            : Files(unfinished, "unfinished") + " could not be removed");
}

}  // namespace velmora::cli
