#include "filmstrip.h"

#include <QImage>
#include <QPixmap>
#include <QScrollBar>
#include <memory>

#include "core/library/directions.h"
#include "core/render/frameview.h"
#include "job.h"

namespace {

constexpr int kFrameRole = Qt::UserRole + 1;
constexpr int kBatch = 8;  // thumbnails handed over at once: small enough to show progress

// The frame on its canvas (so that the frames of a direction line up), shrunk to fit
// the thumbnail without smoothing, as the views show pixels.
QImage Thumbnail(const velmora::LoadedAnimation& animation, std::int32_t index, const velmora::RenderSettings& settings,
                 velmora::FrameView& view) {
    velmora::RenderFrameViewInto(animation, index, settings, {}, view);
    const velmora::Bitmap32& picture = view.CanvasFits && !view.Canvas.Empty() ? view.Canvas : view.Frame;
    if (picture.Empty()) return {};
    const QImage full(reinterpret_cast<const uchar*>(picture.Pixels.data()), picture.Width, picture.Height,
                      picture.Width * 4, QImage::Format_ARGB32);
    const int side = Filmstrip::kThumbnailSide;
    if (full.width() <= side && full.height() <= side) return full.copy();
    return full.scaled(side, side, Qt::KeepAspectRatio, Qt::FastTransformation);
}

}  // namespace

Filmstrip::Filmstrip(QWidget* parent) : QListWidget(parent), job_(new Job(this)) {
    setViewMode(QListView::IconMode);
    setFlow(QListView::LeftToRight);
    setWrapping(false);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setUniformItemSizes(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setIconSize(QSize(kThumbnailSide, kThumbnailSide));
    setSpacing(2);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setMinimumHeight(kThumbnailSide + 48);
    setToolTip(QStringLiteral("The frames of the opened action by direction; click one to show it"));
    connect(job_, &Job::Finished, this, [this] {
        if (frameCount_ > 0 && thumbnails_ >= frameCount_) emit Completed();
    });
    connect(this, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
        if (marking_ || !item) return;
        const QVariant frame = item->data(kFrameRole);
        if (frame.isValid()) emit FrameChosen(frame.toInt());
    });
}

bool Filmstrip::Busy() const { return job_->Running(); }

void Filmstrip::Clear() {
    job_->Cancel();
    marking_ = true;
    clear();
    marking_ = false;
    frameItems_.clear();
    frameCount_ = 0;
    thumbnails_ = 0;
}

void Filmstrip::ShowAction(std::shared_ptr<const velmora::LoadedAnimation> animation, const velmora::RenderSettings& settings) {
    Clear();
    if (!animation) return;
    frameCount_ = animation->FrameCount;
    frameItems_.assign(std::size_t(std::max(0, frameCount_)), nullptr);
    const std::int32_t perDirection = velmora::FramesPerDirection(frameCount_);
    QPixmap blank(kThumbnailSide, kThumbnailSide);
    blank.fill(Qt::transparent);
    const QIcon waiting(blank);
    setUpdatesEnabled(false);
    for (std::int32_t i = 0; i < frameCount_; ++i) {
        const std::optional<std::int32_t> direction = velmora::DirectionOf(i, frameCount_);
        if (perDirection > 0 && direction && i == *direction * perDirection) {
            // A direction starts: a header that cannot be chosen.
            auto* header = new QListWidgetItem(QStringLiteral("dir %1").arg(*direction), this);
            header->setFlags(Qt::NoItemFlags);
            header->setTextAlignment(Qt::AlignCenter);
            header->setSizeHint(QSize(40, kThumbnailSide + 24));
        }
        auto* item = new QListWidgetItem(waiting, QString::number(i), this);
        item->setData(kFrameRole, i);
        item->setToolTip(direction ? QStringLiteral("Frame %1 (direction %2)").arg(i).arg(*direction)
                                   : QStringLiteral("Frame %1").arg(i));
        frameItems_[std::size_t(i)] = item;
    }
    setUpdatesEnabled(true);
    if (frameCount_ <= 0) return;

    job_->Start([this, copy = std::move(animation), settings](JobControl& control) -> std::function<void()> {
        velmora::FrameView view;
        QList<QImage> batch;
        std::int32_t first = 0;
        for (std::int32_t i = 0; i < copy->FrameCount && !control.Cancelled(); ++i) {
            try {
                batch.append(Thumbnail(*copy, i, settings, view));
            } catch (const std::exception&) {
                batch.append(QImage());  // a frame that cannot be drawn keeps its blank
            }
            if (batch.size() == kBatch || i + 1 == copy->FrameCount) {
                control.Post([this, first, batch] { TakeThumbnails(first, batch); });
                first = i + 1;
                batch.clear();
            }
        }
        return {};
    });
}

void Filmstrip::TakeThumbnails(std::int32_t first, const QList<QImage>& images) {
    for (qsizetype k = 0; k < images.size(); ++k) {
        const std::int32_t index = first + std::int32_t(k);
        if (index < 0 || std::size_t(index) >= frameItems_.size()) continue;
        if (!images[k].isNull()) frameItems_[std::size_t(index)]->setIcon(QIcon(QPixmap::fromImage(images[k])));
        ++thumbnails_;
    }
}

QListWidgetItem* Filmstrip::FrameItem(std::int32_t index) const {
    return index >= 0 && std::size_t(index) < frameItems_.size() ? frameItems_[std::size_t(index)] : nullptr;
}

void Filmstrip::SetCurrentFrame(std::int32_t index) {
    QListWidgetItem* item = FrameItem(index);
    marking_ = true;
    if (item) {
        setCurrentItem(item);
        scrollToItem(item, QAbstractItemView::EnsureVisible);
        // The strip is one row: when it is shorter than a thumbnail and its number,
        // scrolling to an item must not move the row up, which left the numbers painted
        // twice on small screens.
        verticalScrollBar()->setValue(0);
    } else {
        clearSelection();
        setCurrentItem(nullptr);
    }
    marking_ = false;
}

std::int32_t Filmstrip::CurrentFrame() const {
    const QListWidgetItem* item = currentItem();
    return item && item->data(kFrameRole).isValid() ? item->data(kFrameRole).toInt() : -1;
}
