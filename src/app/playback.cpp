/*
 * Turns clock ticks into the frames due. Playback keeps no frame counter: each tick reads the
 * document afresh and names the frame after the one shown, so whoever receives FrameDue must show
 * that frame, or the next tick names the same one again. The playing flag and key are set and
 * cleared together.
 */
#include "playback.h"

#include <algorithm>
#include <cmath>

#include "core/library/directions.h"
#include "document.h"

namespace {

// 10 frames a second give 100 ms, 60 give 17 (16.67 rounded). The clamp also keeps a rate of 0
// from dividing by zero.
int IntervalMs(int fps) { return int(std::lround(1000.0 / std::clamp(fps, 1, 60))); }

}  // namespace

Playback::Position Playback::PositionIn(const Document& document) {
    if (document.ActionKey().isEmpty()) return {};
    return {.Key = document.ActionKey(),
            .FrameCount = document.Animation().FrameCount,
            .Current = document.FrameShown() ? document.FrameIndex() : -1};
}

Playback::Playback(const Document& document, QObject* parent)
    : QObject(parent), document_(document), clock_(std::make_unique<TimerClock>()), direction_(velmora::kAllDirections) {
    // Another action, or none, ends the play at once rather than at the next tick.
    connect(&document, &Document::ActionChanged, this, [this] {
        if (playing_ && document_.ActionKey() != playingKey_) Stop();
    });
}

// The clock's callback holds `this`, so it must not tick after the Playback is gone.
Playback::~Playback() {
    if (clock_) clock_->Stop();
}

void Playback::SetClock(std::unique_ptr<FrameClock> clock) {
    // Ends the play while the old clock is still there to be stopped; the new one starts with the
    // next Start.
    Stop();
    clock_ = clock ? std::move(clock) : std::make_unique<TimerClock>();
}

bool Playback::Start() {
    const Position at = PositionIn(document_);
    if (at.Key.isEmpty()) return false;
    // Key and flag are set before the signal, so a slot that asks Playing or PlayingKey gets the
    // new state.
    playingKey_ = at.Key;
    playing_ = true;
    emit PlayingChanged(true);
    clock_->Start(IntervalMs(framesPerSecond_), [this] { Tick(); });
    // From the action itself, the first frame of the loop shows at once.
    if (at.Current < 0) emit FrameDue(velmora::DirectionFrames(at.FrameCount, direction_).First);
    return true;
}

void Playback::Stop() {
    if (clock_) clock_->Stop();
    if (!playing_) return;
    playing_ = false;
    playingKey_.clear();
    emit PlayingChanged(false);
}

void Playback::Tick() {
    if (!playing_) return;
    const Position at = PositionIn(document_);
    if (at.Key.isEmpty() || at.Key != playingKey_) {
        Stop();
        return;
    }
    const int next = velmora::NextFrameInRange(at.Current, velmora::DirectionFrames(at.FrameCount, direction_));
    if (next < 0) {
        Stop();
        return;
    }
    // When the next frame is the one already shown, nothing is emitted but the play goes on.
    if (next != at.Current) emit FrameDue(next);
}

void Playback::SetFramesPerSecond(int fps) {
    framesPerSecond_ = std::clamp(fps, 1, 60);
    if (playing_) clock_->SetInterval(IntervalMs(framesPerSecond_));
}

void Playback::SetDirection(int direction) {
    direction_ = direction >= 0 && direction < velmora::kDirectionCount ? direction : velmora::kAllDirections;
}
