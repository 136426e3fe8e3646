// What drives playback: a steady tick at a set interval. The window runs on a timer;
// tests tick a fake clock by hand.
#pragma once

#include <QObject>
#include <QTimer>
#include <functional>

class FrameClock {
public:
    virtual ~FrameClock() = default;
    // Calls `tick` every `intervalMs` milliseconds until Stop().
    virtual void Start(int intervalMs, std::function<void()> tick) = 0;
    virtual void SetInterval(int intervalMs) = 0;
    virtual void Stop() = 0;
    virtual bool Running() const = 0;
};

class TimerClock : public FrameClock {
public:
    TimerClock();
    void Start(int intervalMs, std::function<void()> tick) override;
    void SetInterval(int intervalMs) override;
    void Stop() override;
    bool Running() const override { return timer_.isActive(); }

private:
    QTimer timer_;
    std::function<void()> tick_;
};
