#include "imageview.h"

#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

namespace {

bool HoldsAllPixels(const velmora::Bitmap32& bitmap) {
    return !bitmap.Empty() && bitmap.Pixels.size() >= std::size_t(bitmap.Width) * std::size_t(bitmap.Height);
}

// A view paints opaque: the copy forces every alpha byte to 0xFF. Such pixels read the
// same premultiplied or not, and premultiplied ARGB is what window surfaces hold, so
// painting needs no format conversion (it measured half the paint time of RGB32).
// The buffer is reused while the size stays, as it does within one action.
void CopyOpaque(const velmora::Bitmap32& bitmap, QImage& image) {
    if (!HoldsAllPixels(bitmap)) {
        image = QImage();
        return;
    }
    if (image.size() != QSize(bitmap.Width, bitmap.Height) || image.format() != QImage::Format_ARGB32_Premultiplied)
        image = QImage(bitmap.Width, bitmap.Height, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return;
    // Rows of 4-byte pixels have no padding, so the picture is one run of pixels.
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
    if (!image_.isNull()) {
        // Every pixel is opaque: a plain copy, at scale 1 with no resampling.
        painter.drawImage(picture.topLeft(), image_);
    }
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
