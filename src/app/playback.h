// Playing an action: its frames in order on a steady clock, looping within the chosen
// direction, at the chosen rate. Playback follows the document (the opened action, its
// frame count, the frame shown or none yet) and names the frame due next; the window
// selects it in the tree, so the views show each frame as a click on it would. Another
// action opened, or none, ends the play.
#pragma once

#include <QByteArray>
#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>

#include "frameclock.h"

class Document;

class Playback : public QObject {
    Q_OBJECT
public:
    static constexpr int kDefaultFramesPerSecond = 10;

    // Where the document stands: the opened action's key (empty when none is open), its
    // frame count, and the frame shown (-1 while only the action is open).
    struct Position {
        QByteArray Key;
        int FrameCount = 0;
        int Current = -1;
    };
    static Position PositionIn(const Document& document);

    Playback(const Document& document, QObject* parent);
    ~Playback() override;

    // What drives the ticks (a timer unless a test hands in its own clock).
    void SetClock(std::unique_ptr<FrameClock> clock);

    bool Playing() const { return playing_; }
    // The action being played; empty while none is.
    const QByteArray& PlayingKey() const { return playingKey_; }
    // Plays the document's opened action; false when none is open.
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
    const Document& document_;
    std::unique_ptr<FrameClock> clock_;
    bool playing_ = false;
    QByteArray playingKey_;
    int framesPerSecond_ = kDefaultFramesPerSecond;
    int direction_ = -1;
};
