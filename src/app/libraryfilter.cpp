#include "libraryfilter.h"

#include "librarymodel.h"

LibraryFilter::LibraryFilter(QObject* parent) : QSortFilterProxyModel(parent) {}

void LibraryFilter::setSourceModel(QAbstractItemModel* source) {
    if (sourceModel()) sourceModel()->disconnect(this);
    QSortFilterProxyModel::setSourceModel(source);
    // A body left out for its actions' names may hold a match under the new names; once
    // for the whole library, not once a body.
    if (const auto* library = qobject_cast<const LibraryModel*>(source))
        connect(library, &LibraryModel::ClassicNamesChanged, this, [this] {
            if (!text_.isEmpty()) invalidateRowsFilter();
        });
}

void LibraryFilter::SetText(const QString& text) {
    const QString wanted = text.trimmed();
    if (wanted == text_) return;
    text_ = wanted;
    invalidateRowsFilter();
}

bool LibraryFilter::BodyMatches(const QModelIndex& body) const {
    return text_.isEmpty() || body.data().toString().contains(text_, Qt::CaseInsensitive);
}

bool LibraryFilter::ActionMatches(const QModelIndex& action) const {
    return action.data().toString().contains(text_, Qt::CaseInsensitive) ||
           action.siblingAtColumn(LibraryModel::kClassicNameColumn).data().toString().contains(text_, Qt::CaseInsensitive);
}

bool LibraryFilter::ListedForActions(const QModelIndex& body) const { return !BodyMatches(mapToSource(body)); }

bool LibraryFilter::filterAcceptsRow(int row, const QModelIndex& parent) const {
    const QModelIndex source = sourceModel()->index(row, 0, parent);
    switch (LibraryModel::LevelOf(source)) {
        case LibraryModel::Level::Body: {
            if (BodyMatches(source)) return true;
            const int actions = sourceModel()->rowCount(source);
            for (int i = 0; i < actions; ++i)
                if (ActionMatches(sourceModel()->index(i, 0, source))) return true;
            return false;
        }
        case LibraryModel::Level::Action:
            // The file alone has no body, and is not the tree's.
            return parent.isValid() && (BodyMatches(parent) || ActionMatches(source));
        default:
            return true;  // frames follow their action
    }
}
