#include "imageview.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

namespace {

// A view paints opaque: RGB32 would also ignore alpha, but only if the byte is 0xFF,
// so the copy forces it rather than rely on every paint path skipping it.
QImage OpaqueImageOf(const velmora::Bitmap32& bitmap) {
    if (bitmap.Empty() || bitmap.Pixels.size() < std::size_t(bitmap.Width) * std::size_t(bitmap.Height))
        return {};
    QImage image(bitmap.Width, bitmap.Height, QImage::Format_RGB32);
    if (image.isNull()) return {};
    for (int y = 0; y < bitmap.Height; ++y) {
        auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
        const velmora::TColor32* source = bitmap.Pixels.data() + std::size_t(y) * std::size_t(bitmap.Width);
        for (int x = 0; x < bitmap.Width; ++x) line[x] = source[x] | 0xFF000000u;
    }
    return image;
}

}  // namespace

ImageView::ImageView(Placement placement, QColor background, QWidget* parent)
    : QWidget(parent), placement_(placement), background_(background) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::TabFocus);
}

void ImageView::SetBitmap(velmora::Bitmap32 bitmap) {
    bitmap_ = std::move(bitmap);
    image_ = OpaqueImageOf(bitmap_);
    update();
}

QPoint ImageView::ImageOrigin() const {
    if (placement_ == Placement::TopLeft || image_.isNull()) return {0, 0};
    return {(width() - image_.width()) / 2, (height() - image_.height()) / 2};
}

void ImageView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), background_);
    if (!image_.isNull()) painter.drawImage(ImageOrigin(), image_);  // scale 1: no resampling
    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.backgroundColor = background_;
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}
