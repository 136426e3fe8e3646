// The widgets of the views of one frame on a parent of their own, with the FrameViews
// that sets them: for tests of the views, and of what follows them, without a window.
#pragma once

#include <QPlainTextEdit>
#include <QWidget>

#include "directionsview.h"
#include "filmstrip.h"
#include "frameviews.h"
#include "imageview.h"

struct FrameViewWidgets {
    QWidget Parent;
    ImageView* Frame = new ImageView(ImageView::Placement::TopLeft, Qt::gray, &Parent);
    ImageView* Canvas = new ImageView(ImageView::Placement::Centred, Qt::black, &Parent);
    QPlainTextEdit* Lines = new QPlainTextEdit(&Parent);
    DirectionsView* Directions = new DirectionsView(&Parent);
    Filmstrip* Strip = new Filmstrip(&Parent);
    FrameViews Views{{Frame, Canvas, Lines, Directions, Strip}, &Parent};
};
