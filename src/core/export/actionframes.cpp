/*
 * Turns the frames of an action into pictures of one size and runs the per-frame work of the
 * outputs. PlanAction picks the frames through SelectFrames and settles the canvas from the frame
 * records alone; RenderOnCanvas then decodes one frame at a time and places it by that plan, so a
 * plan must be used with the animation it was made from. RunSharedFrameWork spreads jobs over
 * threads while the calling thread alone talks to the observer, and every step ends in
 * ReportProgress, where a stop becomes an exception. The last functions derive output names from a
 * library path.
 */
#include "core/export/actionframes.h"

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <limits>
#include <mutex>
#include <thread>

#include "core/base/actionlocation.h"
#include "core/library/libraryscan.h"
#include "core/render/decoder.h"
#include "core/render/frameview.h"

namespace velmora {

namespace {

std::string FramesText(std::int32_t count) {
    return std::to_string(count) + (count == 1 ? " frame" : " frames");
}

// The box a frame covers in the animation's coordinates: its first corner, and the
// size the decoder gives its bitmap (the corners' distance, never negative).
struct FrameBox {
    std::int64_t Left = 0;
    std::int64_t Top = 0;
    std::int64_t Width = 0;
    std::int64_t Height = 0;
    // One zero side is enough: such a frame has no pixels, so it neither rules out a canvas nor
    // widens one.
    bool Empty() const { return Width == 0 || Height == 0; }
};

FrameBox BoxOf(const FrameRecord& f) {
    // Widening to 64 bits before subtracting keeps far apart corners from overflowing. Left and
    // Top stay the first corner even when the end corner lies before it: corners 30 and 10 give
    // Left 30 and Width 20.
    return {f.InitCoordsX, f.InitCoordsY, std::abs(std::int64_t(f.EndCoordsX) - f.InitCoordsX),
            std::abs(std::int64_t(f.EndCoordsY) - f.InitCoordsY)};
}

// Inside the frame view's canvas, which starts at the box's first corner. A frame
// before that corner would be mirrored onto the canvas by the frame view's absolute
// offsets and jump against the others, so it does not count as fitting.
bool FitsAnimationCanvas(const FrameBox& box, const LoadedAnimation& anim, CanvasSize canvas) {
    if (box.Empty()) return true;
    const std::int64_t x = box.Left - anim.MainInitX;
    const std::int64_t y = box.Top - anim.MainInitY;
    // With MainInitX at -50, a box at -20 that is 40 wide starts at column 30 and needs a canvas
    // at least 70 wide.
    return x >= 0 && y >= 0 && x + box.Width <= canvas.Width && y + box.Height <= canvas.Height;
}

}  // namespace

std::vector<FrameSlot> SelectFrames(std::int32_t frameCount, std::int32_t direction) {
    if (direction != kAllDirections && (direction < 0 || direction >= kActionDirections))
        throw Error(ErrorCode::BadValue, "Direction " + std::to_string(direction) + " is not one of 0 to 4.");
    // A negative count is treated as an empty action.
    const std::int32_t count = std::max(frameCount, 0);
    // The division drops the remainder: 12 frames make 2 per direction, and the last 2 belong to
    // none.
    const std::int32_t perDirection = count / kActionDirections;
    std::vector<FrameSlot> slots;
    if (direction == kAllDirections) {
        slots.reserve(std::size_t(count));
        for (std::int32_t i = 0; i < count; ++i) {
            // With fewer than five frames perDirection is 0; every frame then counts as extra, and
            // the division is never reached. With 12 frames, frame 7 is direction 3, index 1,
            // while frame 10 gives 5 and becomes extra frame 0.
            const std::int32_t d = perDirection > 0 ? i / perDirection : kActionDirections;
            if (d < kActionDirections)
                slots.push_back({i, d, i % perDirection});
            else
                slots.push_back({i, kNoDirection, i - perDirection * kActionDirections});
        }
        return slots;
    }
    // Only a single direction can fail for want of frames; asking for all directions of an empty
    // action returned an empty list above.
    if (perDirection == 0)
        throw Error(ErrorCode::BadValue, "Direction " + std::to_string(direction) + " has no frames: the action has " + FramesText(count) +
                    ", fewer than one for each of the five directions.");
    // Direction 3 at 2 frames each takes file indexes 6 and 7.
    for (std::int32_t i = 0; i < perDirection; ++i) slots.push_back({direction * perDirection + i, direction, i});
    return slots;
}

std::string DirectionText(std::int32_t direction) {
    return direction == kAllDirections ? "all" : std::to_string(direction);
}

ActionPlan PlanAction(const LoadedAnimation& anim, std::int32_t direction, const ActionLimits& limits) {
    ActionPlan plan;
    plan.Slots = SelectFrames(std::int32_t(anim.DrawFrames.size()), direction);
    const CanvasSize canvas = CanvasSizeOf(anim);

    bool allFit = true;
    // The bounds start inside out, so the first box that is not empty sets all four.
    std::int64_t left = std::numeric_limits<std::int64_t>::max(), top = left;
    std::int64_t right = std::numeric_limits<std::int64_t>::min(), bottom = right;
    for (const FrameSlot& slot : plan.Slots) {
        const FrameBox box = BoxOf(anim.DrawFrames[std::size_t(slot.FileIndex)]);
        // Each frame's own size is checked, not just the canvas, because each is later decoded
        // into a bitmap of its own.
        CheckBitmapSize(box.Width, box.Height, limits.Bitmap);
        allFit = allFit && FitsAnimationCanvas(box, anim, canvas);
        if (box.Empty()) continue;
        left = std::min(left, box.Left);
        top = std::min(top, box.Top);
        right = std::max(right, box.Left + box.Width);
        bottom = std::max(bottom, box.Top + box.Height);
    }
    // Also taken when there are no slots or all boxes are empty, in which case the bounds still
    // hold their starting values and must not be subtracted.
    if (allFit) {
        CheckBitmapSize(canvas.Width, canvas.Height, limits.Bitmap);
        // The canvas starts at MainInit, so the origin lies at its negation: a MainInitX of -50
        // puts the origin at column 50.
        plan.Canvas = {canvas.Width, canvas.Height, -std::int32_t(anim.MainInitX), -std::int32_t(anim.MainInitY), true};
        return plan;
    }
    // Some frame does not fit, so at least one frame has a box.
    CheckBitmapSize(right - left, bottom - top, limits.Bitmap);
    // Boxes spanning -30 to 20 and 10 to 60 give a width of 90 and an AnchorX of 30, which moves
    // the leftmost box to column 0.
    plan.Canvas = {std::int32_t(right - left), std::int32_t(bottom - top), std::int32_t(-left), std::int32_t(-top),
                   false};
    return plan;
}

Bitmap32 RenderOnCanvas(const LoadedAnimation& anim, const ActionPlan& plan, const FrameSlot& slot,
                        const RenderSettings& settings, const ActionLimits& limits) {
    Bitmap32 frame;
    DecodeFrame(anim, slot.FileIndex, settings, frame, limits.Bitmap);
    const CommonCanvas& c = plan.Canvas;
    // This canvas is chosen only when every planned box fits it, so the frame view's own placement
    // can be used as it is.
    if (c.AnimationCanvas) return PlaceOnCanvas(anim, slot.FileIndex, frame, {c.Width, c.Height});

    Bitmap32 canvas;
    canvas.Width = c.Width;
    canvas.Height = c.Height;
    // Pixels the frame does not cover stay 0, and an empty frame yields the whole canvas that way,
    // keeping its place in the sequence.
    canvas.Pixels.assign(std::size_t(c.Width) * std::size_t(c.Height), 0u);
    if (frame.Empty()) return canvas;
    const FrameRecord& f = anim.DrawFrames[std::size_t(slot.FileIndex)];
    // The plan's canvas holds every chosen frame's box, so these are inside it.
    const std::int32_t ox = std::int32_t(f.InitCoordsX) + c.AnchorX;
    const std::int32_t oy = std::int32_t(f.InitCoordsY) + c.AnchorY;
    // The row copy below has no bounds check of its own, so a plan that does not match the
    // animation has to be caught here.
    if (ox < 0 || oy < 0 || ox + frame.Width > c.Width || oy + frame.Height > c.Height)
        throw Error(ErrorCode::Internal, "Frame " + std::to_string(slot.FileIndex) + " does not lie on the planned canvas.");
    for (std::int32_t y = 0; y < frame.Height; ++y) {
        const auto source = frame.Pixels.begin() + std::ptrdiff_t(y) * frame.Width;
        std::copy(source, source + frame.Width,
                  canvas.Pixels.begin() + (std::ptrdiff_t(oy) + y) * c.Width + ox);
    }
    return canvas;
}

void ReportProgress(const WorkObserver& observer, std::size_t done, std::size_t total) {
    // The stop comes first, so a step that ends after a stop was asked is not reported as done.
    observer.ThrowIfStopped(kActionCancelledText);
    observer.Report(std::int64_t(done), std::int64_t(total));
}

std::size_t FrameWorkerCount(const ActionLimits& limits, std::int64_t picturePixels, std::size_t jobs) {
    // hardware_concurrency may return 0 when the count is unknown.
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    std::size_t workers = limits.MaxThreads > 0 ? std::size_t(limits.MaxThreads) : cores;
    // A frame in the making holds its picture, its filtered rows and their deflated
    // bytes: about three pictures.
    const std::int64_t perWorker = std::max<std::int64_t>(1, picturePixels) * 3;
    // At the default limit of 128 Mi pixels, pictures of 1024 x 1024 count as 3 Mi each, which
    // allows 42 workers. The inner max keeps one worker when a single picture exceeds the budget.
    workers = std::min<std::size_t>(workers, std::size_t(std::max<std::int64_t>(1, limits.MaxTotalPixels / perWorker)));
    return std::max<std::size_t>(1, std::min(workers, jobs));
}

void RunFrameWork(std::size_t count, std::size_t workers, const WorkObserver& observer,
                  const std::function<void(std::size_t)>& work) {
    // Without parts to share, a thread past the jobs would have nothing to do.
    RunSharedFrameWork(count, std::min(workers, count), observer, [&work](std::size_t i, WorkShare&) { work(i); });
}

void RunSharedFrameWork(std::size_t count, std::size_t workers, const WorkObserver& observer,
                        const std::function<void(std::size_t, WorkShare&)>& work) {
    WorkShare share;
    // On the calling thread an exception from work or from the observer simply leaves the loop, so
    // none of the bookkeeping below is needed.
    if (workers <= 1 || count == 0) {
        for (std::size_t i = 0; i < count; ++i) {
            work(i, share);
            ReportProgress(observer, i + 1, count);
        }
        return;
    }
    // Guards the counters, the stop flag and the failures; it is released around work, Help and
    // the observer's calls so that none of them holds up the other threads.
    std::mutex mutex;
    std::condition_variable finished;
    std::size_t next = 0;     // the next i to hand out
    std::size_t done = 0;     // finished without failing
    std::size_t running = 0;  // threads not yet ended
    std::size_t taking = 0;   // threads still taking frames
    bool stop = false;
    // One place per job, so the lowest failing i can be found whatever order the threads finish
    // in.
    std::vector<std::exception_ptr> failures(count);

    auto worker = [&] {
        std::unique_lock lock(mutex);
        while (!stop && next < count && !observer.StopRequested()) {
            // Jobs are handed out in rising order, so when one fails every lower one has already
            // been started and will still run to its end.
            const std::size_t i = next++;
            lock.unlock();
            std::exception_ptr failure;
            try {
                work(i, share);
            } catch (...) {
                // An exception leaving a thread's function would end the program, so it is kept
                // for the caller to rethrow.
                failure = std::current_exception();
            }
            lock.lock();
            if (failure) {
                failures[i] = failure;
                stop = true;
            } else {
                ++done;
            }
            finished.notify_one();
        }
        // No frame left to start: help with the parts of those still in the making.
        if (--taking == 0) share.Close();
        lock.unlock();
        share.Help();
        lock.lock();
        // Counted down only after helping, so the caller keeps waiting while parts of a frame are
        // still being worked on.
        --running;
        finished.notify_one();
    };

    std::vector<std::thread> threads;
    std::exception_ptr callerFailure;  // a stop asked through the observer, or no thread to be had
    std::size_t reported = 0;
    {
        std::unique_lock lock(mutex);
        try {
            for (std::size_t t = 0; t < workers; ++t) {
                // The mutex is held throughout this loop, so a new thread waits before its first
                // look at the counters. Otherwise it could lower taking before it was counted, or
                // close the share while others were still being started.
                threads.emplace_back(worker);
                ++running;
                ++taking;
            }
        } catch (...) {
            // Threads already started cannot be abandoned: they see stop, take no job and are
            // joined before this is rethrown.
            callerFailure = std::current_exception();
            stop = true;
        }
        for (;;) {
            // Only the caller waits on this condition, which is why notify_one is enough for the
            // workers.
            finished.wait(lock, [&] { return running == 0 || (reported < done && !callerFailure); });
            while (reported < done && !callerFailure) {
                ++reported;
                lock.unlock();
                try {
                    ReportProgress(observer, reported, count);
                } catch (...) {
                    callerFailure = std::current_exception();
                }
                lock.lock();
                if (callerFailure) stop = true;
            }
            // Jobs may have finished while the lock was released for a report, so the last thread
            // ending is not enough; outstanding reports are delivered first unless reporting has
            // failed.
            if (running == 0 && (reported == done || callerFailure)) break;
        }
    }
    for (std::thread& t : threads) t.join();
    // A failure of the work goes before one from the observer, and the first found is the lowest
    // i.
    for (const std::exception_ptr& failure : failures)
        if (failure) std::rethrow_exception(failure);
    if (callerFailure) std::rethrow_exception(callerFailure);
    // The workers saw the stop before a report could.
    if (reported < count) throw CancelledError(kActionCancelledText);
}

std::vector<Bitmap32> RenderAllOnCanvas(const LoadedAnimation& anim, const ActionPlan& plan,
                                        const RenderSettings& settings, const ActionLimits& limits,
                                        const WorkObserver& observer) {
    // The product is formed in 64 bits and checked before the first frame is drawn, since all
    // pictures are held together.
    const std::int64_t total = std::int64_t(plan.Canvas.Width) * plan.Canvas.Height * std::int64_t(plan.Slots.size());
    if (total > limits.MaxTotalPixels)
        throw Error(ErrorCode::TooLarge, "The " + FramesText(std::int32_t(plan.Slots.size())) + " of " + std::to_string(plan.Canvas.Width) +
                    " x " + std::to_string(plan.Canvas.Height) + " pixels are more than " +
                    std::to_string(limits.MaxTotalPixels) + " pixels together.");
    std::vector<Bitmap32> pictures;
    pictures.reserve(plan.Slots.size());
    for (const FrameSlot& slot : plan.Slots) {
        pictures.push_back(RenderOnCanvas(anim, plan, slot, settings, limits));
        ReportProgress(observer, pictures.size(), plan.Slots.size());
    }
    return pictures;
}

// Works on the path's text alone; the file is not opened and need not exist.
ActionOrigin ActionOriginOfPath(const std::filesystem::path& file) {
    ActionOrigin origin;
    origin.File = file.filename().string();
    origin.Stem = file.stem().string();
    const std::string body = file.parent_path().filename().string();
    origin.Body = BodyNumberOf(body);
    origin.Action = ActionNumberOf(origin.Stem);
    return origin;
}

std::string OutputNameStem(const ActionOrigin& origin) {
    if (origin.Body && origin.Action) {
        const ActionLocation at = ActionLocation::Of(*origin.Body, *origin.Action);
        // Drops the extension by length, so ActionFile has to end in four such characters:
        // "04.bin" in folder "000400" gives "000400_04".
        return at.BodyFolder + "_" + at.ActionFile.substr(0, at.ActionFile.size() - std::string_view(".bin").size());
    }
    return origin.Stem.empty() ? std::string("action") : origin.Stem;
}

}  // namespace velmora
