// The library tree: bodies (level 0), their action files (level 1) and the frames of
// an opened action (level 2), shown in a QTreeWidget.
#pragma once

#include <QByteArray>
#include <QString>
#include <QTreeWidget>
#include <filesystem>
#include <vector>

#include "core/library/actiontables.h"
#include "core/library/libraryscan.h"

// A one-column tree of names whose column always spans the view.
class NameTreeWidget : public QTreeWidget {
    Q_OBJECT
public:
    explicit NameTreeWidget(QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;
};

// A tree whose right button first selects the row under the mouse (with all that
// selecting it does) and then opens the menu for it.
class LibraryTreeWidget : public NameTreeWidget {
    Q_OBJECT
public:
    explicit LibraryTreeWidget(QWidget* parent = nullptr);

    // The selected node, or none.
    QTreeWidgetItem* SelectedNode() const;
    // The bodies selected (body nodes, or the bodies of selected nodes), each once.
    QStringList SelectedBodies() const;

    // Shows the bodies whose number contains `text` with all their actions, and of the
    // other bodies the actions whose file name or classic name (the second column)
    // contains it; all for the empty text. Returns how many bodies show.
    int FilterBodies(const QString& text);
    // Each action's classic name for `type` in the second column; the node's own text
    // stays the file's name.
    void ShowClassicNames(velmora::AnimationType type);

    // The node texts from the top down to `node` (none for none).
    static QStringList PathOf(const QTreeWidgetItem* node);
    // Selects down `path` as far as the tree has it, one level after the other, so that
    // opening an action adds the frames the next name looks for.
    void SelectPath(const QStringList& path);
    // The action node of file `action` in body `body`, by their names on disk; none when absent.
    QTreeWidgetItem* FindAction(const QByteArray& body, const QByteArray& action) const;

signals:
    // The menu is asked for at `pos` (viewport coordinates): by the right button where
    // it was pressed, by the keyboard at the selected node.
    void MenuRequested(const QPoint& pos);
    // The left button clicked the node that was selected already.
    void SelectedNodeClicked();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QTreeWidgetItem* pressedSelected_ = nullptr;
};

// 0 for a top-level node, 1 for its children, and so on.
int NodeLevel(const QTreeWidgetItem* node);

// The node's name as the file system listed it (names need not be valid UTF-8).
QByteArray RawNodeName(const QTreeWidgetItem* node);

// A node shown with `raw` as its text; the raw bytes are kept when the text cannot
// give them back.
QTreeWidgetItem* MakeNameNode(const std::string& raw);

// Replaces the tree's contents with the scanned nodes, in one batch.
void FillLibraryTree(QTreeWidget* tree, const std::vector<velmora::TreeNode>& roots);

// Nodes "0", "1", ... "count - 1", ready to be added in one batch.
QList<QTreeWidgetItem*> MakeFrameNodes(std::int32_t count);

// The key of an action node: body name, a backslash, action file name.
QByteArray ActionKey(const QTreeWidgetItem* actionNode);

// A path typed or shown as text.
std::filesystem::path PathFromText(const QString& text);

// A path part from a node's raw name.
std::filesystem::path PathFromRawName(const QByteArray& raw);
