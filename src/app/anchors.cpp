/*
 * Places controls by adding the client's growth since the design size to their design rectangles,
 * each axis on its own. Placement starts from the stored design rectangle, so repeated resizing
 * adds up no error.
 */
#include "anchors.h"

#include <QWidget>

namespace {

// One axis: anchored to both edges stretches, to the far edge only moves, otherwise stays.
void PlaceAxis(int& start, int& length, bool nearEdge, bool farEdge, int growth) {
    // With growth 100, start 10 and length 380 become length 480 on both edges, or start 110 on
    // the far edge alone.
    if (nearEdge && farEdge) {
        length += growth;
    } else if (farEdge) {
        start += growth;
    }
    // Length 50 with growth -80 would be -30.
    if (length < 0) length = 0;
}

}  // namespace

QRect AnchorLayout::Place(QRect designRect, unsigned anchors, QSize design, QSize client) {
    int x = designRect.x(), width = designRect.width();
    int y = designRect.y(), height = designRect.height();
    PlaceAxis(x, width, anchors & akLeft, anchors & akRight, client.width() - design.width());
    PlaceAxis(y, height, anchors & akTop, anchors & akBottom, client.height() - design.height());
    return {x, y, width, height};
}

void AnchorLayout::Add(QWidget* control, QRect designRect, unsigned anchors) {
    entries_.push_back({control, designRect, anchors});
    control->setGeometry(designRect);
}

void AnchorLayout::Apply(QSize client) const {
    for (const Entry& entry : entries_) entry.Control->setGeometry(Place(entry.DesignRect, entry.Anchors, design_, client));
}
