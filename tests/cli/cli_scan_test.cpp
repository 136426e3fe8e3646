// scan: the log lines, then the tree, two spaces per level; a stopping scan.
#include <gtest/gtest.h>

#include <filesystem>

#include "clifixtures.h"
#include "support/cliprocess.h"

namespace velmora::clitest {
namespace {

// Makes an empty file, creating its parent folders first so a test can name a nested path in one
// call. As the files hold no bytes, what these tests expect of a scan rests on file and folder
// names alone.
void Touch(const ScratchFolder& root, const std::string& relative) {
    const std::filesystem::path path = root.Path() / relative;
    std::filesystem::create_directories(path.parent_path());
    WriteFileBytes(path, {});
}

TEST(CliScan, LogThenTreeWithRejectedFoldersLogged) {
    ScratchFolder root;
    // Made before 00.bin but expected after it, so the tree has to come out sorted rather than in
    // order of creation.
    Touch(root, "000400/04.bin");
    Touch(root, "000400/00.bin");
    // Spelled without leading zeros, this folder stays a node of its own beside 000400, and its
    // .txt file is listed like a .bin.
    Touch(root, "400/01.txt");
    Touch(root, "anims/00.bin");
    // Names starting with a dot, folder or file, appear in neither the log nor the tree, whereas
    // anims gets an error line. Neither changes the exit code.
    Touch(root, ".cache/00.bin");
    Touch(root, "000400/.00.bin");
    const CliRun run = RunCli({"scan", root.Path().string()});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(run.Err, "");
    EXPECT_EQ(run.Out,
              "Adding values into AnimIndex array ...\n"
              "Done.\n"
              "Loading animations ...\n"
              "Error in directory name: anims\n"
              "Done.\n"
              "000400\n"
              "  00.bin\n"
              "  04.bin\n"
              "400\n"
              "  01.txt\n");
    // A trailing separator names the same folder.
    EXPECT_EQ(RunCli({"scan", root.Path().string() + "/"}).Out, run.Out);
}

TEST(CliScan, EmptyRootGivesTheFourLogLines) {
    ScratchFolder root;
    const CliRun run = RunCli({"scan", root.Path().string()});
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.Out, "Adding values into AnimIndex array ...\nDone.\nLoading animations ...\nDone.\n");
}

// A file whose first two characters are not a number stops the scan: what was found
// so far, its own node included, is printed; no closing "Done."; the error on stderr.
TEST(CliScan, StoppingFilePrintsWhatWasFoundAndFails) {
    ScratchFolder root;
    Touch(root, "000100/00.bin");
    Touch(root, "000100/readme.txt");
    // This file and the two folders below sort after readme.txt, so their absence from the output
    // shows that the scan ended there instead of skipping one bad name.
    Touch(root, "000100/zz.bin");
    Touch(root, "000200/00.bin");
    Touch(root, "notabody/00.bin");
    const CliRun run = RunCli({"scan", root.Path().string()});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(run.Out,
              "Adding values into AnimIndex array ...\n"
              "Done.\n"
              "Loading animations ...\n"
              "000100\n"
              "  00.bin\n"
              "  readme.txt\n");
    // The message quotes the two characters that failed to parse, here the start of readme.txt,
    // and also names the file.
    EXPECT_NE(run.Err.find("'re' is not a valid integer value"), std::string::npos) << run.Err;
    EXPECT_NE(run.Err.find("readme.txt"), std::string::npos) << run.Err;
}

TEST(CliScan, RootThatIsNoFolderFails) {
    ScratchFolder root;
    Touch(root, "file.bin");
    const std::vector<std::pair<std::string, std::string>> cases = {
        {root / "missing", "no such folder"}, {root / "file.bin", "is not a folder"}};
    for (const auto& [path, message] : cases) {
        const CliRun run = RunCli({"scan", path});
        EXPECT_EQ(run.ExitCode, 1);
        // Not even the first log line is printed, so the root has to be checked before any output.
        EXPECT_EQ(run.Out, "");
        EXPECT_NE(run.Err.find(path + ": " + message), std::string::npos) << run.Err;
    }
}

TEST(CliScan, LibraryIsOnlyRead) {
    ScratchFolder root;
    Touch(root, "000400/04.bin");
    // Without the write bit, entries can't be created, renamed or removed in this folder; read and
    // exec are kept because listing and entering it need them.
    std::filesystem::permissions(root.Path() / "000400", std::filesystem::perms::owner_read |
                                                             std::filesystem::perms::owner_exec);
    const CliRun run = RunCli({"scan", root.Path().string()});
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_NE(run.Out.find("000400\n  04.bin\n"), std::string::npos);
}

}  // namespace
}  // namespace velmora::clitest
