// What a writer with no inputs (the demo) may not write into: a library or the game's
// archives, its own earlier output aside, and anything inside them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/base/outputguard.h"
#include "core/base/types.h"
#include "core/library/libraryinputs.h"
#include "support/folderfixture.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

class LibrariesAroundTest : public FolderTest {
protected:
    void SetUp() override {
        FolderTest::SetUp();
        const std::pair<const char*, const char*> files[] = {
            {"lib/000100/04.bin", "theirs"},         {"lib/000200/00.bin", "theirs"},
            {"mine/000100/04.bin", "mine"},          {"mixed/000100/04.bin", "mine"},
            {"mixed/000100/05.bin", "theirs"},       {"game/AnimationFrame2.uop", "theirs"},
            {"minegame/AnimationFrame1.uop", "mine"}, {"years/2024/notes.txt", "theirs"},
        };
        for (const auto& [name, text] : files) {
            fs::create_directories((dir_ / name).parent_path());
            std::ofstream(dir_ / name) << text;
        }
        fs::create_directories(dir_ / "elsewhere");
        fs::create_directory_symlink(dir_ / "lib", dir_ / "elsewhere/tolib");
    }

    // The refusal's text for writing into `folder`, or "" when it is let through.
    std::string Refusal(const char* folder) const {
        const EarlierOutput earlier = [](const fs::path&, const fs::path& file) { return Read(file) == "mine"; };
        try {
            OutputGuard guard;
            GuardLibrariesAround(dir_ / folder, earlier, guard);
            guard.CheckFolder(dir_ / folder);
        } catch (const Error& e) {
            return e.what();
        }
        return {};
    }
};

TEST_F(LibrariesAroundTest, RefusesLibrariesAndArchivesButNotEarlierOutput) {
    const std::pair<const char*, const char*> cases[] = {
        {"lib", "it is the library"},
        {"lib/000100", "it lies inside the library"},
        {"lib/new/deeper", "it lies inside the library"},
        {"elsewhere/tolib/new", "a link leads it into the library"},
        {"mixed", "it is the library"},  // one file not the writer's is enough
        {"game", "it is the folder of the archive"},
        {"game/000100", "it lies inside the folder of the archive"},
        // Itself, any file of a numeric folder is read by a scan; above it, only an
        // action file makes a library.
        {"years", "it is the library"},
        {"years/2024/demo", ""},
        // The writer's earlier output is written again, but nothing goes inside it.
        {"mine", ""},
        {"minegame", ""},
        {"mine/000100/x", "it lies inside the library"},
        {"new/deeper", ""},
    };
    for (const auto& [folder, why] : cases) {
        SCOPED_TRACE(folder);
        const std::string refusal = Refusal(folder);
        if (std::string(why).empty())
            EXPECT_EQ(refusal, "");
        else
            EXPECT_NE(refusal.find(why), std::string::npos) << refusal;
    }
}

}  // namespace
}  // namespace velmora
