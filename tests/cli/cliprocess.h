// Runs the velmora-cli executable as a child process and captures what it says.
#pragma once

#include <string>
#include <vector>

namespace velmora::clitest {

struct CliRun {
    int ExitCode = -1;  // -1 when the tool did not exit normally
    std::string Out;
    std::string Err;
};

// Runs velmora-cli with exactly these arguments (no shell in between).
CliRun RunCli(const std::vector<std::string>& args);

}  // namespace velmora::clitest
