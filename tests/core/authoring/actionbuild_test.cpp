// A build from frames into one BIN file: each stage hears the build and a stop at any of
// them writes nothing, leaving an earlier file of that name whole; the outputs that
// would land on what the build reads are refused.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "support/errorcode.h"
#include "support/folderfixture.h"
#include "../export/actionfixture.h"
#include "../picture/builtreadback.h"
#include "core/authoring/actionbuild.h"
#include "core/base/filewrite.h"
#include "core/export/actionsequence.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

const RenderSettings kAsTheyAre{BlendMode::Normal, 255, kDefaultScrollBarColor};

class ActionBuildTest : public FolderTest {
protected:
    void SetUp() override {
        FolderTest::SetUp();
        original_ = testing::ParseBuilt(testing::GeneratedAction(5, 10));
        WriteFrameSequence(original_, ActionOriginOfPath("lib/000400/04.bin"), kAllDirections, kAsTheyAre, dir_ / "frames");
        job_.Input = dir_ / "frames";
        job_.Output = dir_ / "out" / "04.bin";
        job_.MakeOutputFolder = true;
    }

    // The names in a folder, temporaries included; none when it is not there.
    static std::vector<std::string> NamesIn(const fs::path& folder) {
        std::vector<std::string> names;
        std::error_code ec;
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
            names.push_back(it->path().filename().string());
        return names;
    }

    LoadedAnimation original_;
    ActionBuildJob job_;
};

TEST_F(ActionBuildTest, EachStageIsHeardAndTheActionIsWritten) {
    std::vector<std::int64_t> stages;
    std::vector<std::string> texts;
    WorkObserver observer;
    observer.Progress = [&](const WorkProgress& p) {
        EXPECT_EQ(p.Total, kActionBuildStages);
        stages.push_back(p.Done);
        texts.push_back(p.What);
    };
    const ActionBuildSummary summary = BuildActionFile(job_, observer);
    EXPECT_EQ(stages, (std::vector<std::int64_t>{0, 1, 2, 3}));
    EXPECT_EQ(texts, (std::vector<std::string>{"Reading " + job_.Input.string(), "Building 10 frames",
                                               "Writing " + job_.Output.string(), ""}));
    EXPECT_EQ(summary.Kind, "frames folder");
    EXPECT_EQ(summary.Frames, 10u);
    EXPECT_FALSE(summary.Colours.empty());
    testing::ExpectSameCanvases(original_, testing::ParseBuilt(testsupport::ReadFileBytes(job_.Output)));
}

// A stop asked as any stage begins ends the build there: Cancelled, the earlier file
// whole, no temporary beside it, and no folder made for an output that had none.
TEST_F(ActionBuildTest, AStopAtAnyStageWritesNothing) {
    fs::create_directories(job_.Output.parent_path());
    WriteFileBytes(job_.Output, "the earlier build");
    // The stages: reading, building, writing.
    for (const std::int64_t stopAt : {0, 1, 2}) {
        SCOPED_TRACE(stopAt);
        for (const fs::path& output : {job_.Output, dir_ / "new" / "04.bin"}) {
            std::stop_source stop;
            WorkObserver observer;
            observer.Stop = stop.get_token();
            observer.Progress = [&](const WorkProgress& p) {
                if (p.Done == stopAt) stop.request_stop();
            };
            ActionBuildJob job = job_;
            job.Output = output;
            EXPECT_EQ(ThrownCode([&] { BuildActionFile(job, observer); }), ErrorCode::Cancelled);
        }
        EXPECT_EQ(Read(job_.Output), "the earlier build");
        EXPECT_EQ(NamesIn(job_.Output.parent_path()), std::vector<std::string>{"04.bin"});
        EXPECT_FALSE(fs::exists(dir_ / "new"));
    }
}

// What the build reads, what the caller guards, and a folder that cannot be made.
TEST_F(ActionBuildTest, AnOutputOnWhatIsReadOrInAFileIsRefused) {
    fs::create_directories(dir_ / "library" / "000100");
    WriteFileBytes(dir_ / "library" / "000100" / "00.bin", "an action");
    std::ofstream(dir_ / "in-the-way") << "a file";
    struct Case {
        const char* Name;
        fs::path Output;
        bool GuardLibrary;
        ErrorCode Code;
    };
    const std::vector<Case> cases = {
        {"a frame read", dir_ / "frames" / "000400_04_d0_00.png", false, ErrorCode::GuardRefused},
        {"the frames' JSON", dir_ / "frames" / "000400_04.json", false, ErrorCode::GuardRefused},
        {"the library the caller guards", dir_ / "library" / "000100" / "00.bin", true, ErrorCode::GuardRefused},
        {"a folder where a file is", dir_ / "in-the-way" / "04.bin", false, ErrorCode::Write},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ActionBuildJob job = job_;
        job.Output = c.Output;
        if (c.GuardLibrary) job.Guard.AddInputFolder(dir_ / "library");
        EXPECT_EQ(ThrownCode([&] { BuildActionFile(job); }), c.Code);
    }
    EXPECT_EQ(Read(dir_ / "library" / "000100" / "00.bin"), "an action");
}

}  // namespace
}  // namespace velmora
