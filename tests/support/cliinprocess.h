// velmora-cli's commands run inside the test process, with what they print captured: the
// very call main() makes, without starting a process each time. Starting the executable
// (cliprocess.h) stays for what only a process shows: its exit status as the system sees
// it, signals and peak memory.
#pragma once

#include <string>
#include <vector>

#include "support/cliprocess.h"

namespace velmora::testsupport {

// cli::RunCli(args) with standard output and standard error (descriptors 1 and 2) sent to
// memory for the call. The descriptors are the process's own: not for two threads at once.
CliRun RunCliInProcess(const std::vector<std::string>& args);

}  // namespace velmora::testsupport
