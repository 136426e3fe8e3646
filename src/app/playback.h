// Playing an action: its frames in order on a steady clock, looping within the chosen
// direction, at the chosen rate. Playback asks where the selection stands (which
// action, how many frames, which one) and names the frame due next; the window selects
// it, so the views show each frame as a click on it would. A selection that moves to
// another action ends the play.
#pragma once

#include <QByteArray>
#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>

#include "frameclock.h"

class Playback : public QObject {
    Q_OBJECT
public:
    static constexpr int kDefaultFramesPerSecond = 10;

    // Where the selection stands: the open action's key (empty when none is open), its
    // frame count, and the selected frame (-1 while the action itself is selected).
    struct Position {
        QByteArray Key;
        int FrameCount = 0;
        int Current = -1;
    };
    using Locator = std::function<Position()>;

    Playback(Locator locate, QObject* parent);
    ~Playback() override;

    // What drives the ticks (a timer unless a test hands in its own clock).
    void SetClock(std::unique_ptr<FrameClock> clock);

    bool Playing() const { return playing_; }
    // The action being played; empty while none is.
    const QByteArray& PlayingKey() const { return playingKey_; }
    // Plays the action at the selection; false when no action is open there.
    bool Start();
    void Stop();
    void Tick();

    int FramesPerSecond() const { return framesPerSecond_; }
    // Clamped to 1..60.
    void SetFramesPerSecond(int fps);
    // kAllDirections or 0..4; anything else is all directions.
    int Direction() const { return direction_; }
    void SetDirection(int direction);

signals:
    void PlayingChanged(bool playing);
    // Frame `index` of the playing action is to be shown.
    void FrameDue(int index);

private:
    Locator locate_;
    std::unique_ptr<FrameClock> clock_;
    bool playing_ = false;
    QByteArray playingKey_;
    int framesPerSecond_ = kDefaultFramesPerSecond;
    int direction_ = -1;
};
