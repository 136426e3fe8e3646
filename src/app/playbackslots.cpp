// The window's side of playback: the tool bar's Play, rate and direction call the
// Playback, which follows the document and names the frame due; the window selects
// that frame's node, so the views show it as a click would.
#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>

#include "librarytree.h"
#include "mainwindow.h"
#include "playback.h"

QTreeWidgetItem* MainWindow::OpenedActionNode() const {
    const QByteArray& key = document_.ActionKey();
    if (key.isEmpty()) return nullptr;
    // While playing, the selection is a frame of the action played: no search.
    QTreeWidgetItem* node = tvTree->SelectedNode();
    if (node && NodeLevel(node) == 2) node = node->parent();
    if (node && NodeLevel(node) == 1 && ActionKey(node) == key) return node;
    for (int i = 0; i < tvTree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* body = tvTree->topLevelItem(i);
        if (!key.startsWith(RawNodeName(body) + '\\')) continue;
        for (int j = 0; j < body->childCount(); ++j)
            if (ActionKey(body->child(j)) == key) return body->child(j);
    }
    return nullptr;
}

void MainWindow::ConnectPlayback() {
    connect(playback_, &Playback::PlayingChanged, this, [this](bool playing) {
        if (btnPlay) btnPlay->setText(playing ? QStringLiteral("Pause") : QStringLiteral("Play"));
    });
    connect(playback_, &Playback::FrameDue, this, [this](int index) {
        QTreeWidgetItem* action = OpenedActionNode();
        if (QTreeWidgetItem* frame = action ? action->child(index) : nullptr) {
            tvTree->setCurrentItem(frame);
        } else {
            ShowFrame(index);  // an action the tree does not list
        }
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
