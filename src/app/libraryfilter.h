// What the tree lists of the library: the bodies whose number contains the filter's
// text with all their actions, and of the other bodies the actions whose file name or
// classic name contains it; everything for an empty text. The file opened alone is the
// frames list's, never the tree's.
#pragma once

#include <QSortFilterProxyModel>
#include <QString>

class LibraryFilter : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit LibraryFilter(QObject* parent = nullptr);
    void setSourceModel(QAbstractItemModel* source) override;

    void SetText(const QString& text);
    const QString& Text() const { return text_; }
    // Bodies listed now.
    int BodyCount() const { return rowCount(); }
    // A body listed for its actions only (its number does not match): the tree opens it.
    bool ListedForActions(const QModelIndex& body) const;

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override;

private:
    bool BodyMatches(const QModelIndex& body) const;
    bool ActionMatches(const QModelIndex& action) const;

    QString text_;
};
