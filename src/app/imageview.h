// A picture view: shows a copy of a 32-bit bitmap magnified by whole steps (or fitted to
// the view), pixel for pixel without smoothing, over a chosen background where the
// bitmap is transparent; it scrolls when the picture is larger than the view.
#pragma once

#include <QAbstractScrollArea>
#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>
#include <optional>

#include "core/base/types.h"
#include "core/render/zoom.h"

// What shows through transparent pixels.
struct ViewBackground {
    enum class Kind { Checkerboard, Black, Colour };
    Kind Style = Kind::Checkerboard;
    QColor Colour = Qt::black;  // for Kind::Colour
    friend bool operator==(const ViewBackground&, const ViewBackground&) = default;
};

class ImageView : public QAbstractScrollArea {
    Q_OBJECT
public:
    enum class Placement { TopLeft, Centred };

    // `outside` fills the view where the picture is not.
    ImageView(Placement placement, QColor outside, QWidget* parent = nullptr);

    // Takes the view's own copy; the picture files are saved from it.
    void SetBitmap(velmora::Bitmap32 bitmap);
    // Shows `bitmap` and hands back the one shown before in its place, so that a caller
    // drawing frame after frame can draw the next one into the old buffer. The highlight
    // of the bitmap shown before goes with it.
    void ExchangeBitmap(velmora::Bitmap32& bitmap);
    const velmora::Bitmap32& Bitmap() const { return bitmap_; }

    void SetZoom(velmora::Zoom zoom);
    velmora::Zoom ZoomSetting() const { return zoom_; }
    // The scale the picture is drawn at now.
    double Scale() const;
    // The scale the picture is drawn at with `zoom`, at the view's size now.
    double ScaleFor(velmora::Zoom zoom) const;

    void SetBackground(const ViewBackground& background);
    // What the view says while it shows no picture ("Open a body and click an action").
    void SetPlaceholder(const QString& text);
    const QString& Placeholder() const { return placeholder_; }
    // Shows nothing: the bitmap goes and the placeholder takes its place.
    void Clear(const QString& placeholder);
    // The onion skin: a bitmap of the same size shown faintly under the transparent
    // pixels of the bitmap (not part of what is saved); an empty one shows none.
    void SetUnderlay(velmora::Bitmap32 underlay);
    bool HasUnderlay() const { return !underlay_.Empty(); }
    // A 1-pixel outline around `box` (bitmap coordinates); an empty box shows none.
    void SetOutline(const QRect& box);
    const QRect& Outline() const { return outline_; }
    // A small cross centred on pixel `pixel` (bitmap coordinates); nothing shows none.
    void SetOriginMark(std::optional<QPoint> pixel);
    const std::optional<QPoint>& OriginMark() const { return originMark_; }
    // A bitmap of the same size shown in place of the bitmap (the pixels of a marked
    // palette entry), not part of what is saved; an empty one shows the bitmap itself.
    void SetHighlight(velmora::Bitmap32 highlight);
    bool HasHighlight() const { return !highlight_.Empty(); }

    // The bitmap over its background at scale 1: what is painted, before magnifying.
    const QImage& ShownImage() const;
    // Where the bitmap's top-left pixel lands in the view's viewport.
    QPoint ImageOrigin() const;
    // The picture's place in the viewport, magnified.
    QRect ImageRect() const;
    // The bitmap's pixel at `pos` in the viewport, or nothing off the picture.
    std::optional<QPoint> PixelAt(const QPoint& pos) const;
    // Where the centre of bitmap pixel `pixel` lands in the viewport.
    QPoint ViewportPointOf(const QPoint& pixel) const;

signals:
    // Ctrl + wheel: +1 one step in, -1 one step out.
    void ZoomStepRequested(int steps);
    // A fitted picture came to another scale because the view changed size.
    void FittedScaleChanged();
    // The mouse rests on pixel `pixel` of the bitmap.
    void PointerOver(QPoint pixel);
    // The mouse left the picture (or the picture went from under it).
    void PointerGone();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    void EnsureComposed() const;
    void Compose() const;
    void UpdateScrollBars();
    QSize PictureSize() const;  // the bitmap's size, empty when there is nothing to show
    QSize ScaledSize() const;

    Placement placement_;
    QColor outside_;
    velmora::Bitmap32 bitmap_;
    mutable QImage image_;
    mutable bool composeDue_ = false;
    velmora::Zoom zoom_;
    ViewBackground background_;
    QRect outline_;
    mutable int checkerCell_ = 0;
    double fittedScale_ = 0;  // the scale last reported while fitted  // the cell size image_ was composed with
    velmora::Bitmap32 underlay_;
    velmora::Bitmap32 highlight_;
    std::optional<QPoint> originMark_;
    bool pointerOver_ = false;
    QString placeholder_;
};
