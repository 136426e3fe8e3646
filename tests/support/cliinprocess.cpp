#include "cliinprocess.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <stdexcept>

#include "runcli.h"

namespace velmora::testsupport {

namespace {

// One standard descriptor pointed at an anonymous memory file until Take() (or the end of
// scope, when an exception leaves the call) points it back.
class Capture {
public:
    Capture(int descriptor, const char* name) : descriptor_(descriptor) {
        file_ = ::memfd_create(name, MFD_CLOEXEC);
        saved_ = ::fcntl(descriptor, F_DUPFD_CLOEXEC, 3);
        if (file_ < 0 || saved_ < 0 || ::dup2(file_, descriptor) < 0) {
            Close();
            throw std::runtime_error(std::string("cannot capture ") + name);
        }
    }
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;
    ~Capture() { Close(); }

    // Points the descriptor back and returns what was written to it.
    std::string Take() {
        Restore();
        std::string text;
        char buffer[65536];
        off_t at = 0;
        for (;;) {
            const ssize_t n = ::pread(file_, buffer, sizeof buffer, at);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            text.append(buffer, std::size_t(n));
            at += n;
        }
        return text;
    }

private:
    void Restore() {
        if (saved_ < 0) return;
        ::dup2(saved_, descriptor_);
        ::close(saved_);
        saved_ = -1;
    }
    void Close() {
        Restore();
        if (file_ >= 0) ::close(file_);
        file_ = -1;
    }

    int descriptor_;
    int file_ = -1;
    int saved_ = -1;
};

}  // namespace

CliRun RunCliInProcess(const std::vector<std::string>& args) {
    // What the test itself has buffered goes out before the descriptors change hands, and
    // an earlier run's error mark on stdout must not fail this run's last flush.
    std::fflush(stdout);
    std::fflush(stderr);
    std::clearerr(stdout);
    Capture out(1, "velmora-cli-stdout");
    Capture err(2, "velmora-cli-stderr");
    CliRun run;
    run.ExitCode = cli::RunCli(args);
    std::fflush(stdout);
    std::fflush(stderr);
    run.Out = out.Take();
    run.Err = err.Take();
    return run;
}

}  // namespace velmora::testsupport
