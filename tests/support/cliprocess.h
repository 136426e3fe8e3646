// Runs the velmora-cli executable as a child process and captures what it says; the
// peak memory of a run that was started and waited for.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace velmora::testsupport {

struct CliRun {
    int ExitCode = -1;  // -1 when the tool did not exit normally
    std::string Out;
    std::string Err;
};

// Where the built velmora-cli is, for tests that start it through a shell.
std::string CliPath();

// Runs velmora-cli with exactly these arguments (no shell in between).
CliRun RunCli(const std::vector<std::string>& args);

// velmora-cli started and left running, its standard output thrown away and its
// standard error sent to `errorFile` (thrown away when empty), for tests that watch or
// signal it.
pid_t SpawnCli(const std::vector<std::string>& args, const std::string& errorFile = "");

struct CliExit {
    int ExitCode = -1;     // -1 when a signal ended it
    bool Killed = false;
    std::int64_t PeakKiB = 0;  // the largest resident size it reached
};

// Waits for the started tool to end (reaping it: use only once per pid).
CliExit WaitForCli(pid_t pid);

}  // namespace velmora::testsupport
