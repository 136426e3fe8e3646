// An image view: shows a copy of a 32-bit bitmap at scale 1, pixel for pixel, with
// the alpha byte ignored (a transparent pixel shows its colour, 0x00000000 black).
#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

#include "core/base/types.h"

class ImageView : public QWidget {
    Q_OBJECT
public:
    enum class Placement { TopLeft, Centred };

    ImageView(Placement placement, QColor background, QWidget* parent = nullptr);

    // Takes the view's own copy; the picture files are saved from it.
    void SetBitmap(velmora::Bitmap32 bitmap);
    const velmora::Bitmap32& Bitmap() const { return bitmap_; }
    // What is painted: the bitmap with every alpha byte forced to 255.
    const QImage& ShownImage() const { return image_; }
    // Where the bitmap's top-left pixel lands in the view.
    QPoint ImageOrigin() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QRect ImageRect() const;

    Placement placement_;
    QColor background_;
    velmora::Bitmap32 bitmap_;
    QImage image_;
};
