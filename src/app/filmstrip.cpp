#include "filmstrip.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <deque>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "core/library/directions.h"
#include "core/render/frameview.h"
#include "document.h"
#include "job.h"

namespace {

constexpr int kFrameRole = Qt::UserRole + 1;
constexpr int kCellMargin = 4;
constexpr int kHeaderWidth = 40;

// The frame on its canvas (so that the frames of a direction line up), shrunk to fit
// the thumbnail without smoothing, as the views show pixels, and centred on a square
// of the thumbnail's side in the format a pixmap takes as it is: all the work a
// thumbnail needs, done by the worker.
QImage Thumbnail(const velmora::LoadedAnimation& animation, std::int32_t index, const velmora::RenderSettings& settings,
                 velmora::FrameView& view) {
    velmora::RenderFrameViewInto(animation, index, settings, {}, view);
    const velmora::Bitmap32& picture = view.CanvasFits && !view.Canvas.Empty() ? view.Canvas : view.Frame;
    if (picture.Empty() || picture.Pixels.size() < std::size_t(picture.Width) * std::size_t(picture.Height)) return {};
    const QImage full(reinterpret_cast<const uchar*>(picture.Pixels.data()), picture.Width, picture.Height,
                      picture.Width * 4, QImage::Format_ARGB32);
    const int side = Filmstrip::kThumbnailSide;
    const QImage fitted = full.width() <= side && full.height() <= side
                              ? full
                              : full.scaled(side, side, Qt::KeepAspectRatio, Qt::FastTransformation);
    QImage square(side, side, QImage::Format_ARGB32_Premultiplied);
    square.fill(Qt::transparent);
    QPainter painter(&square);
    painter.drawImage((side - fitted.width()) / 2, (side - fitted.height()) / 2, fitted);
    return square;
}

}  // namespace

// Thumbnails the worker has made and the strip has not taken yet. The worker wakes the
// strip once when the first one waits; the strip takes a few per turn of the event
// loop and asks for another turn while some are left, so that input, painting and
// timers run between.
struct Filmstrip::Handover {
    std::mutex Mutex;
    std::deque<std::pair<std::int32_t, QImage>> Ready;
    bool WakeAsked = false;
};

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
    setToolTip(QStringLiteral("The frames of the opened action by direction; click one to show it"));
    connect(this, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
        if (marking_ || !item) return;
        const QVariant frame = item->data(kFrameRole);
        if (frame.isValid()) emit FrameChosen(frame.toInt());
    });
}

// The worker reads the action the strip was given: it stops before the list goes.
Filmstrip::~Filmstrip() {
    job_->Cancel();
    job_->Wait();
}

QSize Filmstrip::FrameCellSize() const {
    return {kThumbnailSide + 2 * kCellMargin, kThumbnailSide + fontMetrics().height() + 2 * kCellMargin};
}

QSize Filmstrip::minimumSizeHint() const {
    const int height = FrameCellSize().height() + 2 * spacing() + horizontalScrollBar()->sizeHint().height() + 2 * frameWidth();
    return {QListWidget::minimumSizeHint().width(), height};
}

QSize Filmstrip::sizeHint() const { return {QListWidget::sizeHint().width(), minimumSizeHint().height()}; }

bool Filmstrip::Busy() const {
    if (job_->Running()) return true;
    if (!handover_) return false;
    std::lock_guard lock(handover_->Mutex);
    return !handover_->Ready.empty();
}

