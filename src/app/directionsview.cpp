#include "directionsview.h"

#include <QPainter>

#include "core/render/backdrop.h"

DirectionsView::DirectionsView(QWidget* parent) : QWidget(parent) {
    setMinimumSize(200, 80);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void DirectionsView::SetPictures(const std::array<velmora::Bitmap32, 5>& pictures) {
    for (std::size_t d = 0; d < pictures.size(); ++d) {
        const velmora::Bitmap32& picture = pictures[d];
        if (picture.Empty() || picture.Pixels.size() < std::size_t(picture.Width) * std::size_t(picture.Height)) {
            pictures_[d] = QImage();
            continue;
        }
        QImage& image = pictures_[d];
        if (image.size() != QSize(picture.Width, picture.Height))
            image = QImage(picture.Width, picture.Height, QImage::Format_ARGB32_Premultiplied);
        velmora::Backdrop backdrop;
        backdrop.CheckerCell = 8;
        velmora::ComposeOverBackdrop(picture, backdrop, reinterpret_cast<velmora::TColor32*>(image.bits()));
    }
    update();
}

void DirectionsView::Clear() {
    for (QImage& image : pictures_) image = QImage();
    update();
}

void DirectionsView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Base));
    const int cell = width() / 5;
    for (int d = 0; d < 5; ++d) {
        const QRect place(d * cell, 0, cell, height() - fontMetrics().height() - 4);
        painter.setPen(palette().color(QPalette::Text));
        painter.drawText(QRect(d * cell, height() - fontMetrics().height() - 2, cell, fontMetrics().height()),
                         Qt::AlignCenter, QStringLiteral("direction %1").arg(d));
        const QImage& image = pictures_[std::size_t(d)];
        if (image.isNull()) continue;
        // Whole steps, as the views magnify, as large as the cell allows.
        int scale = std::max(1, std::min((place.width() - 4) / image.width(), (place.height() - 4) / image.height()));
        QSize size = image.size() * scale;
        if (size.width() > place.width() || size.height() > place.height())
            size = image.size().scaled(place.size(), Qt::KeepAspectRatio);
        const QRect target(place.x() + (place.width() - size.width()) / 2, place.y() + (place.height() - size.height()) / 2,
                           size.width(), size.height());
        painter.drawImage(target, image);
    }
}
