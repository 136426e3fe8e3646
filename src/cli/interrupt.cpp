#include "interrupt.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "core/base/filewrite.h"

namespace velmora::cli {

namespace {

// SIGPIPE too: a reader that goes away (export-all | head) is a stop like any other,
// not a death that leaves unfinished files behind.
constexpr int kStopSignals[InterruptAsCancel::kStopSignalCount] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

std::stop_source& Stop() {
    static std::stop_source stop;
    return stop;
}
int installed = 0;  // nested stops share the outermost one's handlers
std::atomic<int> stopSignal{0};
int wake[2] = {-1, -1};  // the handler writes to wake[1]; the asker reads wake[0]
static_assert(std::atomic<int>::is_always_lock_free);
extern "C" void OnStopSignal(int signal) {
    const int saved = errno;
    int none = 0;
    stopSignal.compare_exchange_strong(none, signal);
    const char byte = 1;
    (void)!::write(wake[1], &byte, 1);
    errno = saved;
}

// Waits for a signal's byte and asks the stop; the byte the handlers' removal writes
// ends it without a stop.
void AskOnWake() {
    for (;;) {
        char byte = 0;
        const ssize_t got = ::read(wake[0], &byte, 1);
        if (got < 0 && errno == EINTR) continue;
        if (got == 1 && stopSignal.load() != 0) Stop().request_stop();
        return;
    }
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
    if (::pipe2(wake, O_CLOEXEC) != 0) throw Error(ErrorCode::Internal, "Cannot catch the stop signals: " + std::string(std::strerror(errno)));
    asker_ = std::thread(AskOnWake);
    for (int i = 0; i < InterruptAsCancel::kStopSignalCount; ++i) previous_[i] = std::signal(kStopSignals[i], OnStopSignal);
}

InterruptAsCancel::~InterruptAsCancel() {
    if (--installed > 0) return;
    for (int i = 0; i < InterruptAsCancel::kStopSignalCount; ++i) std::signal(kStopSignals[i], previous_[i]);
    const char byte = 0;
    (void)!::write(wake[1], &byte, 1);
    asker_.join();
    ::close(wake[0]);
    ::close(wake[1]);
    wake[0] = wake[1] = -1;
}

std::stop_token InterruptAsCancel::StopToken() { return Stop().get_token(); }

int InterruptAsCancel::Signal() { return stopSignal.load(); }

WorkObserver InterruptAsCancel::StopOnSignal() {
    WorkObserver observer;
    observer.Stop = StopToken();
    return observer;
}

WriteOptions InterruptAsCancel::StopWrites() { return WriteOptions{StopToken(), std::nullopt}; }

std::string StoppedLine() {
    const std::uint64_t unfinished = UnfinishedFileCount();
    return "stopped by " + SignalName(InterruptAsCancel::Signal()) + "; " + Files(CommittedFileCount(), "finished") + " written before it " +
           (CommittedFileCount() == 1 ? "stays" : "stay") + ", " +
           (unfinished == 0 ? std::string("no unfinished file is left")
                            : Files(unfinished, "unfinished") + " could not be removed");
}

}  // namespace velmora::cli
