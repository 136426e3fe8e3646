#include "directionsview.h"

#include <QPainter>
#include <algorithm>

#include "core/render/backdrop.h"

namespace {

constexpr int kGap = 6;  // between two directions, and between the pictures and the names

}  // namespace

DirectionsView::DirectionsView(QWidget* parent) : QWidget(parent) {
    setMinimumSize(200, 80);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void DirectionsView::SetPictures(const std::array<velmora::Bitmap32, kDirections>& pictures) {
    // The canvases are kept: another background composes them again.
    bitmaps_ = pictures;
    for (std::size_t d = 0; d < pictures.size(); ++d) Compose(d);
    update();
}

void DirectionsView::Compose(std::size_t d) {
    const velmora::Bitmap32& picture = bitmaps_[d];
    if (picture.Empty() || picture.Pixels.size() < std::size_t(picture.Width) * std::size_t(picture.Height)) {
        pictures_[d] = QImage();
        return;
    }
    QImage& image = pictures_[d];
    if (image.size() != QSize(picture.Width, picture.Height))
        image = QImage(picture.Width, picture.Height, QImage::Format_ARGB32_Premultiplied);
    velmora::Backdrop backdrop;
    backdrop.Checkerboard = background_.Style == ViewBackground::Kind::Checkerboard;
    backdrop.Plain = background_.Style == ViewBackground::Kind::Colour ? background_.Colour.rgb() : 0xFF000000u;
    backdrop.CheckerCell = 8;
    velmora::ComposeOverBackdrop(picture, backdrop, reinterpret_cast<velmora::Rgba32*>(image.bits()));
}

void DirectionsView::SetBackground(const ViewBackground& background) {
    if (background == background_) return;
    background_ = background;
    for (std::size_t d = 0; d < bitmaps_.size(); ++d) Compose(d);
    update();
}

void DirectionsView::Clear() {
    for (velmora::Bitmap32& bitmap : bitmaps_) bitmap = {};
    for (QImage& image : pictures_) image = QImage();
    update();
}

// Five equal cells with a gap between two, the room for the names kept at the bottom.
QRect DirectionsView::Cell(int direction) const {
    const int cellWidth = std::max(1, (width() - (kDirections - 1) * kGap) / kDirections);
    const int left = (width() - (kDirections * cellWidth + (kDirections - 1) * kGap)) / 2;
    const int nameRoom = fontMetrics().height() + kGap;
    return {left + direction * (cellWidth + kGap), kGap / 2, cellWidth, std::max(1, height() - nameRoom - kGap / 2)};
}

// Whole steps, as the views magnify, as large as the cells allow; shrunk to fit where a
// cell is smaller than the picture. One step for all five, so that they keep their sizes.
QSize DirectionsView::PictureSize(int direction) const {
    const QImage& image = pictures_[std::size_t(direction)];
    if (image.isNull()) return {};
    const QSize room = Cell(direction).size();
    int scale = 0;
    for (const QImage& other : pictures_)
        if (!other.isNull()) {
            const int fits = std::min(room.width() / other.width(), room.height() / other.height());
            scale = scale == 0 ? fits : std::min(scale, fits);
        }
    if (scale >= 1) return image.size() * scale;
    return image.size().scaled(room, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

// The pictures stand on one line, placed so that the tallest of them and the names
// under them sit in the middle of the view.
int DirectionsView::PicturesBottom() const {
    int tallest = 0;
    for (int d = 0; d < kDirections; ++d) tallest = std::max(tallest, PictureSize(d).height());
    const int block = tallest + kGap + fontMetrics().height();
    const int top = std::max(kGap / 2, (height() - block) / 2);
    return top + tallest;
}

QRect DirectionsView::PictureRect(int direction) const {
    const QSize size = PictureSize(direction);
    if (size.isEmpty()) return {};
    const QRect cell = Cell(direction);
    return {cell.x() + (cell.width() - size.width()) / 2, PicturesBottom() - size.height(), size.width(), size.height()};
}

QRect DirectionsView::NameRect(int direction) const {
    const QRect cell = Cell(direction);
    return {cell.x(), PicturesBottom() + kGap, cell.width(), fontMetrics().height()};
}

QString DirectionsView::Name(int direction) const {
    const QString words = QStringLiteral("direction %1").arg(direction);
    return fontMetrics().horizontalAdvance(words) <= Cell(direction).width() ? words : QString::number(direction);
}

void DirectionsView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Base));
    painter.setPen(palette().color(QPalette::Text));
    for (int d = 0; d < kDirections; ++d) {
        painter.drawText(NameRect(d), Qt::AlignCenter, Name(d));
        const QImage& image = pictures_[std::size_t(d)];
        if (!image.isNull()) painter.drawImage(PictureRect(d), image);
    }
}
