#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/base/filewrite.h"
#include "core/base/outputguard.h"
#include "core/base/types.h"
#include "support/errorcode.h"
#include "support/folderfixture.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// The refusal's text, or "" when the output is let through.
std::string Refusal(const OutputGuard& guard, const fs::path& output, bool folder = false) {
    try {
        folder ? guard.CheckFolder(output) : guard.CheckFile(output);
    } catch (const Error& e) {
        return e.what();
    }
    return {};
}

class OutputGuardTest : public FolderTest {
protected:
    void SetUp() override {
        FolderTest::SetUp();
        for (const char* folder : {"lib/000100", "uop", "plain", "elsewhere", "lib2"}) fs::create_directories(dir_ / folder);
        for (const char* file : {"lib/000100/04.bin", "uop/AnimationFrame1.uop", "plain/walk.bin"})
            std::ofstream(dir_ / file) << "read only";
        fs::create_directory_symlink(dir_ / "lib", dir_ / "elsewhere/tolib");
        fs::create_directory_symlink(dir_ / "lib/000100", dir_ / "elsewhere/tobody");
        fs::create_symlink(dir_ / "uop/AnimationFrame1.uop", dir_ / "elsewhere/toarchive");
        fs::create_symlink(dir_ / "lib/000100/new.png", dir_ / "elsewhere/dangling.png");
        fs::create_hard_link(dir_ / "uop/AnimationFrame1.uop", dir_ / "elsewhere/hard.uop");
    }
    std::string Full(const char* relative) const { return (dir_ / relative).lexically_normal().string(); }
};

TEST_F(OutputGuardTest, RefusesEveryWayIntoAnInputAndSaysWhichWay) {
    OutputGuard guard;
    guard.AddLibrary(dir_ / "lib");
    guard.AddArchive(dir_ / "uop/AnimationFrame1.uop");
    guard.AddArchiveFolder(dir_ / "uop", dir_ / "uop/AnimationFrame1.uop");
    guard.AddInputFile(dir_ / "plain/walk.bin");
    struct Case {
        const char* Output;
        bool Folder;
        const char* Why;  // "" when let through
    };
    const Case cases[] = {
        {"lib", true, "it is the library"},
        {"lib", false, "it is the library"},
        {"lib/000100/x.png", false, "it lies inside the library"},
        {"lib/000100/04.bin", false, "it lies inside the library"},
        {"lib/new/deeper/x.png", false, "it lies inside the library"},
        {"lib/000100/../x.png", false, "it lies inside the library"},
        {"elsewhere/tolib", true, "a link leads it into the library"},
        {"elsewhere/tobody/x.png", false, "a link leads it into the library"},
        {"elsewhere/tolib/000100/../new/x.png", false, "a link leads it into the library"},
        {"elsewhere/dangling.png", false, "a link leads it into the library"},
        {"uop/AnimationFrame1.uop", false, "it is the archive"},
        {"elsewhere/toarchive", false, "a link leads it to the archive"},
        {"elsewhere/hard.uop", false, "another name of the same file leads it to the archive"},
        {"uop", true, "it is the folder of the archive"},
        {"uop/AnimationFrame2.uop", false, "it lies inside the folder of the archive"},
        {"uop/000100", true, "it lies inside the folder of the archive"},
        {"plain/walk.bin", false, "it is the input file"},
        // Let through: beside an input file that lies in no body folder, a folder whose
        // name only begins like the library's, and anywhere else.
        {"plain/walk.png", false, ""},
        {"lib2/x.png", false, ""},
        {"lib2", true, ""},
        {"elsewhere/new/x.png", false, ""},
        {"elsewhere", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Output);
        const std::string refusal = Refusal(guard, dir_ / c.Output, c.Folder);
        if (*c.Why == '\0') {
            EXPECT_EQ(refusal, "");
        } else {
            EXPECT_NE(refusal.find(c.Why), std::string::npos) << refusal;
        }
    }
    // Nothing was written or created on the way.
    EXPECT_FALSE(fs::exists(dir_ / "lib/new"));
    EXPECT_FALSE(fs::exists(dir_ / "elsewhere/new"));
}

