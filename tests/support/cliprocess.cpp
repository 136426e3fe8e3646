/*
 * Starts the command-line tool in two ways. RunCli spawns it, collects both output streams through
 * pipes and reaps it before returning. SpawnCli forks and returns at once with the pid, which the
 * caller later hands to WaitForCli for the exit state and peak memory.
 */
#include "cliprocess.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <stdexcept>

extern char** environ;

namespace velmora::testsupport {

namespace {

// Owns both ends of a pipe, with -1 marking an end that is already closed, so an exception on the
// way leaks no descriptor.
struct Pipe {
    int Read = -1;
    int Write = -1;
    Pipe() {
        int fds[2];
        if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
        Read = fds[0];
        Write = fds[1];
    }
    ~Pipe() {
        if (Read >= 0) close(Read);
        if (Write >= 0) close(Write);
    }
};

// Reads both pipes until both are closed, so a child that fills one never blocks.
void Drain(int outFd, int errFd, std::string& out, std::string& err) {
    std::array<pollfd, 2> fds = {{{outFd, POLLIN, 0}, {errFd, POLLIN, 0}}};
    std::array<std::string*, 2> sinks = {&out, &err};
    int open = 2;
    char buffer[65536];
    while (open > 0) {
        if (poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error("poll failed");
        }
        for (std::size_t k = 0; k < fds.size(); ++k) {
            // Any event leads to a read, including a hang-up without data, because the read
            // returning 0 is what marks the end of a stream.
            if (fds[k].fd < 0 || fds[k].revents == 0) continue;
            const ssize_t n = read(fds[k].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[k]->append(buffer, std::size_t(n));
            } else if (n == 0 || errno != EINTR) {
                // poll skips negative descriptors, so the finished stream drops out while the
                // other is still read. A read error other than EINTR ends its stream too.
                fds[k].fd = -1;
                --open;
            }
        }
    }
}

}  // namespace

std::string CliPath() { return VELMORA_CLI_PATH; }

CliRun RunCli(const std::vector<std::string>& args) {
    std::vector<std::string> words = {VELMORA_CLI_PATH};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // These pointers refer into the strings of words, which must stay unchanged until the spawn.
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);

    Pipe out, err;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out.Write, 1);
    posix_spawn_file_actions_adddup2(&actions, err.Write, 2);
    posix_spawn_file_actions_addclose(&actions, out.Read);
    posix_spawn_file_actions_addclose(&actions, err.Read);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) throw std::runtime_error("cannot start " + words[0]);
    // The parent has to give up its write ends before draining: while it holds one, the pipe never
    // reports its end and Drain would wait forever.
    close(out.Write);
    out.Write = -1;
    close(err.Write);
    err.Write = -1;

    CliRun run;
    Drain(out.Read, err.Read, run.Out, run.Err);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) throw std::runtime_error("waitpid failed");
    // A child ended by a signal leaves ExitCode at its initial -1.
    if (WIFEXITED(status)) run.ExitCode = WEXITSTATUS(status);
    return run;
}

pid_t SpawnCli(const std::vector<std::string>& args, const std::string& errorFile) {
    std::vector<std::string> copies = args;
    std::string program = VELMORA_CLI_PATH;
    std::vector<char*> argv{program.data()};
    for (std::string& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    // The argument array is complete before the fork, so the child has little to do but open,
    // redirect and exec. If the exec fails, it leaves with 127 through _exit, which does not flush
    // stdio buffers copied from the parent.
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        const int err = errorFile.empty() ? null : ::open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(null, 1);
        ::dup2(err, 2);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    return pid;
}

CliExit WaitForCli(pid_t pid) {
    int status = 0;
    struct rusage usage {};
    // wait4 reports the usage of this one child, so earlier runs do not raise its peak.
    while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    CliExit done;
    done.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    done.Killed = WIFSIGNALED(status);
    done.PeakKiB = usage.ru_maxrss;  // kilobytes on Linux
    return done;
}

}  // namespace velmora::testsupport
