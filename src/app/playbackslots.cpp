// The window's side of playback: the tool bar's Play, rate and direction call the
// Playback, which is told where the tree's selection stands and names the frame due,
// which the tree then selects.
#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>

#include "librarytree.h"
#include "mainwindow.h"
#include "playback.h"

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

Playback::Position MainWindow::PlayPosition() const {
    QTreeWidgetItem* action = document_.LibraryLoaded() ? PlayingActionNode() : nullptr;
    if (!action) return {};
    const QTreeWidgetItem* selected = tvTree->SelectedNode();
    return {.Key = ActionKey(action),
            .FrameCount = action->childCount(),
            .Current = selected != action ? action->indexOfChild(const_cast<QTreeWidgetItem*>(selected)) : -1};
}

void MainWindow::ConnectPlayback() {
    connect(playback_, &Playback::PlayingChanged, this, [this](bool playing) {
        if (btnPlay) btnPlay->setText(playing ? QStringLiteral("Pause") : QStringLiteral("Play"));
    });
    connect(playback_, &Playback::FrameDue, this, [this](int index) {
        if (QTreeWidgetItem* action = PlayingActionNode()) tvTree->setCurrentItem(action->child(index));
    });
}

bool MainWindow::Playing() const { return playback_->Playing(); }

void MainWindow::PlayPause() {
    if (playback_->Playing()) {
        playback_->Stop();
        return;
    }
    if (!playback_->Start()) ShowStatus(QStringLiteral("Open an action to play it."));
}

void MainWindow::StopPlayback() {
    if (playback_) playback_->Stop();
}

void MainWindow::PlaybackTick() { playback_->Tick(); }

void MainWindow::SetFramesPerSecond(int fps) {
    playback_->SetFramesPerSecond(fps);
    if (sbFps->value() != playback_->FramesPerSecond()) sbFps->setValue(playback_->FramesPerSecond());
}

void MainWindow::SetPlayDirection(int direction) {
    playback_->SetDirection(direction);
    cbDirection->setCurrentIndex(cbDirection->findData(playback_->Direction()));
}
