// The views of the library model: the tree of bodies, actions and frames, and the list
// of the frames of a file opened alone beside it.
#pragma once

#include <QModelIndex>
#include <QStringList>
#include <QTreeView>

// A tree of names whose first column spans the view (or, with a second column, is wide
// enough for a body and its files while the second takes the rest).
class NameView : public QTreeView {
    Q_OBJECT
public:
    explicit NameView(QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;
};

// The library's tree. Its right button first selects the row under the mouse (with all
// that selecting it does) and then asks for the menu of it.
class LibraryView : public NameView {
    Q_OBJECT
public:
    explicit LibraryView(QWidget* parent = nullptr);

    // The current row when it is selected (of the view's model), or none.
    QModelIndex SelectedRow() const;
    // The raw names of the bodies selected (body rows, or the bodies of selected rows), each once.
    QStringList SelectedBodies() const;

signals:
    // The menu is asked for at `pos` (viewport coordinates): by the right button where
    // it was pressed, by the keyboard at the selected row.
    void MenuRequested(const QPoint& pos);
    // The left button clicked the row that was selected already.
    void SelectedRowClicked();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPersistentModelIndex pressedSelected_;
};
