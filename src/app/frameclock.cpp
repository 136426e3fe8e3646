#include "frameclock.h"

TimerClock::TimerClock() {
    // Frames at 60 per second need the interval kept to the millisecond.
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        if (tick_) tick_();
    });
}

void TimerClock::Start(int intervalMs, std::function<void()> tick) {
    tick_ = std::move(tick);
    timer_.start(intervalMs);
}

void TimerClock::SetInterval(int intervalMs) { timer_.setInterval(intervalMs); }

void TimerClock::Stop() { timer_.stop(); }
