// The one selection of the library's tree, kept on what the document has chosen. A row
// the user selects is a choice handed on (RowChosen); a place the document moves to
// (a frame played, a file opened, a library reloaded) moves the selection, and that move
// is nobody's choice, so it never comes back to the document.
#pragma once

#include <QModelIndex>
#include <QObject>

class Document;
class LibraryFilter;
class QItemSelectionModel;

class LibrarySelection : public QObject {
    Q_OBJECT
public:
    LibrarySelection(Document& document, LibraryFilter& filter, QItemSelectionModel& selection, QObject* parent);

    // The row of the document's place in the filter, if the tree lists it.
    QModelIndex PlaceRow() const;

signals:
    // The user selected `row` (of the document's model).
    void RowChosen(const QModelIndex& row);

private:
    void FollowDocument();
    void TakeSelection();

    Document& document_;
    LibraryFilter& filter_;
    QItemSelectionModel& selection_;
    bool moving_ = false;
};