TEST_F(OutputGuardTest, RefusalNamesTheOutputTheInputAndWhatBecomesOfIt) {
    OutputGuard guard;
    guard.AddLibrary(dir_ / "lib");
    guard.AddArchive(dir_ / "uop/AnimationFrame1.uop");
    EXPECT_EQ(Refusal(guard, dir_ / "lib/000100/x.png"),
              "Cannot write \"" + Full("lib/000100/x.png") + "\": it lies inside the library \"" + Full("lib") +
                  "\", which is never written");
    EXPECT_EQ(Refusal(guard, dir_ / "uop"),
              "Cannot write \"" + Full("uop") + "\": it is the folder of the archive \"" +
                  Full("uop/AnimationFrame1.uop") + "\", which is only read");
    try {
        guard.CheckFolder(dir_ / "elsewhere/tolib/000100", "Cannot export into");
        ADD_FAILURE() << "let through";
    } catch (const Error& e) {
        EXPECT_EQ(e.Code(), ErrorCode::GuardRefused);
        EXPECT_EQ(e.File(), dir_ / "elsewhere/tolib/000100");
        EXPECT_EQ(std::string(e.what()), "Cannot export into \"" + Full("elsewhere/tolib/000100") +
                                             "\": a link leads it into the library \"" + Full("lib") +
                                             "\", which is never written");
    }
}

TEST_F(OutputGuardTest, AFileInABodyFolderGuardsTheLibraryAboveIt) {
    OutputGuard inBody;
    inBody.AddInputFile(dir_ / "lib/000100/04.bin");
    EXPECT_NE(Refusal(inBody, dir_ / "lib/000100/04.bin").find("it is the input file"), std::string::npos);
    EXPECT_NE(Refusal(inBody, dir_ / "lib/000100/x.png").find("it lies inside the library"), std::string::npos);
    EXPECT_NE(Refusal(inBody, dir_ / "lib/x.png").find("it lies inside the library \"" + Full("lib") + "\""),
              std::string::npos);
    EXPECT_NE(Refusal(inBody, dir_ / "elsewhere/tolib/y", true).find("a link leads it into"), std::string::npos);
    EXPECT_EQ(Refusal(inBody, dir_ / "x.png"), "");
    // Reached through a link to its body folder, the file still guards its library.
    OutputGuard throughLink;
    throughLink.AddInputFile(dir_ / "elsewhere/tobody/04.bin");
    EXPECT_NE(Refusal(throughLink, dir_ / "lib/x.png").find("the library"), std::string::npos);

    // An archive read on its own guards its folder itself, and no body folder may be made
    // in it: that would make the next scan read the folder as a library instead.
    OutputGuard archive;
    archive.AddArchive(dir_ / "uop/AnimationFrame1.uop");
    EXPECT_NE(Refusal(archive, dir_ / "uop/AnimationFrame1.uop").find("it is the archive"), std::string::npos);
    EXPECT_NE(Refusal(archive, dir_ / "uop/", true).find("it is the folder of the archive"), std::string::npos);
    EXPECT_NE(Refusal(archive, dir_ / "uop/000100", true).find("it lies inside the folder of the archive"), std::string::npos);
    EXPECT_NE(Refusal(archive, dir_ / "uop/000100/deeper", true).find("would turn it into a library"), std::string::npos);
    EXPECT_EQ(Refusal(archive, dir_ / "uop/out", true), "");
    EXPECT_EQ(Refusal(archive, dir_ / "uop/out/000100", true), "");
    EXPECT_EQ(Refusal(archive, dir_ / "uop/x.png"), "");

    // Inputs that are not there guard nothing; an empty guard lets everything through.
    OutputGuard missing;
    missing.AddLibrary(dir_ / "none");
    missing.AddInputFile(dir_ / "none/000100/04.bin");
    missing.AddArchive(dir_ / "none.uop");
    EXPECT_TRUE(missing.Empty());
    EXPECT_EQ(Refusal(missing, dir_ / "lib/x.png"), "");
}

// ".." is what the disk makes of it, not the spelling: "lib/000100/.." is the library,
// "lib/.." the folder above it, which is not read.
TEST_F(OutputGuardTest, DotDotIsResolvedBeforeTheCheck) {
    OutputGuard guard;
    guard.AddLibrary(dir_ / "lib");
    EXPECT_EQ(Refusal(guard, dir_ / "lib/..", true), "");
    EXPECT_EQ(Refusal(guard, dir_ / "lib/../x.png"), "");
    EXPECT_EQ(Refusal(guard, dir_ / "lib/000100/../..", true), "");
    EXPECT_NE(Refusal(guard, dir_ / "lib/000100/..", true).find("it is the library"), std::string::npos);
    // Through a link, ".." is the folder above the link's target.
    EXPECT_NE(Refusal(guard, dir_ / "elsewhere/tobody/..", true).find("a link leads it into the library"), std::string::npos);
}

