// Files for the CLI tests: a small animation built with the BIN writer, whose numbers the
// tests know, beside the shared test support the CLI tests use throughout. RunCli runs a
// command inside the test process; the tests of the process itself (exit status, signals,
// peak memory) start the executable with testsupport::RunCli, SpawnCli and WaitForCli.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/format/animdata.h"
#include "support/binlayout.h"
#include "support/cliinprocess.h"
#include "support/cliprocess.h"
#include "support/filebytes.h"
#include "support/scratchfolder.h"

namespace velmora::clitest {

using testsupport::BinLayout;
using testsupport::CliExit;
using testsupport::CliPath;
using testsupport::CliRun;
using testsupport::kEmpty;
using testsupport::Px;
using testsupport::ReadFileBytes;
using testsupport::ReadFileText;
using testsupport::ScratchFolder;
using testsupport::SpawnCli;
using testsupport::WaitForCli;
using testsupport::WriteFileBytes;

inline CliRun RunCli(const std::vector<std::string>& args) { return testsupport::RunCliInProcess(args); }

// Three frames on a 21 x 21 canvas (box -10, -20 .. 10, 0):
//   0: 4 x 2 at (-5, -10), with edge pixels, a near-white and a see-through entry;
//   1: corners given end before start: Width -4, Height -3, a 4 x 3 bitmap;
//   2: 30 x 2, wider than the canvas, so the canvas view refuses it.
BinLayout SampleLayout();

// The sample written to `folder`/sample.bin; returns the path.
std::string WriteSample(const ScratchFolder& folder);

// The animation as the core loads it from bytes.
LoadedAnimation ParseSample(const std::vector<std::uint8_t>& bytes);

}  // namespace velmora::clitest
