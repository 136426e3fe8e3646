/*
 * Keeps the tree's selection and the document's place in step, in both directions. FollowDocument
 * looks the place up in the model, maps it through the filter and selects it; TakeSelection turns
 * a selection made in the tree into RowChosen. Both run on signals, and moving_ tells them apart.
 */
#include "libraryselection.h"

#include <QItemSelectionModel>

#include "document.h"
#include "libraryfilter.h"
#include "librarymodel.h"

LibrarySelection::LibrarySelection(Document& document, LibraryFilter& filter, QItemSelectionModel& selection, QObject* parent)
    : QObject(parent), document_(document), filter_(filter), selection_(selection) {
    connect(&document_, &Document::PlaceChanged, this, &LibrarySelection::FollowDocument);
    connect(&selection_, &QItemSelectionModel::selectionChanged, this, &LibrarySelection::TakeSelection);
    // A filter that left the place's row out and lists it again selects it again.
    connect(&filter_, &QAbstractItemModel::rowsInserted, this, &LibrarySelection::FollowDocument);
    connect(&filter_, &QAbstractItemModel::layoutChanged, this, &LibrarySelection::FollowDocument);
    connect(&filter_, &QAbstractItemModel::modelReset, this, &LibrarySelection::FollowDocument);
}

QModelIndex LibrarySelection::PlaceRow() const {
    const LibraryPlace& place = document_.Place();
    const LibraryModel& model = document_.Model();
    if (place.Body.isEmpty()) return {};
    QModelIndex row = place.Action.isEmpty() ? model.BodyNamed(place.Body) : model.ActionNamed(place.Body, place.Action);
    // A frame not listed yet falls back to its action's row.
    if (row.isValid() && place.Frame >= 0 && place.Frame < model.rowCount(row)) row = model.Frame(row, place.Frame);
    return filter_.mapFromSource(row);
}

void LibrarySelection::FollowDocument() {
    const QModelIndex row = PlaceRow();
    if (!row.isValid() || (row == selection_.currentIndex() && selection_.isSelected(row))) return;
    // selectionChanged arrives during the call below, so the flag must be set before it.
    moving_ = true;
    selection_.setCurrentIndex(row, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    moving_ = false;
}

void LibrarySelection::TakeSelection() {
    if (moving_) return;
    QModelIndex row = selection_.currentIndex();
    // Qt selects a row before making it current, so the current index can still be the old, now
    // unselected row here; the selected rows then decide.
    if (!row.isValid() || !selection_.isSelected(row)) {
        const QModelIndexList rows = selection_.selectedRows();
        row = rows.isEmpty() ? QModelIndex() : rows.front();
    }
    if (row.isValid()) emit RowChosen(filter_.mapToSource(row.siblingAtColumn(0)));
}
