#include "imageview.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "core/render/backdrop.h"
#include "core/render/onionskin.h"

namespace {

constexpr int kCheckerScreenCell = 8;
constexpr std::uint8_t kUnderlayOpacity = 80;  // faint enough to tell from the frame  // checkerboard squares, in screen pixels
const QColor kOutlineColour(255, 0, 255);
const QColor kOriginColour(0, 255, 255);
constexpr int kOriginArm = 6;  // screen pixels from the centre of the cross

bool HoldsAllPixels(const velmora::Bitmap32& bitmap) {
    return !bitmap.Empty() && bitmap.Pixels.size() >= std::size_t(bitmap.Width) * std::size_t(bitmap.Height);
}

}  // namespace

ImageView::ImageView(Placement placement, QColor outside, QWidget* parent)
    : QAbstractScrollArea(parent), placement_(placement), outside_(outside) {
    setFrameShape(QFrame::NoFrame);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAutoFillBackground(false);
    setFocusPolicy(Qt::StrongFocus);  // a click on the picture takes the focus from a field
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setMouseTracking(true);  // the status bar tells what the pointer is over
}

void ImageView::SetBitmap(velmora::Bitmap32 bitmap) { ExchangeBitmap(bitmap); }

void ImageView::SetPlaceholder(const QString& text) {
    if (text == placeholder_) return;
    placeholder_ = text;
    if (PictureSize().isEmpty()) viewport()->update();
}

void ImageView::Clear(const QString& placeholder) {
    velmora::Bitmap32 none;
    ExchangeBitmap(none);
    underlay_ = {};
    highlight_ = {};
    outline_ = {};
    originMark_.reset();
    SetPlaceholder(placeholder);
    viewport()->update();
    if (pointerOver_) {
        pointerOver_ = false;
        emit PointerGone();
    }
}

void ImageView::SetUnderlay(velmora::Bitmap32 underlay) {
    if (underlay.Empty() && underlay_.Empty()) return;
    underlay_ = std::move(underlay);
    composeDue_ = true;
    viewport()->update();
}

void ImageView::SetHighlight(velmora::Bitmap32 highlight) {
    if (highlight.Empty() && highlight_.Empty()) return;
    highlight_ = std::move(highlight);
    composeDue_ = true;
    viewport()->update();
}

void ImageView::SetOriginMark(std::optional<QPoint> pixel) {
    if (pixel == originMark_) return;
    originMark_ = pixel;
    viewport()->update();
}

std::optional<QPoint> ImageView::PixelAt(const QPoint& pos) const {
    const QRect picture = ImageRect();
    if (!picture.contains(pos)) return std::nullopt;
    const double scale = Scale();
    const int x = std::clamp(int(std::floor((pos.x() - picture.x()) / scale)), 0, bitmap_.Width - 1);
    const int y = std::clamp(int(std::floor((pos.y() - picture.y()) / scale)), 0, bitmap_.Height - 1);
    return QPoint(x, y);
}

QPoint ImageView::ViewportPointOf(const QPoint& pixel) const {
    const QRect picture = ImageRect();
    const double scale = Scale();
    return {picture.x() + int(std::floor((pixel.x() + 0.5) * scale)), picture.y() + int(std::floor((pixel.y() + 0.5) * scale))};
}

