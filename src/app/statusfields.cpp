/*
 * Keeps the status bar's labels and three menu items in step with the document, the view options
 * and the canvas. Follow stores the sources and connects their change signals to two refreshes:
 * ShowPixel for the pointer's readout and Show for the rest, which is worked out anew each time.
 * Unfollow cuts the connections and empties the sources, after which both refreshes return at
 * once. Follow only adds connections, so Unfollow comes before following anything else.
 */
#include "statusfields.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QLabel>
#include <algorithm>
#include <initializer_list>

#include "core/library/actioncaption.h"
#include "core/library/directions.h"
#include "core/render/zoom.h"
#include "document.h"
#include "frameviews.h"
#include "imageview.h"
#include "librarymodel.h"
#include "shownnames.h"
#include "viewoptions.h"

StatusFields::StatusFields(const Fields& fields, const Items& items, QObject* parent)
    : QObject(parent), f_(fields), items_(items) {}

// The sources must all be set: the model is fetched from the document here, and Show reads the
// options and the canvas. The two calls at the end fill the fields without waiting for a first
// signal.
void StatusFields::Follow(const Sources& sources) {
    s_ = sources;
    connect(s_.Doc, &Document::LibraryChanged, this, &StatusFields::Show);
    connect(s_.Doc, &Document::ActionChanged, this, &StatusFields::Show);
    connect(s_.Doc, &Document::PaletteChanged, this, &StatusFields::Show);
    connect(s_.Doc, &Document::PlaceChanged, this, &StatusFields::Show);
    // Frames listed under an action make it one that can be exported; bodies, a library
    // that can; another animation type renames the actions.
    const QAbstractItemModel* rows = &s_.Doc->Model();
    connect(rows, &QAbstractItemModel::rowsInserted, this, &StatusFields::Show);
    connect(rows, &QAbstractItemModel::rowsRemoved, this, &StatusFields::Show);
    connect(rows, &QAbstractItemModel::modelReset, this, &StatusFields::Show);
    connect(rows, &QAbstractItemModel::dataChanged, this, &StatusFields::Show);
    connect(s_.Options, &ViewOptions::Changed, this, &StatusFields::Show);
    connect(s_.Views, &FrameViews::Shown, this, &StatusFields::Show);
    connect(s_.Views, &FrameViews::Cleared, this, &StatusFields::Show);
    connect(s_.Canvas, &ImageView::FittedScaleChanged, this, &StatusFields::Show);
    if (f_.Pixel) connect(s_.Views, &FrameViews::PixelTextChanged, this, &StatusFields::ShowPixel);
    Show();
    ShowPixel();
}

void StatusFields::Unfollow() {
    // The sources are null when nothing was followed, hence the test for each.
    for (const QObject* source : std::initializer_list<const QObject*>{s_.Doc, s_.Options, s_.Views, s_.Canvas})
        if (source) source->disconnect(this);
    // The model is a QObject of its own, so cutting the document's signals leaves the model's row
    // signals connected. This must happen while the document's pointer is still held.
    if (s_.Doc) s_.Doc->Model().disconnect(this);
    s_ = {};
}

void StatusFields::HoldItems(bool held) {
    held_ = held;
    // Changes during the hold reached the labels but not the items, so a full refresh on release
    // brings the items up to date.
    if (!held_) Show();
}

void StatusFields::ShowPixel() {
    if (!s_.Views || !f_.Pixel) return;
    const QString text = s_.Views->PixelText();
    f_.Pixel->setText(text);
    f_.Pixel->setVisible(!text.isEmpty());
    // The pointer's readout takes the folder's place, which the library field above
    // names too: on a small screen the bar has no room for both beside the frame.
    if (f_.Folder) f_.Folder->setVisible(text.isEmpty());
}

void StatusFields::Show() {
    if (!s_.Doc) return;
    const Document& document = *s_.Doc;
    f_.Folder->setText(document.LibraryLoaded() ? ShownPath(document.LibraryRoot()) : QString());
    const LibraryPlace& place = document.Place();
    const LibraryModel& model = document.Model();
    f_.Body->setText(place.Body.isEmpty() ? QString() : QStringLiteral("body ") + ShownName(place.Body));
    f_.Action->setText(place.Body.isEmpty() || place.Action.isEmpty()
                           ? QString()
                           : ShownName(QByteArray::fromStdString(velmora::ActionCaption(place.Action.toStdString(), model.AnimationType()))));
    // For an action that is named but not open, the model is not asked for rows, the frame field
    // stays empty and the export item is off.
    const bool open = !place.Body.isEmpty() && !place.Action.isEmpty() && document.IsOpen(place.Body, place.Action);
    const int frames = open ? model.rowCount(model.ActionNamed(place.Body, place.Action)) : 0;
    // A negative frame means that none is selected: the action keeps its field and the frame's is
    // hidden.
    f_.Frame->setText(open && place.Frame >= 0 ? QString::fromStdString(velmora::FramePositionText(place.Frame, frames)) : QString());
    f_.Zoom->setText(QStringLiteral("zoom ") +
                     QString::fromStdString(velmora::ZoomText(s_.Options->CurrentZoom(), s_.Canvas->ScaleFor(s_.Options->CurrentZoom()))));
    // The zoom is left out because its text starts with "zoom " and so is not empty; the pixel
    // field is shown and hidden by ShowPixel.
    for (QLabel* field : {f_.Folder, f_.Body, f_.Action, f_.Frame}) field->setVisible(!field->text().isEmpty());
    // Stands below the labels on purpose: a hold freezes the items only, and the labels go on
    // following the selection.
    if (held_) return;
    // An action shows its frames once it is open: then it, or one of its frames, is
    // selected, and File offers to export it.
    items_.ExportAction->setEnabled(open);
    items_.ExportBodies->setEnabled(document.LibraryLoaded() && model.BodyCount() > 0);
    items_.ResetPalette->setEnabled(document.PaletteDarkened());
}
