#include "imageview.h"

#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

namespace {

bool HoldsAllPixels(const velmora::Bitmap32& bitmap) {
    return !bitmap.Empty() && bitmap.Pixels.size() >= std::size_t(bitmap.Width) * std::size_t(bitmap.Height);
}

// A view paints opaque: RGB32 ignores alpha only where the byte is 0xFF, so the copy
// forces it rather than rely on every paint path skipping it. The image's buffer is
// reused while the size stays, as it does from frame to frame of one action.
void CopyOpaque(const velmora::Bitmap32& bitmap, QImage& image) {
    if (!HoldsAllPixels(bitmap)) {
        image = QImage();
        return;
    }
    if (image.size() != QSize(bitmap.Width, bitmap.Height) || image.format() != QImage::Format_RGB32)
        image = QImage(bitmap.Width, bitmap.Height, QImage::Format_RGB32);
    if (image.isNull()) return;
    // RGB32 rows of 4-byte pixels have no padding, so the picture is one run of pixels.
    auto* target = reinterpret_cast<quint32*>(image.bits());
    const velmora::TColor32* source = bitmap.Pixels.data();
    const std::size_t count = std::size_t(bitmap.Width) * std::size_t(bitmap.Height);
    for (std::size_t i = 0; i < count; ++i) target[i] = source[i] | 0xFF000000u;
}

}  // namespace

ImageView::ImageView(Placement placement, QColor background, QWidget* parent)
    : QWidget(parent), placement_(placement), background_(background) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::TabFocus);
}

void ImageView::SetBitmap(velmora::Bitmap32 bitmap) {
    const QRect before = ImageRect();
    bitmap_ = std::move(bitmap);
    CopyOpaque(bitmap_, image_);
    // Only what the old and the new picture cover changes; the background stays.
    update(QRegion(before) + QRegion(ImageRect()));
}

QPoint ImageView::ImageOrigin() const {
    if (placement_ == Placement::TopLeft || image_.isNull()) return {0, 0};
    return {(width() - image_.width()) / 2, (height() - image_.height()) / 2};
}

QRect ImageView::ImageRect() const { return image_.isNull() ? QRect() : QRect(ImageOrigin(), image_.size()); }

void ImageView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QRect picture = ImageRect();
    for (const QRect& part : event->region() - QRegion(picture)) painter.fillRect(part, background_);
    if (!image_.isNull()) painter.drawImage(picture.topLeft(), image_);  // scale 1: no resampling
    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.backgroundColor = background_;
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}

void ImageView::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    update();
}

void ImageView::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}