bool ImageView::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::MouseMove) {
        const std::optional<QPoint> pixel = PixelAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        if (pixel) {
            pointerOver_ = true;
            emit PointerOver(*pixel);
        } else if (pointerOver_) {
            pointerOver_ = false;
            emit PointerGone();
        }
    } else if (event->type() == QEvent::Leave && pointerOver_) {
        pointerOver_ = false;
        emit PointerGone();
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void ImageView::mousePressEvent(QMouseEvent* event) {
    setFocus(Qt::MouseFocusReason);
    QAbstractScrollArea::mousePressEvent(event);
}

void ImageView::ExchangeBitmap(velmora::Bitmap32& bitmap) {
    const QSize before = PictureSize();
    const QRect beforeRect = ImageRect();
    std::swap(bitmap_, bitmap);
    highlight_ = {};  // it was of the bitmap shown before
    composeDue_ = true;
    if (PictureSize() != before) UpdateScrollBars();
    // The placeholder covers the whole view: it comes or goes with the whole view painted.
    if (before.isEmpty() != PictureSize().isEmpty()) {
        viewport()->update();
        return;
    }
    // Only what the old and the new picture cover changes; the rest of the view stays.
    viewport()->update(QRegion(beforeRect.adjusted(-1, -1, 1, 1)) + QRegion(ImageRect().adjusted(-1, -1, 1, 1)));
}

void ImageView::SetZoom(velmora::Zoom zoom) {
    if (zoom == zoom_) return;
    zoom_ = zoom;
    composeDue_ = true;  // the checkerboard's squares follow the scale
    UpdateScrollBars();
    viewport()->update();
}

double ImageView::Scale() const { return ScaleFor(zoom_); }

double ImageView::ScaleFor(velmora::Zoom zoom) const {
    const QSize view = maximumViewportSize();
    return velmora::EffectiveScale(zoom, bitmap_.Width, bitmap_.Height, view.width(), view.height());
}

void ImageView::SetBackground(const ViewBackground& background) {
    if (background == background_) return;
    background_ = background;
    composeDue_ = true;
    viewport()->update();
}

void ImageView::SetOutline(const QRect& box) {
    if (box == outline_) return;
    outline_ = box;
    viewport()->update();
}

QSize ImageView::PictureSize() const {
    return HoldsAllPixels(bitmap_) ? QSize(bitmap_.Width, bitmap_.Height) : QSize();
}

QSize ImageView::ScaledSize() const {
    const QSize picture = PictureSize();
    if (picture.isEmpty()) return {};
    const double scale = Scale();
    return {std::max(1, int(std::lround(picture.width() * scale))), std::max(1, int(std::lround(picture.height() * scale)))};
}

const QImage& ImageView::ShownImage() const {
    EnsureComposed();
    return image_;
}

// Composed when it is about to be shown, not when the bitmap arrives: frames that
// follow each other faster than the screen shows them (arrow keys held, playback, a
// hidden window) cost only their decoding.
void ImageView::EnsureComposed() const {
    if (!composeDue_) return;
    composeDue_ = false;
    Compose();
}

// The background goes under the bitmap at scale 1, so magnifying is one opaque copy.
// Checkerboard squares are sized in bitmap pixels to stay near 8 screen pixels.
// The buffer is reused while the size stays, as it does within one action.
void ImageView::Compose() const {
    if (!HoldsAllPixels(bitmap_)) {
        image_ = QImage();
        return;
    }
    if (image_.size() != QSize(bitmap_.Width, bitmap_.Height) || image_.format() != QImage::Format_ARGB32_Premultiplied)
        image_ = QImage(bitmap_.Width, bitmap_.Height, QImage::Format_ARGB32_Premultiplied);
    if (image_.isNull()) return;
    const double scale = Scale();
    checkerCell_ = std::max(1, int(std::lround(kCheckerScreenCell / scale)));
    velmora::Backdrop backdrop;
    backdrop.Checkerboard = background_.Style == ViewBackground::Kind::Checkerboard;
    backdrop.Plain = background_.Style == ViewBackground::Kind::Colour ? background_.Colour.rgb() : 0xFF000000u;
    backdrop.CheckerCell = checkerCell_;
    // Rows of 4-byte pixels have no padding, so the picture is one run of pixels.
    auto* target = reinterpret_cast<velmora::Rgba32*>(image_.bits());
    const bool highlighted = highlight_.Width == bitmap_.Width && highlight_.Height == bitmap_.Height && HoldsAllPixels(highlight_);
    const velmora::Bitmap32& shown = highlighted ? highlight_ : bitmap_;
    if (underlay_.Width == bitmap_.Width && underlay_.Height == bitmap_.Height && !underlay_.Empty()) {
        velmora::Bitmap32 skinned = shown;
        velmora::LayOnionSkin(underlay_, kUnderlayOpacity, skinned);
        velmora::ComposeOverBackdrop(skinned, backdrop, target);
        return;
    }
    velmora::ComposeOverBackdrop(shown, backdrop, target);
}

void ImageView::UpdateScrollBars() {
    const QSize view = viewport()->size();
    const QSize scaled = ScaledSize();
    horizontalScrollBar()->setPageStep(view.width());
    verticalScrollBar()->setPageStep(view.height());
    horizontalScrollBar()->setRange(0, std::max(0, scaled.width() - view.width()));
    verticalScrollBar()->setRange(0, std::max(0, scaled.height() - view.height()));
    horizontalScrollBar()->setSingleStep(16);
    verticalScrollBar()->setSingleStep(16);
}

QPoint ImageView::ImageOrigin() const { return ImageRect().topLeft(); }

QRect ImageView::ImageRect() const {
    if (PictureSize().isEmpty()) return {};
    const QSize scaled = ScaledSize();
    const QSize view = viewport()->size();
    int x = -horizontalScrollBar()->value();
    int y = -verticalScrollBar()->value();
    if (placement_ == Placement::Centred) {
        if (scaled.width() < view.width()) x = (view.width() - scaled.width()) / 2;
        if (scaled.height() < view.height()) y = (view.height() - scaled.height()) / 2;
    }
    return {QPoint(x, y), scaled};
}

void ImageView::paintEvent(QPaintEvent* event) {
    EnsureComposed();
    QPainter painter(viewport());
    const QRect picture = ImageRect();
    // With no picture, the view looks like any empty panel of the window, where the
    // placeholder's text can be read (not on the canvas's black).
    const QColor around = image_.isNull() ? palette().color(QPalette::Window) : outside_;
    for (const QRect& part : event->region() - QRegion(picture)) painter.fillRect(part, around);
    if (!image_.isNull()) {
        // Every pixel is opaque: a plain copy, magnified without smoothing.
        if (picture.size() == image_.size())
            painter.drawImage(picture.topLeft(), image_);
        else
            painter.drawImage(picture, image_);
    }
    if (!outline_.isEmpty() && !image_.isNull()) {
        const double scale = Scale();
        const QRect box(picture.x() + int(std::floor(outline_.x() * scale)), picture.y() + int(std::floor(outline_.y() * scale)),
                        int(std::lround(outline_.width() * scale)), int(std::lround(outline_.height() * scale)));
        painter.setPen(QPen(kOutlineColour, 0));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(box.adjusted(-1, -1, 0, 0));
    }
    if (originMark_ && !image_.isNull()) {
        // A dark halo under a bright cross: it shows on black, on the checkerboard and on the frame.
        const QPoint centre = ViewportPointOf(*originMark_);
        const QLine lines[] = {{centre - QPoint(kOriginArm, 0), centre + QPoint(kOriginArm, 0)},
                               {centre - QPoint(0, kOriginArm), centre + QPoint(0, kOriginArm)}};
        painter.setPen(QPen(QColor(0, 0, 0, 200), 3, Qt::SolidLine, Qt::SquareCap));
        painter.drawLines(lines, 2);
        painter.setPen(QPen(kOriginColour, 1, Qt::SolidLine, Qt::SquareCap));
        painter.drawLines(lines, 2);
    }
    if (image_.isNull() && !placeholder_.isEmpty()) {
        painter.setPen(palette().color(QPalette::PlaceholderText));
        painter.drawText(viewport()->rect().adjusted(8, 8, -8, -8), Qt::AlignCenter | Qt::TextWordWrap, placeholder_);
    }
    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = viewport()->rect();
        option.backgroundColor = outside_;
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}

void ImageView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    if (zoom_.Fit) composeDue_ = true;
    UpdateScrollBars();
    if (zoom_.Fit && Scale() != fittedScale_) {
        fittedScale_ = Scale();
        emit FittedScaleChanged();
    }
}

void ImageView::wheelEvent(QWheelEvent* event) {
    if (event->modifiers() & Qt::ControlModifier) {
        const int delta = event->angleDelta().y();
        if (delta != 0) emit ZoomStepRequested(delta > 0 ? 1 : -1);
        event->accept();
        return;
    }
    QAbstractScrollArea::wheelEvent(event);
}

void ImageView::scrollContentsBy(int, int) { viewport()->update(); }

void ImageView::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void ImageView::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}
