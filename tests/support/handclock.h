// A frame clock that the test or benchmark ticks itself, so that each tick is exactly one
// frame of playback and nothing waits on a timer.
#pragma once

#include <functional>

#include "frameclock.h"

namespace velmora::testsupport {

struct HandClock : FrameClock {
    int interval = 0;
    bool running = false;
    std::function<void()> tick;

    void Start(int intervalMs, std::function<void()> t) override {
        interval = intervalMs;
        tick = std::move(t);
        running = true;
    }
    void SetInterval(int intervalMs) override { interval = intervalMs; }
    void Stop() override { running = false; }
    bool Running() const override { return running; }
    // Ticks `times` times, or until the window stops the clock.
    void Fire(int times = 1) {
        for (int i = 0; i < times && running; ++i) tick();
    }
};

}  // namespace velmora::testsupport
