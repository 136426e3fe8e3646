// The filmstrip of the opened action: a thumbnail per frame, grouped by direction, the
// current frame marked. Thumbnails are made off the user-interface thread as a job and
// arrive in batches; the frames can be clicked before their pictures are there.
#pragma once

#include <QListWidget>
#include <cstdint>
#include <memory>

#include "core/format/animdata.h"
#include "core/render/rendersettings.h"

class Job;

class Filmstrip : public QListWidget {
    Q_OBJECT
public:
    static constexpr int kThumbnailSide = 56;

    explicit Filmstrip(QWidget* parent = nullptr);

    // Lists the frames of `animation` and starts making their thumbnails; a strip being
    // made for another action is cancelled.
    // The animation is shared with the worker, not copied: it must not change meanwhile.
    void ShowAction(std::shared_ptr<const velmora::LoadedAnimation> animation, const velmora::RenderSettings& settings);
    void Clear();
    // Marks frame `index` (none for -1) and scrolls to it; emits nothing.
    void SetCurrentFrame(std::int32_t index);
    std::int32_t CurrentFrame() const;
    std::int32_t FrameCount() const { return frameCount_; }
    // Thumbnails in place so far.
    std::int32_t ThumbnailCount() const { return thumbnails_; }
    bool Busy() const;
    // The list item of frame `index`.
    QListWidgetItem* FrameItem(std::int32_t index) const;

signals:
    // The user clicked (or moved the keyboard to) frame `index`.
    void FrameChosen(std::int32_t index);
    // Every thumbnail is in place.
    void Completed();

private:
    void TakeThumbnails(std::int32_t first, const QList<QImage>& images);

    Job* job_;
    std::int32_t frameCount_ = 0;
    std::int32_t thumbnails_ = 0;
    std::vector<QListWidgetItem*> frameItems_;
    bool marking_ = false;  // SetCurrentFrame's own selection is not a choice of the user
};
