// Replays every kept crash input through the fuzz target that found it (or the target
// whose input it fits), calling the target's own function: the input must run to the end
// without a crash, an abort of the target's checks or a sanitizer report.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "fuzztarget.h"
#include "support/filebytes.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

using FuzzFunction = int (*)(const std::uint8_t*, std::size_t);

struct FuzzTarget {
    const char* Name;  // the executable, its corpus folder and its crashers folder
    FuzzFunction Run;
};

const FuzzTarget kTargets[] = {
    {"fuzz_bin", fuzz::FuzzBin},
    {"fuzz_uop", fuzz::FuzzUop},
    {"fuzz_library", fuzz::FuzzLibrary},
    {"fuzz_cliargs", fuzz::FuzzCliArgs},
    {"fuzz_build", fuzz::FuzzBuild},
};

struct CrashInput {
    const FuzzTarget* Target;
    fs::path File;
};

bool IsKeptInput(const fs::path& path) {
    const std::string name = path.filename().string();
    return !name.empty() && name.front() != '.' && path.extension() != ".md";
}

std::vector<CrashInput> CrashInputs() {
    std::vector<CrashInput> inputs;
    for (const FuzzTarget& target : kTargets) {
        const fs::path folder = fs::path(VELMORA_CRASHERS_DIR) / target.Name;
        std::error_code ec;
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(folder, ec))
            if (entry.is_regular_file() && IsKeptInput(entry.path())) files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files) inputs.push_back({&target, file});
    }
    return inputs;
}

using velmora::testsupport::ReadFileBytes;

class Replay : public ::testing::TestWithParam<CrashInput> {};

TEST_P(Replay, RunsThroughItsFuzzTarget) {
    const std::vector<std::uint8_t> bytes = ReadFileBytes(GetParam().File);
    ASSERT_FALSE(bytes.empty() && fs::file_size(GetParam().File) != 0) << GetParam().File;
    EXPECT_EQ(GetParam().Target->Run(bytes.data(), bytes.size()), 0);
}

INSTANTIATE_TEST_SUITE_P(Kept, Replay, ::testing::ValuesIn(CrashInputs()),
                         [](const ::testing::TestParamInfo<CrashInput>& test) {
                             std::string name = std::string(test.param.Target->Name) + "_" + test.param.File.stem().string();
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(Replay);

// A fuzz target without a row here, or a crashers folder without a target, would leave
// its inputs unreplayed.
TEST(ReplayTable, CoversEveryFuzzTargetAndEveryCrashersFolder) {
    std::set<std::string> rows;
    for (const FuzzTarget& target : kTargets) rows.insert(target.Name);

    std::set<std::string> sources;
    for (const auto& entry : fs::directory_iterator(VELMORA_FUZZ_DIR)) {
        const std::string stem = entry.path().stem().string();
        if (entry.path().extension() == ".cpp" && stem.rfind("fuzz_", 0) == 0) sources.insert(stem);
    }
    EXPECT_EQ(sources, rows) << "every fuzz/fuzz_*.cpp needs a row in kTargets";

    std::set<std::string> folders;
    for (const auto& entry : fs::directory_iterator(VELMORA_CRASHERS_DIR))
        if (entry.is_directory()) folders.insert(entry.path().filename().string());
    EXPECT_EQ(folders, rows) << "every target has its folder under tests/data/crashers/";
}

}  // namespace
}  // namespace velmora
