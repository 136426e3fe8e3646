// The filmstrip of the opened action: a thumbnail per frame, grouped by direction, the
// current frame marked. Thumbnails are made off the user-interface thread as a job and
// taken over a few at a time, so the window keeps answering while they come; the
// frames can be clicked before their pictures are there.
#pragma once

#include <QListWidget>
#include <cstdint>
#include <memory>

#include "core/format/animdata.h"
#include "core/render/rendersettings.h"

class Document;
class Job;

class Filmstrip : public QListWidget {
    Q_OBJECT
public:
    static constexpr int kThumbnailSide = 56;
    // Thumbnails put in place per turn of the event loop.
    static constexpr int kThumbnailsPerTurn = 4;

    explicit Filmstrip(QWidget* parent = nullptr);
    ~Filmstrip() override;

    // Lists the frames of `animation` and starts making their thumbnails; a strip being
    // made for another action is cancelled.
    // The animation is shared with the worker, not copied: it must not change meanwhile.
    void ShowAction(std::shared_ptr<const velmora::LoadedAnimation> animation, const velmora::RenderSettings& settings);
    void Clear();
    // From now on the strip shows the document's action: made anew when another action
    // is opened, and when its palette or the render settings change the pictures; the
    // mark stays on its frame.
    void Follow(const Document& document);
    // Marks frame `index` (none for -1) and scrolls to it; emits nothing.
    void SetCurrentFrame(std::int32_t index);
    std::int32_t CurrentFrame() const;
    std::int32_t FrameCount() const { return frameCount_; }
    // Thumbnails in place so far.
    std::int32_t ThumbnailCount() const { return thumbnails_; }
    // Thumbnails are being made or wait to be put in place.
    bool Busy() const;
    // The list item of frame `index`.
    QListWidgetItem* FrameItem(std::int32_t index) const;
    // The room of one frame: a thumbnail and its number. Every frame has it from the
    // start, so a thumbnail arriving never moves anything.
    QSize FrameCellSize() const;

    // One row of frames and the horizontal scroll bar, never less.
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    // An empty strip says what it is for.
    void paintEvent(QPaintEvent* event) override;

signals:
    // The user clicked (or moved the keyboard to) frame `index`.
    void FrameChosen(std::int32_t index);
    // Every thumbnail is in place.
    void Completed();

private:
    struct Handover;
    void TakeThumbnails(const std::shared_ptr<Handover>& handover);
    void ShowDocumentAction();
    // Makes the strip again when the document's action now looks other than it was made.
    void FollowLook();

    Job* job_;
    std::shared_ptr<Handover> handover_;
    std::int32_t frameCount_ = 0;
    std::int32_t thumbnails_ = 0;
    std::vector<QListWidgetItem*> frameItems_;
    const Document* document_ = nullptr;
    // The look the thumbnails were made with.
    std::vector<velmora::PaletteColour> madePalette_;
    velmora::RenderSettings madeSettings_;
    bool marking_ = false;  // SetCurrentFrame's own selection is not a choice of the user
};
