// Which frames an action output takes, and the canvas they share.
#include <gtest/gtest.h>
#include <atomic>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "actionfixture.h"
#include "support/errorcode.h"
#include "core/export/actionframes.h"
#include "core/render/frameview.h"

namespace velmora {
namespace {

using testing::ActionAnimation;
using testing::ActionVariant;
using testing::ExpectedOnCanvas;

// Writes each slot as file index, direction and place in the direction, so "10:x.0" is file frame
// 10, in no direction, first of the rest. A space follows every slot, the last included, which is
// why the expected strings end in one.
std::string SlotsText(const std::vector<FrameSlot>& slots) {
    std::string text;
    for (const FrameSlot& s : slots)
        text += std::to_string(s.FileIndex) + ":" + (s.Direction == kNoDirection ? "x" : std::to_string(s.Direction)) +
                "." + std::to_string(s.IndexInDirection) + " ";
    return text;
}

// Each direction gets frames / 5 in whole numbers. Twelve frames give two each, and frames 10 and
// 11 are left over; three frames give none, so all three are left over. The remainder is listed
// only when every direction is asked for.
TEST(SelectFrames, SplitsTheFramesIntoFiveDirectionsAndKeepsTheRestLast) {
    const struct {
        std::int32_t Frames;
        std::int32_t Direction;
        std::string Expected;
    } cases[] = {
        {10, kAllDirections, "0:0.0 1:0.1 2:1.0 3:1.1 4:2.0 5:2.1 6:3.0 7:3.1 8:4.0 9:4.1 "},
        {12, kAllDirections, "0:0.0 1:0.1 2:1.0 3:1.1 4:2.0 5:2.1 6:3.0 7:3.1 8:4.0 9:4.1 10:x.0 11:x.1 "},
        {3, kAllDirections, "0:x.0 1:x.1 2:x.2 "},
        {0, kAllDirections, ""},
        {10, 3, "6:3.0 7:3.1 "},
        {14, 4, "8:4.0 9:4.1 "},  // the four frames past the directions belong to none
        {5, 0, "0:0.0 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Frames) + " frames, direction " + DirectionText(c.Direction));
        EXPECT_EQ(SlotsText(SelectFrames(c.Frames, c.Direction)), c.Expected);
    }
}

// Two different refusals are told apart by their text: a number outside 0 to 4, and a valid
// direction left empty because the action has fewer than five frames. The wording also switches
// between "1 frame" and "3 frames".
TEST(SelectFrames, RefusesADirectionWithoutFrames) {
    const struct {
        std::int32_t Frames;
        std::int32_t Direction;
        std::string Message;
    } cases[] = {
        {3, 2, "Direction 2 has no frames: the action has 3 frames, fewer than one for each of the five directions."},
        {1, 0, "Direction 0 has no frames: the action has 1 frame, fewer than one for each of the five directions."},
        {10, 5, "Direction 5 is not one of 0 to 4."},
        {10, -2, "Direction -2 is not one of 0 to 4."},
    };
    for (const auto& c : cases) {
        try {
            SelectFrames(c.Frames, c.Direction);
            // Without this line a call that returns normally would skip the handler and the case
            // would pass.
            ADD_FAILURE() << "no error for direction " << c.Direction;
        } catch (const Error& e) {
            EXPECT_EQ(e.what(), c.Message);
        }
    }
}

// Expected is filled by position as width, height, anchor x, anchor y and whether the canvas is
// the animation's own box.
struct PlanCase {
    std::string Name;
    ActionVariant Variant;
    std::int32_t Direction;
    CommonCanvas Expected;
};

// When a frame breaks the box, the canvas is the union of the chosen frames and the anchor is its
// top left corner negated. In the last case frame 5 starts at x -23 and the others end before -2,
// so the width is 21 and the anchor x 23. Rows run from -30 to before -21, which gives height 9
// and anchor y 30.
std::vector<PlanCase> PlanCases() {
    return {
        {"inside the box", ActionVariant::InsideBox, kAllDirections, {40, 40, 20, 40, true}},
        {"an empty frame fits any canvas", ActionVariant::OneEmpty, kAllDirections, {40, 40, 20, 40, true}},
        // Frame 5 is 50 wide from x -25; the others reach from -10 to -2 and y -30 to -21.
        {"a frame wider than the canvas", ActionVariant::OneTooLarge, kAllDirections, {50, 9, 25, 30, false}},
        {"only the direction of the wide frame", ActionVariant::OneTooLarge, 2, {50, 9, 25, 30, false}},
        {"another direction keeps the box", ActionVariant::OneTooLarge, 0, {40, 40, 20, 40, true}},
        {"a frame before the box's corner", ActionVariant::OneBeforeBox, kAllDirections, {21, 9, 23, 30, false}},
    };
}

// Whether the box is kept depends on the chosen frames alone. The altered frame is number 5, in
// direction 2, so direction 0 of the same animation still gets the 40 x 40 box.
TEST(PlanAction, ChoosesTheBoxWhenEveryFrameFitsAndTheFramesUnionOtherwise) {
    for (const PlanCase& c : PlanCases()) {
        SCOPED_TRACE(c.Name);
        const LoadedAnimation anim = ActionAnimation({10, c.Variant});
        const CommonCanvas canvas = PlanAction(anim, c.Direction).Canvas;
        EXPECT_EQ(canvas.Width, c.Expected.Width);
        EXPECT_EQ(canvas.Height, c.Expected.Height);
        EXPECT_EQ(canvas.AnchorX, c.Expected.AnchorX);
        EXPECT_EQ(canvas.AnchorY, c.Expected.AnchorY);
        EXPECT_EQ(canvas.AnimationCanvas, c.Expected.AnimationCanvas);
    }
}

TEST(PlanAction, RefusesACanvasOverTheLimits) {
    const LoadedAnimation anim = ActionAnimation({10, ActionVariant::OneTooLarge});
    ActionLimits limits;
    // A side limit of 45 lies between the two canvases: direction 0 keeps the 40 wide box and
    // passes, while all directions together need the 50 wide union and are refused.
    limits.Bitmap.MaxSide = 45;
    EXPECT_NO_THROW(PlanAction(anim, 0, limits));
    EXPECT_EQ(ThrownCode([&] { PlanAction(anim, kAllDirections, limits); }), ErrorCode::TooLarge);
}

// Every placed frame is compared with the fixture's arithmetic, in the default blend mode and in
// Combine. The plan is made once for each pair of case and settings, and all its slots are drawn
// on that one canvas.
TEST(RenderOnCanvas, PlacesEveryFrameByItsCoordinatesAsTheFrameViewDoes) {
    RenderSettings combine;
    combine.Mode = BlendMode::Combine;
    for (const PlanCase& c : PlanCases()) {
        for (const RenderSettings& settings : {RenderSettings{}, combine}) {
            SCOPED_TRACE(c.Name + ", blend " + std::to_string(int(settings.Mode)));
            const LoadedAnimation anim = ActionAnimation({10, c.Variant});
            const ActionPlan plan = PlanAction(anim, c.Direction);
            for (const FrameSlot& slot : plan.Slots) {
                const Bitmap32 placed = RenderOnCanvas(anim, plan, slot, settings);
                EXPECT_EQ(placed.Pixels, ExpectedOnCanvas(anim, slot.FileIndex, plan.Canvas, settings).Pixels)
                    << "frame " << slot.FileIndex;
                // The frame view draws on the animation's box, so its pixels can be compared only
                // when the plan kept that box; a union canvas has another size and origin.
                if (plan.Canvas.AnimationCanvas) {
                    const FrameView view = RenderFrameView(anim, slot.FileIndex, settings);
                    ASSERT_TRUE(view.CanvasFits);
                    EXPECT_EQ(placed.Pixels, view.Canvas.Pixels) << "frame " << slot.FileIndex;
                }
            }
        }
    }
}

TEST(RenderAllOnCanvas, ReportsProgressAndStopsWhenAskedTo) {
    const LoadedAnimation anim = ActionAnimation();
    const ActionPlan plan = PlanAction(anim, kAllDirections);
    std::vector<std::size_t> seen;
    std::stop_source stop;
    WorkObserver observer;
    observer.Progress = [&](const WorkProgress& p) {
        EXPECT_EQ(p.Total, 10);
        seen.push_back(std::size_t(p.Done));
    };
    // The token stays in the observer for both runs. A stop source cannot be reset once a stop is
    // requested, so the run that must finish has to come first.
    observer.Stop = stop.get_token();
    const auto all = RenderAllOnCanvas(anim, plan, {}, {}, observer);
    EXPECT_EQ(all.size(), 10u);
    EXPECT_EQ(seen, (std::vector<std::size_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    // A stop asked after the third frame ends the work at the next frame.
    seen.clear();
    // Only the callback is replaced. Asking for the stop from inside the report of frame 3 fixes
    // the moment, so exactly three reports are expected and not just a few.
    observer.Progress = [&](const WorkProgress& p) {
        seen.push_back(std::size_t(p.Done));
        if (p.Done == 3) stop.request_stop();
    };
    EXPECT_EQ(ThrownCode([&] { RenderAllOnCanvas(anim, plan, {}, {}, observer); }), ErrorCode::Cancelled);
    EXPECT_EQ(seen, (std::vector<std::size_t>{1, 2, 3}));
    // Ten canvases of 40 x 40 need 16000 pixels and the limit is 15999. This call passes no
    // observer, so the stop requested above cannot be what ends it.
    ActionLimits small;
    small.MaxTotalPixels = 40 * 40 * 10 - 1;
    EXPECT_EQ(ThrownCode([&] { RenderAllOnCanvas(anim, plan, {}, small); }), ErrorCode::TooLarge);
}

// Each worker is charged for three pictures. At 250 pixels that is 750, and a budget of 3000
// allows four workers. At 5000 pixels not even one fits, yet the count never drops below one, nor
// does it for zero jobs. An empty picture costs nothing, so only the thread limit holds.
// MaxThreads 0 stands for one per core.
TEST(FrameWorkerCount, OnePerCoreWithinTheMemoryOfTheFramesHeldAtOnce) {
    // hardware_concurrency may return 0 when the number is unknown; the expected count is then
    // one.
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    const struct {
        const char* What;
        std::int32_t MaxThreads;
        std::int64_t MaxTotalPixels;
        std::int64_t PicturePixels;
        std::size_t Jobs;
        std::size_t Expected;
    } cases[] = {
        {"one per core", 0, std::int64_t(1) << 40, 100, 1000, cores},
        {"as asked", 3, std::int64_t(1) << 40, 100, 1000, 3},
        {"no more than the jobs", 8, std::int64_t(1) << 40, 100, 2, 2},
        {"three pictures each within the budget", 8, 3000, 250, 1000, 4},
        {"one even when a frame is over the budget", 8, 3000, 5000, 1000, 1},
        {"one for no job", 8, std::int64_t(1) << 40, 100, 0, 1},
        {"an empty picture", 8, 3000, 0, 1000, 8},
    };
    for (const auto& c : cases) {
        ActionLimits limits;
        limits.MaxThreads = c.MaxThreads;
        limits.MaxTotalPixels = c.MaxTotalPixels;
        EXPECT_EQ(FrameWorkerCount(limits, c.PicturePixels, c.Jobs), c.Expected) << c.What;
    }
}

// Whatever the threads, the caller hears 1..count in order on its own thread, and a
// failure is the one a loop in order would have met first.
TEST(RunFrameWork, ReportsInOrderOnTheCallingThreadAndThrowsTheFirstFailure) {
    const struct {
        const char* What;
        std::set<std::size_t> Failing;
        std::string Thrown;  // empty: none
    } cases[] = {
        {"all done", {}, ""},
        {"one fails", {7}, "job 7"},
        {"several fail", {3, 11, 12}, "job 3"},
        {"the first fails", {0}, "job 0"},
    };
    for (const auto& c : cases)
        for (const std::size_t workers : {1u, 2u, 5u}) {
            SCOPED_TRACE(std::string(c.What) + ", " + std::to_string(workers) + " workers");
            const std::thread::id caller = std::this_thread::get_id();
            std::vector<std::size_t> seen;
            std::mutex mutex;
            // A multiset keeps repeats, so a job run twice would show as a count of 2. Jobs may
            // run on several threads and need the mutex here; seen does not, because reports
            // arrive on the calling thread alone.
            std::multiset<std::size_t> ran;
            WorkObserver observer;
            observer.Progress = [&](const WorkProgress& p) {
                EXPECT_EQ(std::this_thread::get_id(), caller);
                EXPECT_EQ(p.Total, 16);
                seen.push_back(std::size_t(p.Done));
            };
            std::string thrown;
            try {
                RunFrameWork(16, workers, observer, [&](std::size_t i) {
                    {
                        const std::lock_guard lock(mutex);
                        ran.insert(i);
                    }
                    // The job is recorded before it throws, so a failing job counts as run; the
                    // single worker total below relies on this.
                    if (c.Failing.count(i)) throw Error(ErrorCode::BadValue, "job " + std::to_string(i));
                });
            } catch (const Error& e) {
                thrown = e.what();
            }
            // With jobs 3, 11 and 12 failing on five workers, job 11 may throw before job 3 does.
            // The error that reaches the caller must still be that of job 3, the lowest.
            EXPECT_EQ(thrown, c.Thrown);
            // How many reports arrive before a failure is left open, but they must form an
            // unbroken run from 1. Likewise a job may be left out after a failure, but none may
            // run twice.
            for (std::size_t i = 0; i < seen.size(); ++i) ASSERT_EQ(seen[i], i + 1);
            for (std::size_t i = 0; i < 16; ++i) EXPECT_LE(ran.count(i), 1u) << i;
            if (c.Failing.empty()) {
                EXPECT_EQ(seen.size(), 16u);
                EXPECT_EQ(ran.size(), 16u);
            } else {
                // Everything before the first failure ran; nothing new started once the workers saw it.
                for (std::size_t i = 0; i < *c.Failing.begin(); ++i) EXPECT_EQ(ran.count(i), 1u) << i;
                EXPECT_LT(seen.size(), 16u);
                // One worker takes the jobs strictly in order, so the total is exact: if job 7
                // fails, jobs 0 to 7 have run, which is eight. With more workers, others may
                // already be under way, and the total varies.
                if (workers == 1) {
                    EXPECT_EQ(ran.size(), *c.Failing.begin() + 1);
                }
            }
        }
}

// The stop comes from the report of the fourth job. Jobs 0 to 7 never wait, so the four reports
// that lead to the stop can always be reached; a threshold above eight would leave the waiting
// jobs spinning for good. No fifth report may follow, even if more jobs have finished by then.
TEST(RunFrameWork, AStopAskedWhileReportingEndsTheWork) {
    for (const std::size_t workers : {1u, 3u}) {
        SCOPED_TRACE(std::to_string(workers) + " workers");
        std::stop_source stop;
        std::atomic<std::size_t> ran{0};
        std::vector<std::size_t> seen;
        WorkObserver observer;
        observer.Stop = stop.get_token();
        observer.Progress = [&](const WorkProgress& p) {
            seen.push_back(std::size_t(p.Done));
            if (p.Done == 4) stop.request_stop();
        };
        // Jobs past the eighth wait for the stop, so the workers cannot finish first.
        const auto work = [&](std::size_t i) {
            while (i >= 8 && !stop.stop_requested()) std::this_thread::yield();
            ++ran;
        };
        EXPECT_EQ(ThrownCode([&] { RunFrameWork(200, workers, observer, work); }), ErrorCode::Cancelled);
        EXPECT_EQ(seen, (std::vector<std::size_t>{1, 2, 3, 4}));
        EXPECT_LT(ran.load(), 200u);
    }
}

// Threads without a frame help with the parts of those in the making, yet no more
// frames are ever in the making than there are workers (the memory budget counts them).
TEST(RunSharedFrameWork, ThreadsWithoutAFrameHelpAndFramesStayWithinTheWorkers) {
    // One frame with two workers leaves a thread that can help only with parts. The other cases
    // have more frames than workers, so the limit on frames in the making is put to the test.
    const struct {
        std::size_t Frames;
        std::size_t Workers;
    } cases[] = {{1, 2}, {5, 2}, {7, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Frames) + " frames, " + std::to_string(c.Workers) + " workers");
        std::mutex mutex;
        std::condition_variable changed;
        std::size_t inMaking = 0, mostInMaking = 0, partsRun = 0;
        std::set<std::thread::id> lastFrameThreads;
        RunSharedFrameWork(c.Frames, c.Workers, {}, [&](std::size_t i, WorkShare& share) {
            {
                const std::lock_guard lock(mutex);
                // The frame is counted in before its parts start and counted out after share.Run
                // has returned, so the highest value seen is the number of frames that overlapped.
                mostInMaking = std::max(mostInMaking, ++inMaking);
            }
            share.Run(8, [&](std::size_t) {
                std::unique_lock lock(mutex);
                ++partsRun;
                if (i + 1 < c.Frames) return;
                // The last frame's parts wait for a second thread: the others are idle by then.
                lastFrameThreads.insert(std::this_thread::get_id());
                // Waiting releases the mutex, which lets a second thread enter its part and add
                // its id. The ten second limit turns missing help into a failed check below
                // instead of a test that hangs.
                changed.wait_for(lock, std::chrono::seconds(10), [&] { return lastFrameThreads.size() >= 2; });
                changed.notify_all();
            });
            const std::lock_guard lock(mutex);
            --inMaking;
        });
        // Parts of every frame are counted, whichever thread ran them: five frames must give
        // exactly 40.
        EXPECT_EQ(partsRun, 8 * c.Frames);
        EXPECT_LE(mostInMaking, c.Workers);
        EXPECT_GE(lastFrameThreads.size(), 2u);
    }
}

// A stop asked while a frame's parts are deflated ends the work after that frame.
TEST(RunSharedFrameWork, AStopAskedDuringAFramesPartsEndsTheWork) {
    // Frame 0 must not wait, since its third part is what asks for the stop; every other frame
    // spins until then. The request thus falls while frame 0 is inside share.Run, with frames
    // still left to take.
    std::stop_source stop;
    std::atomic<std::size_t> framesRun{0};
    WorkObserver observer;
    observer.Stop = stop.get_token();
    EXPECT_EQ(ThrownCode([&] {
                  RunSharedFrameWork(100, 2, observer, [&](std::size_t i, WorkShare& share) {
                      ++framesRun;
                      // Every other frame waits for the stop, so that no thread runs
                      // ahead through the frames before it is asked.
                      while (i != 0 && !stop.stop_requested()) std::this_thread::yield();
                      share.Run(4, [&](std::size_t part) {
                          if (i == 0 && part == 2) stop.request_stop();
                      });
                  });
              }),
              ErrorCode::Cancelled);
    EXPECT_LE(framesRun.load(), 3u) << "each thread ends the frame it holds and takes no other";
}

// The folder gives the body and the file name the action, each only when it is a number, read in
// base ten, so 000400 is 400. The two are joined in the output name only when both are known:
// 000400/walk.bin has body 400 but is named just "walk". The joined name keeps the leading zeros
// that the numbers lose.
TEST(ActionOrigin, ReadsBodyAndActionFromALibraryPath) {
    const struct {
        std::string Path;
        std::optional<std::int32_t> Body;
        std::optional<std::int32_t> Action;
        std::string Stem;
    } cases[] = {
        {"lib/000400/04.bin", 400, 4, "000400_04"},
        {"lib/001234/31.bin", 1234, 31, "001234_31"},
        {"somewhere/sample.bin", std::nullopt, std::nullopt, "sample"},
        {"000400/walk.bin", 400, std::nullopt, "walk"},
        {"04.bin", std::nullopt, 4, "04"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Path);
        const ActionOrigin origin = ActionOriginOfPath(c.Path);
        EXPECT_EQ(origin.Body, c.Body);
        EXPECT_EQ(origin.Action, c.Action);
        EXPECT_EQ(OutputNameStem(origin), c.Stem);
    }
}

}  // namespace
}  // namespace velmora