// The rule that makes a folder a library is named when it is what refuses the output.
TEST_F(OutputGuardTest, ALibraryMadeByTheBodyFolderRuleSaysSo) {
    OutputGuard guard;
    guard.AddInputFile(dir_ / "lib/000100/04.bin");
    const std::string refusal = Refusal(guard, dir_ / "lib/x.png");
    EXPECT_NE(refusal.find("it lies inside the library \"" + Full("lib") + "\", which is never written (the input file lies in the folder \"000100\", named by a number"),
              std::string::npos) << refusal;
}

// Inside a session the writer and the folder maker check every name right before they
// make it, so links planted where a command writes names of its own lead nowhere.
TEST_F(OutputGuardTest, InASessionEveryFileAndFolderIsCheckedBeforeItIsMade) {
    fs::create_directories(dir_ / "out");
    fs::create_directories(dir_ / "realbody");
    std::ofstream(dir_ / "realbody/04.bin") << "read only";
    fs::create_directory_symlink(dir_ / "realbody", dir_ / "lib2/000100");
    fs::create_symlink(dir_ / "lib/000100/04.bin", dir_ / "out/000100_04_d0_00.png");
    fs::create_symlink(dir_ / "uop/AnimationFrame1.uop", dir_ / "out/AnimationFrame1.uop");
    fs::create_symlink(dir_ / "lib/000100/none.png", dir_ / "out/dangling.png");
    fs::create_directory_symlink(dir_ / "lib", dir_ / "out/a");
    fs::create_directory_symlink(dir_ / "uop", dir_ / "out/u");
    std::ofstream(dir_ / "out/outside.png") << "";
    fs::create_symlink(dir_ / "out/outside.png", dir_ / "out/tooutside.png");

    OutputSession session;
    OutputGuard guard;
    guard.AddLibrary(dir_ / "lib");
    guard.AddArchive(dir_ / "uop/AnimationFrame1.uop");
    guard.CheckFolder(dir_ / "out");
    // What a scan of lib2 reads: its root and its body folder, a link to realbody.
    const std::vector<fs::path> lib2Folders = {dir_ / "lib2", dir_ / "lib2/000100"};
    GuardReadFolders(dir_ / "lib2", lib2Folders);

    const auto before = [&] {
        std::vector<std::string> tree;
        for (const char* read : {"lib", "uop", "realbody", "lib2"})
            for (const auto& entry : fs::recursive_directory_iterator(dir_ / read))
                tree.push_back(entry.path().string() + ":" + (entry.is_regular_file() ? Read(entry.path()) : ""));
        return tree;
    };
    const std::vector<std::string> inputs = before();
    const struct {
        const char* Output;
        bool Folder;  // made with CreateOutputFolders, else written
        const char* Why;  // "" when let through
    } cases[] = {
        {"out/000100_04_d0_00.png", false, "a link leads it into the library"},
        {"out/AnimationFrame1.uop", false, "a link leads it to the archive"},
        {"out/dangling.png", false, "a link leads it into the library"},
        {"out/a/b", true, "a link leads it into the library"},
        {"out/a/new/deeper", true, "a link leads it into the library"},
        {"out/a/x.png", false, "a link leads it into the library"},
        {"out/u/000100", true, "a link leads it into the folder of the archive"},
        {"realbody/x.png", false, "the library \""},
        {"realbody/new", true, "the library \""},
        {"out/tooutside.png", false, ""},
        {"out/new/deeper", true, ""},
        {"out/new/deeper/x.png", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Output);
        std::string refusal;
        try {
            if (c.Folder) {
                std::error_code ec;
                CreateOutputFolders(dir_ / c.Output, ec);
                EXPECT_FALSE(ec) << ec.message();
            } else {
                WriteFileBytes(dir_ / c.Output, "new");
            }
        } catch (const Error& e) {
            EXPECT_EQ(e.Code(), ErrorCode::GuardRefused);
            EXPECT_EQ(e.File(), dir_ / c.Output);
            refusal = e.what();
        }
        if (*c.Why == '\0') {
            EXPECT_EQ(refusal, "");
        } else {
            EXPECT_NE(refusal.find(c.Why), std::string::npos) << refusal;
        }
    }
    EXPECT_EQ(before(), inputs);
    // A link to a file that is not read is replaced, not followed.
    EXPECT_FALSE(fs::is_symlink(fs::symlink_status(dir_ / "out/tooutside.png")));
    EXPECT_EQ(Read(dir_ / "out/outside.png"), "");
}

