// Playing the opened action: its frames in order, looping within the chosen direction,
// at the chosen rate. The tree's selection follows, so the views, the memo and the
// status bar show each frame as a click on it would.
#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>
#include <algorithm>
#include <cmath>

#include "core/library/directions.h"
#include "librarytree.h"
#include "mainwindow.h"

namespace {

int IntervalMs(int fps) { return int(std::lround(1000.0 / std::clamp(fps, 1, 60))); }

}  // namespace

QTreeWidgetItem* MainWindow::PlayingActionNode() const {
    QTreeWidgetItem* node = tvTree->SelectedNode();
    if (!node) return nullptr;
    switch (NodeLevel(node)) {
        case 2:
            return node->parent();
        case 1:
            return node->childCount() > 0 ? node : nullptr;
        default:
            return nullptr;
    }
}

void MainWindow::PlayPause() {
    if (playing_) {
        StopPlayback();
        return;
    }
    QTreeWidgetItem* action = document_.LibraryLoaded() ? PlayingActionNode() : nullptr;
    if (!action) {
        ShowStatus(QStringLiteral("Open an action to play it."));
        return;
    }
    playingKey_ = ActionKey(action);
    playing_ = true;
    btnPlay->setText(QStringLiteral("Pause"));
    clock_->Start(IntervalMs(framesPerSecond_), [this] { PlaybackTick(); });
    // From an action node, the first frame of the loop shows at once.
    if (tvTree->SelectedNode() == action) {
        const velmora::FrameRange range = velmora::DirectionFrames(action->childCount(), playDirection_);
        tvTree->setCurrentItem(action->child(range.First));
    }
}

void MainWindow::StopPlayback() {
    if (clock_) clock_->Stop();
    if (!playing_) return;
    playing_ = false;
    playingKey_.clear();
    if (btnPlay) btnPlay->setText(QStringLiteral("Play"));
}

void MainWindow::PlaybackTick() {
    if (!playing_) return;
    QTreeWidgetItem* action = PlayingActionNode();
    if (!action || ActionKey(action) != playingKey_) {
        StopPlayback();
        return;
    }
    const QTreeWidgetItem* selected = tvTree->SelectedNode();
    const int current = selected != action ? action->indexOfChild(const_cast<QTreeWidgetItem*>(selected)) : -1;
    const velmora::FrameRange range = velmora::DirectionFrames(action->childCount(), playDirection_);
    const int next = velmora::NextFrameInRange(current, range);
    if (next < 0) {
        StopPlayback();
        return;
    }
    if (next != current) tvTree->setCurrentItem(action->child(next));
}

void MainWindow::SetFramesPerSecond(int fps) {
    framesPerSecond_ = std::clamp(fps, 1, 60);
    if (sbFps->value() != framesPerSecond_) sbFps->setValue(framesPerSecond_);
    if (playing_) clock_->SetInterval(IntervalMs(framesPerSecond_));
}

void MainWindow::SetPlayDirection(int direction) {
    playDirection_ = direction >= 0 && direction < velmora::kDirectionCount ? direction : velmora::kAllDirections;
    cbDirection->setCurrentIndex(cbDirection->findData(playDirection_));
}
