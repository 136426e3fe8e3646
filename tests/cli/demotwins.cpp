/*
 * Provides a suite with one demo library in two forms and lists a folder's files for comparison.
 * Setup fixes the root first, since the path getters are built on it, then either reads the
 * recorded demo output of shared twins or makes both forms itself and keeps what the tool printed.
 */
#include "demotwins.h"

#include <algorithm>
#include <cstdlib>

#include "support/cliprocess.h"

namespace velmora::clitest {

ScratchFolder* DemoTwins::folder_ = nullptr;
std::filesystem::path DemoTwins::root_;
std::string DemoTwins::archiveDemoOutput_;

void DemoTwins::SetUpTestSuite() {
    // A variable that is set but empty counts as not set. Shared twins are not owned: folder_
    // stays null, so the teardown deletes nothing.
    if (const char* shared = std::getenv("VELMORA_DEMO_TWINS"); shared && *shared) {
        root_ = shared;
        const std::filesystem::path output = root_ / "uop-demo-output.txt";
        ASSERT_TRUE(std::filesystem::exists(output)) << "the shared demo twins were not made: " << output;
        archiveDemoOutput_ = ReadFileText(output);
        return;
    }
    folder_ = new ScratchFolder;
    root_ = folder_->Path();
    ASSERT_EQ(RunCli({"demo", Extracted()}).ExitCode, 0);
    const CliRun run = RunCli({"demo", Archives(), "--uop"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    archiveDemoOutput_ = run.Out;
}

void DemoTwins::TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
}

std::string DemoTwins::Extracted() { return root_.string() + "/files"; }
std::string DemoTwins::Archives() { return root_.string() + "/uop"; }
std::string DemoTwins::Archive() { return Archives() + "/AnimationFrame1.uop"; }
const std::string& DemoTwins::ArchiveDemoOutput() { return archiveDemoOutput_; }

std::vector<std::pair<std::string, std::vector<std::uint8_t>>> TreeFiles(const std::filesystem::path& root) {
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        if (entry.is_regular_file())
            files.emplace_back(std::filesystem::relative(entry.path(), root).string(), ReadFileBytes(entry.path()));
    // Directory iteration has no fixed order; sorting makes two lists comparable.
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace velmora::clitest