// Without a session nothing is checked at write time, and the session forgets what it
// was told when it ends.
TEST_F(OutputGuardTest, ASessionGuardsOnlyWhileItIsOpen) {
    fs::create_directories(dir_ / "out");
    {
        OutputSession session;
        OutputSession nested;
        EXPECT_TRUE(OutputSessionOpen());
        OutputGuard guard;
        guard.AddLibrary(dir_ / "lib");
        guard.CheckFolder(dir_ / "out");
        EXPECT_EQ(ThrownCode([&] { WriteFileBytes(dir_ / "lib/x.png", "x"); }), ErrorCode::GuardRefused);
    }
    EXPECT_FALSE(OutputSessionOpen());
    WriteFileBytes(dir_ / "elsewhere/x.png", "x");
    OutputSession later;
    WriteFileBytes(dir_ / "lib/x.png", "x");  // nothing guarded in this session
    EXPECT_EQ(Read(dir_ / "lib/x.png"), "x");
}

TEST_F(OutputGuardTest, NamesWithControlCharactersAreShownEscaped) {
    const fs::path library = dir_ / "li\nb\x1b[2J";
    fs::create_directories(library);
    OutputGuard guard;
    guard.AddLibrary(library);
    const std::string refusal = Refusal(guard, library / "x\r.png");
    EXPECT_EQ(refusal.find_first_of("\n\r\x1b"), std::string::npos) << refusal;
    EXPECT_NE(refusal.find("li\\nb\\e[2J/x\\r.png"), std::string::npos) << refusal;
}

// A second mount of the library (mount --bind) spells a path that has nothing in common
// with the library's, and no link on the way. Made in a mount namespace of a child
// process of its own, so it vanishes with the child whatever happens.
TEST_F(OutputGuardTest, ASecondMountOfTheLibraryIsRefused) {
    fs::create_directories(dir_ / "mnt");
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(pipeEnds[0]);
        std::string answer;
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount((dir_ / "lib").c_str(), (dir_ / "mnt").c_str(), nullptr, MS_BIND, nullptr) != 0) {
            answer = std::string("skip:") + std::strerror(errno);
        } else {
            OutputGuard guard;
            guard.AddLibrary(dir_ / "lib");
            answer = Refusal(guard, dir_ / "mnt/000100/x.png") + "|" + Refusal(guard, dir_ / "mnt", true) + "|" +
                     Refusal(guard, dir_ / "mnt/000100/new/x.png");
            // A second mount of a body folder: ".." of it is the mount point's parent, so only
            // the body folder's own identity, which the scan gives, leads back.
            fs::create_directories(dir_ / "bodymnt");
            if (mount((dir_ / "lib/000100").c_str(), (dir_ / "bodymnt").c_str(), nullptr, MS_BIND, nullptr) == 0) {
                const std::vector<fs::path> read = {dir_ / "lib", dir_ / "lib/000100"};
                guard.AddReadFolders(dir_ / "lib", read);
                answer += "|" + Refusal(guard, dir_ / "bodymnt/x.png") + "|" + Refusal(guard, dir_ / "bodymnt/new", true);
            }
        }
        (void)!write(pipeEnds[1], answer.data(), answer.size());
        _exit(0);
    }
    close(pipeEnds[1]);
    std::string answer;
    char buffer[4096];
    for (ssize_t got; (got = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) answer.append(buffer, std::size_t(got));
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (answer.rfind("skip:", 0) == 0) GTEST_SKIP() << "no bind mount can be made here (" << answer.substr(5) << ")";
    const std::string why = "another mount of the same folder leads it into the library \"" + Full("lib") + "\"";
    EXPECT_EQ(answer.find("it is"), std::string::npos) << answer;
    std::size_t count = 0;
    for (std::size_t at = answer.find(why); at != std::string::npos; at = answer.find(why, at + 1)) ++count;
    EXPECT_EQ(count, 5u) << answer;
}

}  // namespace
}  // namespace velmora
