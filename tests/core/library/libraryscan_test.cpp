/*
 * Runs ScanLibrary over small folders built on disk and checks what comes back: the node tree, the
 * log, the AnimIndex marks and, where the scan ends early, the failure. Tree and index are
 * compared whole and apart from each other, because an entry can have a node without a mark. The
 * library sits one level below the temporary folder, so link targets and a missing root can lie
 * outside it. The index is shared by the scans of a test, which makes marks left from an earlier
 * one visible.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/errorcode.h"
#include "support/scanstop.h"
#include "core/library/libraryscan.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using testsupport::ScanStopAt;

// A throw-away library folder, removed again after each test.
class LibraryScanTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X characters, so base_ may be set only after the
        // call.
        std::string pattern = (fs::temp_directory_path() / "velmora-scan-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        base_ = pattern;
        root_ = base_ / "library";
        fs::create_directory(root_);
    }
    void TearDown() override {
        std::error_code ec;
        // One test takes all permissions from folder 100. Should it end before giving them back,
        // remove_all could not empty that folder. In the other tests the call may fail because the
        // folder is absent; ec takes that error instead of an exception.
        fs::permissions(root_ / "100", fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(base_, ec);
    }

    void Folder(const fs::path& relative) { fs::create_directories(root_ / relative); }
    // One byte of content is enough, since the scan takes its nodes and marks from names.
    void File(const fs::path& relative) {
        fs::create_directories((root_ / relative).parent_path());
        std::ofstream(root_ / relative) << "x";
    }

    // One line per node, two spaces per level, as the command-line tool prints the tree.
    static std::vector<std::string> TreeLines(const ScanResult& result) {
        std::vector<std::string> lines;
        for (const TreeNode& body : result.Roots) {
            lines.push_back(body.Text);
            for (const TreeNode& file : body.Children) lines.push_back("  " + file.Text);
        }
        return lines;
    }

    // Every marked (body, action) pair, so that a test also sees marks it did not expect.
    static std::vector<std::pair<int, int>> MarkedCells(const AnimIndex& index) {
        std::vector<std::pair<int, int>> cells;
        for (int body = 0; body < AnimIndex::kBodies; ++body)
            for (int action = 0; action < AnimIndex::kActions; ++action)
                if (index.At(body, action) != 0) cells.emplace_back(body, action);
        return cells;
    }

    // Scans into the fixture's own index and does not clear it first, so the clearing is left to
    // ScanLibrary.
    ScanResult Scan() { return ScanLibrary(root_, index_); }

    fs::path base_;
    fs::path root_;
    AnimIndex index_;
};

using Cells = std::vector<std::pair<int, int>>;
using Lines = std::vector<std::string>;

TEST_F(LibraryScanTest, EmptyRootLogsFourLinesAndLeavesEverythingEmpty) {
    // Nothing in the empty root would overwrite this mark, so it can vanish only if the scan
    // clears the table itself.
    index_.Mark(5, 5);  // left over from an earlier load
    const ScanResult result = Scan();
    EXPECT_TRUE(result.Completed);
    EXPECT_EQ(result.Text(), "");
    EXPECT_TRUE(result.Roots.empty());
    EXPECT_EQ(result.Log, (Lines{"Adding values into AnimIndex array ...", "Done.", "Loading animations ...", "Done."}));
    EXPECT_EQ(MarkedCells(index_), Cells{});
}

TEST_F(LibraryScanTest, TrailingSeparatorGivesTheSameTreeAndTable) {
    File("000400/04.bin");
    File("000012/00.bin");
    const ScanResult plain = Scan();
    // The second scan gets its own index, so that the two tables can be compared at the end.
    AnimIndex other;
    const ScanResult trailing = ScanLibrary(root_.string() + "/", other);
    EXPECT_EQ(TreeLines(plain), (Lines{"000012", "  00.bin", "000400", "  04.bin"}));
    EXPECT_EQ(TreeLines(trailing), TreeLines(plain));
    EXPECT_EQ(trailing.Log, plain.Log);
    EXPECT_EQ(MarkedCells(other), MarkedCells(index_));
}

TEST_F(LibraryScanTest, FolderNamesAreWholeNumbersKeptAsListed) {
    File("400/01.bin");
    File("000400/02.bin");
    File("+7/03.bin");
    const ScanResult result = Scan();
    // "000400" and "400" are the same number but stay two nodes under their own names, while their
    // marks share the row of body 400. A leading plus sign is accepted, so "+7" marks body 7.
    EXPECT_EQ(TreeLines(result), (Lines{"+7", "  03.bin", "000400", "  02.bin", "400", "  01.bin"}));
    EXPECT_EQ(MarkedCells(index_), (Cells{{7, 3}, {400, 1}, {400, 2}}));
}

TEST_F(LibraryScanTest, ActionIsTheFirstTwoCharactersOfTheFileName) {
    File("100/04.bin");
    File("100/04.txt");
    File("100/05_old.bin");
    File("100/7");      // one character: the whole name is the number
    File("100/-1.bin"); // a number, but outside the table: node, no cell
    File("100/99.bin");
    const ScanResult result = Scan();
    EXPECT_TRUE(result.Completed);
    // The extension plays no part: 04.bin and 04.txt are two nodes but one mark. In 05_old.bin the
    // characters "05" give action 5. Numbers the table has no column for, -1 and 99, cost only the
    // mark and do not stop the scan.
    EXPECT_EQ(TreeLines(result), (Lines{"100", "  -1.bin", "  04.bin", "  04.txt", "  05_old.bin", "  7", "  99.bin"}));
    EXPECT_EQ(MarkedCells(index_), (Cells{{100, 4}, {100, 5}, {100, 7}}));
}

TEST_F(LibraryScanTest, RejectedFoldersAreLoggedInOrderAndNotEntered) {
    File("1/01.bin");
    File("1x/readme.txt");     // would stop the scan if it were entered
    File("2/02.bin");
    File("anims/readme.txt");
    File("99999999999/03.bin");  // does not fit 32 bits
    const ScanResult result = Scan();
    EXPECT_TRUE(result.Completed);
    // A bad folder name costs one log line and the scan goes on, unlike a bad file name, which
    // ends it. The lines follow byte order, so "1x" comes before the digits of the oversized
    // number and "anims" comes last.
    EXPECT_EQ(result.Log, (Lines{"Adding values into AnimIndex array ...", "Done.", "Loading animations ...",
                                 "Error in directory name: 1x", "Error in directory name: 99999999999",
                                 "Error in directory name: anims", "Done."}));
    EXPECT_EQ(TreeLines(result), (Lines{"1", "  01.bin", "2", "  02.bin"}));
    EXPECT_EQ(MarkedCells(index_), (Cells{{1, 1}, {2, 2}}));
}

// A stop before the walk or between two body folders: the scan ends as cancelled
// before the next body, its tree and index agree on what it had found,
// and the library is left as it was.
TEST_F(LibraryScanTest, AStopEndsTheScanAsCancelledWithTreeAndIndexAgreeing) {
    File("100/01.bin");
    File("100/02.bin");
    File("200/03.bin");
    File("300/04.bin");
    struct Case {
        const char* Name;
        int StopAfterSteps;  // 0: asked before the scan starts
        Lines Tree;
        Cells Marked;
    };
    // One step is reported for a finished body folder, so a stop after step 1 leaves body 100
    // complete and body 200 without even a node. A body is not cut in half.
    const std::vector<Case> cases = {
        {"before the walk", 0, {}, {}},
        {"after the first body", 1, {"100", "  01.bin", "  02.bin"}, {{100, 1}, {100, 2}}},
        {"after the second body", 2, {"100", "  01.bin", "  02.bin", "200", "  03.bin"}, {{100, 1}, {100, 2}, {200, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Set again in each round, so that even the stop before the walk has to show a cleared
        // table and not the old mark.
        index_.Mark(7, 7);  // left over from an earlier load
        const ScanStopAt stop(c.StopAfterSteps);
        const ScanResult result = ScanLibrary(root_, index_, stop.Observer());
        EXPECT_FALSE(result.Completed);
        ASSERT_TRUE(result.Failure.has_value());
        EXPECT_EQ(result.Failure->Code(), ErrorCode::Cancelled);
        EXPECT_EQ(TreeLines(result), c.Tree);
        EXPECT_EQ(MarkedCells(index_), c.Marked);
        // The closing "Done." is kept for a scan that ran to its end, so a log without it shows
        // that the tree may be partial.
        EXPECT_NE(result.Log.back(), "Done.");
    }
    // What a stop left behind is dropped by scanning again.
    const ScanResult again = Scan();
    EXPECT_TRUE(again.Completed);
    EXPECT_EQ(MarkedCells(index_), (Cells{{100, 1}, {100, 2}, {200, 3}, {300, 4}}));
    // Counts the files on disk after all the scans: the four written above, none added and none
    // removed.
    std::size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(root_)) files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 4u);
}

TEST_F(LibraryScanTest, FileWithoutLeadingNumberStopsTheScanKeepingItsOwnNode) {
    // In byte order 01.bin is taken first and marked, then readme.txt fails on "re". Its node was
    // added before the number was read and so stays in the tree, while zz.bin and body 200 are not
    // reached.
    File("100/01.bin");
    File("100/readme.txt");
    File("100/zz.bin");
    File("200/02.bin");
    const ScanResult result = Scan();
    EXPECT_FALSE(result.Completed);
    ASSERT_TRUE(result.Failure.has_value());
    EXPECT_EQ(result.Failure->Code(), ErrorCode::BadValue);
    EXPECT_EQ(result.Text(), "'re' is not a valid integer value");
    ASSERT_TRUE(result.Failure);
    // The failure carries the full path, because the message quotes two characters only and could
    // not lead a user to the file.
    EXPECT_EQ(result.Failure->File(), root_ / "100" / "readme.txt");
    EXPECT_EQ(result.Log, (Lines{"Adding values into AnimIndex array ...", "Done.", "Loading animations ..."}));
    EXPECT_EQ(TreeLines(result), (Lines{"100", "  01.bin", "  readme.txt"}));
    EXPECT_EQ(MarkedCells(index_), (Cells{{100, 1}}));
}

// Two characters are read whenever the name has them, so "4.bin" is tried as "4." and refused,
// although a file named just "7" is accepted. Characters are counted, not bytes: the accented
// letter takes two bytes, and the quoted text holds three. A leading blank is refused too.
TEST_F(LibraryScanTest, StoppingErrorQuotesTheFirstTwoCharacters) {
    const struct {
        const char* name;
        const char* error;
    } cases[] = {
        {"4.bin", "'4.' is not a valid integer value"},
        {"x", "'x' is not a valid integer value"},
        {"\xC3\xA9" "1.bin", "'\xC3\xA9" "1' is not a valid integer value"},  // never half a character
        {" 4.bin", "' 4' is not a valid integer value"},
    };
    for (const auto& c : cases) {
        // Clears the previous bad file away, since it could stop the scan before the new one is
        // reached. File creates the root again along with the body folder.
        fs::remove_all(root_);
        File(fs::path("100") / c.name);
        const ScanResult result = Scan();
        EXPECT_FALSE(result.Completed) << c.name;
        EXPECT_EQ(result.Text(), c.error) << c.name;
    }
}

// Dot names are dropped before their number is looked at. Otherwise ".git" and ".5" would add
// lines about bad folder names, and ".hidden" would stop the scan; the log keeps its four lines.
TEST_F(LibraryScanTest, DotNamesProduceNothing) {
    File(".git/readme.txt");
    File(".5/01.bin");
    File("100/.hidden");
    File("100/.01.bin");
    File("100/02.bin");
    const ScanResult result = Scan();
    EXPECT_TRUE(result.Completed);
    EXPECT_EQ(result.Log.size(), 4u);
    EXPECT_EQ(TreeLines(result), (Lines{"100", "  02.bin"}));
    EXPECT_EQ(MarkedCells(index_), (Cells{{100, 2}}));
}

TEST_F(LibraryScanTest, BodiesOutsideTheTableKeepTheirNodesWithoutCells) {
    File("2000/01.bin");
    File("-3/02.bin");
    File("1999/51.bin");
    File("0/00.bin");
    const ScanResult result = Scan();
    EXPECT_TRUE(result.Completed);
    // Bodies -3 and 2000 lie just outside or below the table, which runs from 0 to 1999, so they
    // show in the tree but have no mark. The minus sign sorts before the digits.
    EXPECT_EQ(TreeLines(result), (Lines{"-3", "  02.bin", "0", "  00.bin", "1999", "  51.bin", "2000", "  01.bin"}));
    EXPECT_EQ(MarkedCells(index_), (Cells{{0, 0}, {1999, 51}}));
}

// Only two levels count: folders in the root and files directly inside them. The readme.txt in
// 100/05 would stop the scan if that folder were entered, though its name is a valid number.
TEST_F(LibraryScanTest, RootFilesAndNestedFoldersAreIgnored) {
    File("01.bin");
    File("readme.txt");
    File("100/05/readme.txt");  // a numeric folder inside a body folder
    File("100/extra/06.bin");
    File("100/07.bin");
    const ScanResult result = Scan();
    EXPECT_TRUE(result.Completed);
    EXPECT_EQ(result.Log.size(), 4u);
    EXPECT_EQ(TreeLines(result), (Lines{"100", "  07.bin"}));
    EXPECT_EQ(MarkedCells(index_), (Cells{{100, 7}}));
}

TEST_F(LibraryScanTest, EntriesAreTakenInByteOrder) {
    // Names compare as bytes, not as numbers or by language, so "10" comes before "9", "01_B"
    // before "01_a", and the accented letter, whose first byte is 0xC3, after "z". Folders without
    // files still get a node.
    for (const char* name : {"9", "10", "010", "+1"}) Folder(name);
    for (const char* name : {"02\xC3\xA9", "02z", "01_a", "01_B", "01.bin", "00.bin"})
        File(fs::path("10") / name);
    const ScanResult result = Scan();
    EXPECT_TRUE(result.Completed);
    EXPECT_EQ(TreeLines(result), (Lines{"+1", "010", "10", "  00.bin", "  01.bin", "  01_B", "  01_a", "  02z",
                                        "  02\xC3\xA9", "9"}));
}

TEST_F(LibraryScanTest, LinksToFoldersAreFoldersAndOtherLinksAreFiles) {
    fs::create_directories(base_ / "elsewhere");
    std::ofstream(base_ / "elsewhere" / "01.bin") << "x";
    std::ofstream(base_ / "target.bin") << "x";
    fs::create_directory_symlink(base_ / "elsewhere", root_ / "300");
    File("400/02.bin");
    // The link's own name is what counts. It gives action 3, whereas the target's name begins with
    // "ta" and would stop the scan.
    fs::create_symlink(base_ / "target.bin", root_ / "400" / "03.bin");
    fs::create_directory_symlink(base_ / "elsewhere", root_ / "400" / "05");  // nested: ignored
    const ScanResult result = Scan();
    EXPECT_TRUE(result.Completed);
    EXPECT_EQ(TreeLines(result), (Lines{"300", "  01.bin", "400", "  02.bin", "  03.bin"}));
    EXPECT_EQ(MarkedCells(index_), (Cells{{300, 1}, {400, 2}, {400, 3}}));
}

// A link that leads nowhere, or back into a folder the walk is inside, is left out with
// a log line naming it; it neither stops the scan nor makes it walk a folder twice.
struct BadLinkCase {
    const char* Name;
    const char* Link;    // relative to the root
    const char* Target;  // as stored in the link
    const char* Logged;  // the log line after "Link left out: "
};

TEST_F(LibraryScanTest, LinksThatLeadNowhereOrBackAreLeftOutWithALogLine) {
    const BadLinkCase cases[] = {
        {"file link to a missing file", "400/04.bin", "missing.bin", "400/04.bin: it cannot be resolved"},
        {"link to itself", "400/a", "a", "400/a: it cannot be resolved"},
        {"two links round in a circle", "400/b", "c", "400/b: it cannot be resolved"},
        {"body folder link to its own folder", "400/d", ".", "400/d: it leads to a folder the scan is already walking"},
        {"body folder link to the root", "400/e", "..", "400/e: it leads to a folder the scan is already walking"},
        {"root link to the root", "500", ".", "500: it leads to a folder the scan is already walking"},
        {"root link to nothing", "600", "no-such-folder", "600: it cannot be resolved"},
    };
    File("400/02.bin");
    fs::create_symlink("b", root_ / "400" / "c");  // the other half of the circle
    // All the bad links share one library, so a single scan has to get past every one. Links named
    // "a" or "b" would also stop it as file names without a number, which shows that they are left
    // out before the name is read.
    for (const BadLinkCase& c : cases) fs::create_symlink(c.Target, root_ / c.Link);

    const ScanResult result = Scan();
    EXPECT_TRUE(result.Completed) << result.Text();
    EXPECT_EQ(TreeLines(result), (Lines{"400", "  02.bin"}));
    EXPECT_EQ(MarkedCells(index_), (Cells{{400, 2}}));
    for (const BadLinkCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string expected = std::string("Link left out: ") + c.Logged;
        // Compares only the start of the line, so further detail after the reason is allowed.
        const auto found = std::find_if(result.Log.begin(), result.Log.end(), [&](const std::string& line) {
            return line.rfind(expected, 0) == 0;
        });
        EXPECT_NE(found, result.Log.end()) << expected;
    }
    EXPECT_EQ(result.Log.back(), "Done.");
}

TEST_F(LibraryScanTest, UnreadableBodyFolderKeepsItsNodeWithoutChildren) {
    if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
    // Listing a folder needs permission on the folder, not on its files. Body 100 cannot be
    // listed, so 01.bin gives neither node nor mark; 200/03.bin is listed and gets both, although
    // its content cannot be read.
    File("100/01.bin");
    File("200/02.bin");
    File("200/03.bin");
    fs::permissions(root_ / "100", fs::perms::none);
    fs::permissions(root_ / "200/03.bin", fs::perms::none);
    const ScanResult result = Scan();
    fs::permissions(root_ / "100", fs::perms::owner_all);
    EXPECT_TRUE(result.Completed);
    EXPECT_EQ(TreeLines(result), (Lines{"100", "200", "  02.bin", "  03.bin"}));
    EXPECT_EQ(MarkedCells(index_), (Cells{{200, 2}, {200, 3}}));
    // Neither shows up silently: an empty body, an action that will not load.
    const std::string folder = "Cannot read folder \"" + (root_ / "100").string() + "\". Permission denied";
    const std::string file = "Cannot read file \"" + (root_ / "200/03.bin").string() + "\". Permission denied";
    EXPECT_NE(std::find(result.Log.begin(), result.Log.end(), folder), result.Log.end());
    EXPECT_NE(std::find(result.Log.begin(), result.Log.end(), file), result.Log.end());
}

// The root is listed before its body folders are opened, so a folder may be gone or be
// a file by the time the scan reaches it: it is named in the log, and the scan goes on.
TEST_F(LibraryScanTest, ABodyFolderThatChangesAfterTheListingIsLoggedAndPassedOver) {
    File("100/01.bin");
    File("200/02.bin");
    File("300/03.bin");
    File("400/04.bin");
    int steps = 0;
    WorkObserver observer;
    // The first report comes once body 100 is finished, when 200 and 300 are already listed but
    // not yet opened. Changing them at that moment makes the race happen the same way in every
    // run; later reports do nothing.
    observer.Progress = [&](const WorkProgress&) {
        if (++steps != 1) return;
        fs::remove_all(root_ / "200");
        std::ofstream(root_ / "200") << "now a file";
        fs::remove_all(root_ / "300");
    };
    const ScanResult result = ScanLibrary(root_, index_, observer);
    EXPECT_TRUE(result.Completed);
    // Both changed folders keep their nodes, without children, since the listing had already named
    // them.
    EXPECT_EQ(TreeLines(result), (Lines{"100", "  01.bin", "200", "300", "400", "  04.bin"}));
    EXPECT_EQ(MarkedCells(index_), (Cells{{100, 1}, {400, 4}}));
    for (const std::string& expected : {"Cannot read folder \"" + (root_ / "200").string() + "\". Not a directory",
                                       "Cannot read folder \"" + (root_ / "300").string() + "\". No such file or directory"})
        EXPECT_NE(std::find(result.Log.begin(), result.Log.end(), expected), result.Log.end()) << expected;
}

// A name may hold any byte but "/": a line end in it must not make a log line of its own.
TEST_F(LibraryScanTest, ControlCharactersInNamesAreEscapedInLogLines) {
    // Named to sort before the body folder whose file stops the scan.
    fs::create_directories(root_ / "-anims\nError in directory name: forged");
    fs::create_directories(root_ / "-bad\x1b[31m");
    fs::create_symlink(root_ / "nowhere", root_ / "-link\r");
    // The line end is part of the two characters read as the number, so this file stops the scan,
    // and the failure text has to escape it just as the log does.
    File("100/\n1.bin");
    const ScanResult result = Scan();
    for (const std::string& line : result.Log) EXPECT_EQ(line.find_first_of("\n\r\x1b"), std::string::npos) << line;
    EXPECT_NE(std::find(result.Log.begin(), result.Log.end(), "Error in directory name: -anims\\nError in directory name: forged"),
              result.Log.end());
    EXPECT_NE(std::find(result.Log.begin(), result.Log.end(), "Error in directory name: -bad\\e[31m"), result.Log.end());
    EXPECT_EQ(result.Text(), "'\\n1' is not a valid integer value");
}

TEST_F(LibraryScanTest, BodiesAreFoundByNumberAsTheTreeNamesThem) {
    File("000100/00.bin");
    File("0250/00.bin");
    File("250/00.bin");
    const ScanResult result = Scan();
    struct Case {
        const char* Asked;
        std::optional<std::string> Found;
    };
    // The number decides, so "0100" finds "000100". Where two folders share a number, an exact
    // name wins: "250" finds "250" although "0250" is listed before it. Without an exact match the
    // first listed is taken, so "00250" finds "0250". Text that is no number finds nothing.
    const Case cases[] = {{"100", "000100"},   {"0100", "000100"}, {"000100", "000100"}, {"+100", "000100"},
                          {"250", "250"},      {"00250", "0250"},  {"0250", "0250"},     {"999", std::nullopt},
                          {"x100", std::nullopt}, {"", std::nullopt}};
    for (const Case& c : cases) EXPECT_EQ(FindBodyNode(result.Roots, c.Asked), c.Found) << c.Asked;
}

TEST_F(LibraryScanTest, MissingRootScansNothing) {
    // A missing root gives the same result as an empty one, so Completed alone does not tell a
    // caller that the folder exists.
    const ScanResult result = ScanLibrary(base_ / "absent", index_);
    EXPECT_TRUE(result.Completed);
    EXPECT_TRUE(result.Roots.empty());
    EXPECT_EQ(result.Log.size(), 4u);
}

}  // namespace
}  // namespace velmora
