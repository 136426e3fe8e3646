// "Export action as..." stopped part way through the one cancel token: every kind of
// output ends with code Cancelled, writes nothing new and leaves an earlier output whole.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "actionfixture.h"
#include "core/export/actionoutput.h"
#include "support/errorcode.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using testing::ActionAnimation;
using testing::ReadFileBytes;
using testing::ScratchFolder;

// Every file under `folder` (temporaries included) with its bytes.
std::map<std::string, std::vector<std::uint8_t>> Files(const fs::path& folder) {
    // Keys are paths relative to the folder, kept in a sorted map, so two snapshots compare with
    // == whatever order the iterator walks in.
    std::map<std::string, std::vector<std::uint8_t>> files;
    // Folders get no entry of their own, so one left empty would not show in a snapshot.
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) files[fs::relative(entry.path(), folder).string()] = ReadFileBytes(entry.path());
    return files;
}

TEST(ActionOutput, AStopPartWayWritesNothingAndKeepsTheEarlierOutput) {
    const LoadedAnimation anim = ActionAnimation();
    const ActionOrigin origin = ActionOriginOfPath("lib/000400/04.bin");
    RenderSettings other;
    other.Mode = BlendMode::CombineOld;  // the stopped export would write other bytes
    const struct {
        ActionOutputKind Kind;
        std::int32_t Direction;
        const char* Output;
    } cases[] = {
        {ActionOutputKind::SpriteSheet, kAllDirections, "sheet.png"},
        {ActionOutputKind::Gif, 0, "walk.gif"},
        {ActionOutputKind::Webp, 1, "walk.webp"},
        {ActionOutputKind::PngFrames, kAllDirections, "frames"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Output);
        ScratchFolder scratch;
        ActionOutputRequest request;
        request.Kind = c.Kind;
        request.Direction = c.Direction;
        request.Output = scratch.Path() / c.Output;
        if (c.Kind == ActionOutputKind::SpriteSheet) request.SheetJson = scratch.Path() / "sheet.json";

        // Made anew for each case, as a stop once requested cannot be taken back.
        std::stop_source stop;
        std::size_t steps = 0;
        WorkObserver observer;
        observer.Stop = stop.get_token();
        // Runs inside WriteActionOutput, so the stop always comes when work has begun but the
        // export has not returned.
        observer.Progress = [&](const WorkProgress& p) {
            EXPECT_LE(p.Done, p.Total);
            ++steps;
            stop.request_stop();  // asked after the first step
        };
        EXPECT_EQ(ThrownCode([&] { WriteActionOutput(anim, origin, {}, request, observer); }), ErrorCode::Cancelled);
        // No second step is reported once the stop is asked, for any of the four kinds.
        EXPECT_EQ(steps, 1u);
        EXPECT_TRUE(Files(scratch.Path()).empty());

        // Without an observer nothing can stop this one; it lays down the output the second stop
        // must not touch.
        WriteActionOutput(anim, origin, {}, request);
        const auto before = Files(scratch.Path());
        ASSERT_FALSE(before.empty());
        // The old source is already stopped, so it is replaced and its token taken again. The
        // callback holds the variable by reference and therefore stops the new source.
        stop = std::stop_source();
        observer.Stop = stop.get_token();
        EXPECT_EQ(ThrownCode([&] { WriteActionOutput(anim, origin, other, request, observer); }), ErrorCode::Cancelled);
        // Equal maps mean the same names and bytes, so a leftover temporary would fail here as
        // well as a changed file.
        EXPECT_EQ(Files(scratch.Path()), before);
    }
}

}  // namespace
}  // namespace velmora
