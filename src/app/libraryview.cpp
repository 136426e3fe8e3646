#include "libraryview.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <algorithm>

#include "librarymodel.h"

NameView::NameView(QWidget* parent) : QTreeView(parent) {
    setHeaderHidden(true);
    setUniformRowHeights(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
}

// A hidden header does not follow the view's width, so its sections are sized here;
// names too long for the view are elided rather than scrolled.
void NameView::resizeEvent(QResizeEvent* event) {
    QTreeView::resizeEvent(event);
    const int columns = model() ? model()->columnCount() : 1;
    const bool second = columns > 1 && !isColumnHidden(1);
    if (!second) {
        header()->resizeSection(0, viewport()->width());
        return;
    }
    const int names = std::min(viewport()->width() - 24,
                               indentation() * 2 + fontMetrics().horizontalAdvance(QStringLiteral("000000.bin")) + 12);
    header()->resizeSection(0, names);
    header()->resizeSection(1, std::max(0, viewport()->width() - names));
}

LibraryView::LibraryView(QWidget* parent) : NameView(parent) {}

QModelIndex LibraryView::SelectedRow() const {
    if (!selectionModel()) return {};
    const QModelIndex current = currentIndex();
    if (current.isValid() && selectionModel()->isSelected(current)) return current.siblingAtColumn(0);
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? QModelIndex() : rows.front();
}

QStringList LibraryView::SelectedBodies() const {
    QStringList bodies;
    if (!selectionModel()) return bodies;
    for (const QModelIndex& row : selectionModel()->selectedRows()) {
        const QModelIndex body = LibraryModel::BodyOf(row);
        if (!body.isValid()) continue;
        const QString name = QString::fromLatin1(LibraryModel::RawName(body));
        if (!bodies.contains(name)) bodies.append(name);
    }
    return bodies;
}

void LibraryView::contextMenuEvent(QContextMenuEvent* event) {
    QPoint pos = event->pos();
    if (event->reason() == QContextMenuEvent::Keyboard) {
        const QRect place = visualRect(SelectedRow());
        if (place.isValid()) pos = place.bottomLeft();
    }
    event->accept();
    emit MenuRequested(pos);
}

void LibraryView::mousePressEvent(QMouseEvent* event) {
    const QModelIndex row = indexAt(event->position().toPoint()).siblingAtColumn(0);
    if (event->button() == Qt::RightButton) {
        // The menu that follows belongs to the row under the mouse; off the rows the
        // selection stays where it is.
        if (row.isValid() && row != SelectedRow()) setCurrentIndex(row);
        event->accept();
        return;
    }
    pressedSelected_ = event->button() == Qt::LeftButton && row.isValid() && row == SelectedRow() ? row : QModelIndex();
    QTreeView::mousePressEvent(event);
}

void LibraryView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    const QModelIndex pressed = pressedSelected_;
    pressedSelected_ = QModelIndex();
    QTreeView::mouseReleaseEvent(event);
    // Clicking the selected row changes no selection; it asks for the row to be shown again.
    if (pressed.isValid() && indexAt(event->position().toPoint()).siblingAtColumn(0) == pressed && pressed == SelectedRow())
        emit SelectedRowClicked();
}
