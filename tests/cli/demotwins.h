// The demo library written by the tool itself in both of its forms: extracted files and
// one archive. Suites that compare the two derive from it. Under ctest the two are made
// once for the whole run (demotwins.cmake, named by VELMORA_DEMO_TWINS) and only read;
// a test binary run by itself makes its own once per suite.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "clifixtures.h"

namespace velmora::clitest {

class DemoTwins : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    static std::string Extracted();  // the library of BIN files
    static std::string Archives();   // the folder holding AnimationFrame1.uop
    static std::string Archive();    // that archive
    // What `demo --uop` printed when it wrote the archive.
    static const std::string& ArchiveDemoOutput();

private:
    static ScratchFolder* folder_;  // the suite's own twins, when no shared ones are named
    static std::filesystem::path root_;
    static std::string archiveDemoOutput_;
};

// Every file below `root`, by relative path, with its bytes.
std::vector<std::pair<std::string, std::vector<std::uint8_t>>> TreeFiles(const std::filesystem::path& root);

}  // namespace velmora::clitest