void Filmstrip::Clear() {
    job_->Cancel();
    handover_.reset();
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
    madePalette_ = animation->BinPalette;
    madeSettings_ = settings;
    frameCount_ = animation->FrameCount;
    frameItems_.assign(std::size_t(std::max(0, frameCount_)), nullptr);
    const std::int32_t perDirection = velmora::FramesPerDirection(frameCount_);
    const QSize cell = FrameCellSize();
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
            header->setSizeHint(QSize(kHeaderWidth, cell.height()));
        }
        auto* item = new QListWidgetItem(waiting, QString::number(i), this);
        item->setData(kFrameRole, i);
        item->setSizeHint(cell);
        item->setToolTip(direction ? QStringLiteral("Frame %1 (direction %2)").arg(i).arg(*direction)
                                   : QStringLiteral("Frame %1").arg(i));
        frameItems_[std::size_t(i)] = item;
    }
    setUpdatesEnabled(true);
    if (frameCount_ <= 0) return;

    auto handover = std::make_shared<Handover>();
    handover_ = handover;
    job_->Start([this, handover, copy = std::move(animation), settings](JobControl& control) -> std::function<void()> {
        velmora::FrameView view;
        for (std::int32_t i = 0; i < copy->FrameCount && !control.Cancelled(); ++i) {
            QImage thumbnail;
            try {
                thumbnail = Thumbnail(*copy, i, settings, view);
            } catch (const std::exception&) {
                // a frame that cannot be drawn keeps its blank
            }
            bool wake = false;
            {
                std::lock_guard lock(handover->Mutex);
                handover->Ready.emplace_back(i, std::move(thumbnail));
                wake = !std::exchange(handover->WakeAsked, true);
            }
            if (wake) control.Post([this, handover] { TakeThumbnails(handover); });
        }
        return {};
    });
}

void Filmstrip::Follow(const Document& document) {
    document_ = &document;
    connect(&document, &Document::ActionChanged, this, &Filmstrip::ShowDocumentAction);
    connect(&document, &Document::PaletteChanged, this, &Filmstrip::FollowLook);
    connect(&document, &Document::SettingsChanged, this, &Filmstrip::FollowLook);
}

void Filmstrip::ShowDocumentAction() {
    if (document_->HasAction())
        ShowAction(document_->SharedAnimation(), document_->Settings());
    else
        Clear();
}

// The settings come with every frame shown and the palette with every action opened:
// only a change of what the thumbnails look like makes them again.
void Filmstrip::FollowLook() {
    if (!document_->HasAction() || frameCount_ <= 0) return;
    if (document_->Animation().BinPalette == madePalette_ && document_->Settings() == madeSettings_) return;
    const std::int32_t marked = CurrentFrame();
    ShowAction(document_->SharedAnimation(), document_->Settings());
    SetCurrentFrame(marked);
}

void Filmstrip::TakeThumbnails(const std::shared_ptr<Handover>& handover) {
    if (handover != handover_) return;  // of an action no longer shown
    std::vector<std::pair<std::int32_t, QImage>> taken;
    bool more = false;
    {
        std::lock_guard lock(handover->Mutex);
        while (!handover->Ready.empty() && taken.size() < std::size_t(kThumbnailsPerTurn)) {
            taken.push_back(std::move(handover->Ready.front()));
            handover->Ready.pop_front();
        }
        more = !handover->Ready.empty();
        handover->WakeAsked = more;
    }
    for (auto& [index, image] : taken) {
        if (index < 0 || std::size_t(index) >= frameItems_.size()) continue;
        if (!image.isNull()) frameItems_[std::size_t(index)]->setIcon(QIcon(QPixmap::fromImage(std::move(image))));
        ++thumbnails_;
    }
    // A turn of its own for the rest: events posted now wait for the next turn.
    if (more)
        QMetaObject::invokeMethod(this, [this, handover] { TakeThumbnails(handover); }, Qt::QueuedConnection);
    else if (thumbnails_ >= frameCount_)
        emit Completed();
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
    } else {
        clearSelection();
        setCurrentItem(nullptr);
    }
    marking_ = false;
}

void Filmstrip::paintEvent(QPaintEvent* event) {
    QListWidget::paintEvent(event);
    if (count() > 0) return;
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::PlaceholderText));
    painter.drawText(viewport()->rect(), Qt::AlignCenter, QStringLiteral("The frames of the opened action show here"));
}

std::int32_t Filmstrip::CurrentFrame() const {
    const QListWidgetItem* item = currentItem();
    return item && item->data(kFrameRole).isValid() ? item->data(kFrameRole).toInt() : -1;
}
