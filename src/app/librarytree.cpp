/*
 * Builds the library as QTreeWidget nodes and handles selecting, filtering and naming them.
 * MakeNodes and AddChildrenOf turn the scan into detached nodes, which FillLibraryTree adds in one
 * go. A node shows a printable form of its name, while RawNodeName gives back the bytes on disk,
 * which the lookups by file name and the keys rely on. ShowClassicNames fills the second column,
 * which FilterBodies searches too, so names must be filled in before a filter can match them.
 */
#include "librarytree.h"

#include <QFile>
#include <QHeaderView>
#include <QContextMenuEvent>
#include <QMouseEvent>

#include "core/base/actionlocation.h"
#include "core/library/actioncaption.h"
#include "shownnames.h"

namespace {

// MakeNameNode writes this role and RawNodeName reads it; a node without it has a text that
// encodes back to its exact name.
constexpr int kRawNameRole = Qt::UserRole + 1;

void AddChildrenOf(QTreeWidgetItem* parent, const std::vector<velmora::TreeNode>& nodes);

// The nodes belong to no tree yet, so the caller owns them until it adds them to a parent or a
// tree. It calls AddChildrenOf, which calls it back, once for each level of the scan.
QList<QTreeWidgetItem*> MakeNodes(const std::vector<velmora::TreeNode>& nodes) {
    QList<QTreeWidgetItem*> items;
    items.reserve(qsizetype(nodes.size()));
    for (const velmora::TreeNode& node : nodes) {
        QTreeWidgetItem* item = MakeNameNode(node.Text);
        AddChildrenOf(item, node.Children);
        items.append(item);
    }
    return items;
}

// Children are attached while the parent is outside the tree, where adding costs nothing.
void AddChildrenOf(QTreeWidgetItem* parent, const std::vector<velmora::TreeNode>& nodes) {
    if (!nodes.empty()) parent->addChildren(MakeNodes(nodes));
}

}  // namespace

NameTreeWidget::NameTreeWidget(QWidget* parent) : QTreeWidget(parent) {
    setHeaderHidden(true);
    setColumnCount(1);
    setUniformRowHeights(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
}

// A hidden header does not follow the view's width, so its one section is sized here;
// names too long for the view are elided rather than scrolled.
void NameTreeWidget::resizeEvent(QResizeEvent* event) {
    QTreeWidget::resizeEvent(event);
    if (columnCount() == 1) {
        header()->resizeSection(0, viewport()->width());
        return;
    }
    // Names first, wide enough for a body and its files; the second column takes the rest.
    const int names = std::min(viewport()->width() - 24, indentation() * 2 + fontMetrics().horizontalAdvance(QStringLiteral("000000.bin")) + 12);
    header()->resizeSection(0, names);
    header()->resizeSection(1, std::max(0, viewport()->width() - names));
}

LibraryTreeWidget::LibraryTreeWidget(QWidget* parent) : NameTreeWidget(parent) {}

QTreeWidgetItem* LibraryTreeWidget::SelectedNode() const {
    const QList<QTreeWidgetItem*> selected = selectedItems();
    return selected.isEmpty() ? nullptr : selected.front();
}

void LibraryTreeWidget::contextMenuEvent(QContextMenuEvent* event) {
    QPoint pos = event->pos();
    // A menu key carries no useful mouse position, so the menu opens below the selected node. A
    // node hidden by the filter or a closed parent has no valid rectangle, and the event's own
    // position stays.
    if (event->reason() == QContextMenuEvent::Keyboard) {
        if (const QTreeWidgetItem* node = SelectedNode()) {
            const QRect place = visualItemRect(node);
            if (place.isValid()) pos = place.bottomLeft();
        }
    }
    event->accept();
    emit MenuRequested(pos);
}

void LibraryTreeWidget::mousePressEvent(QMouseEvent* event) {
    QTreeWidgetItem* node = itemAt(event->position().toPoint());
    if (event->button() == Qt::RightButton) {
        // The menu that follows belongs to the row under the mouse; off the rows the
        // selection stays where it is.
        if (node && node != SelectedNode()) setCurrentItem(node);
        event->accept();
        return;
    }
    // Noted before the base class handles the press, which may change the selection; afterwards a
    // node just selected would look like one selected all along.
    pressedSelected_ = event->button() == Qt::LeftButton && node && node == SelectedNode() ? node : nullptr;
    QTreeWidget::mousePressEvent(event);
}

void LibraryTreeWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    QTreeWidgetItem* pressed = pressedSelected_;
    // Cleared before the base class runs, so one press can give at most one click. The local copy
    // is only compared, never followed, because handlers may have removed the node by then.
    pressedSelected_ = nullptr;
    QTreeWidget::mouseReleaseEvent(event);
    // Clicking the selected node changes no selection; it asks for the node to be shown again.
    if (pressed && itemAt(event->position().toPoint()) == pressed && pressed == SelectedNode()) emit SelectedNodeClicked();
}

// Counts the parents above the node; no node at all gives 0, the same as a top-level one.
int NodeLevel(const QTreeWidgetItem* node) {
    int level = 0;
    for (const QTreeWidgetItem* p = node ? node->parent() : nullptr; p; p = p->parent()) ++level;
    return level;
}

QByteArray RawNodeName(const QTreeWidgetItem* node) {
    const QVariant raw = node->data(0, kRawNameRole);
    return raw.isValid() ? raw.toByteArray() : QFile::encodeName(node->text(0));
}

QTreeWidgetItem* MakeNameNode(const std::string& raw) {
    const QByteArray bytes(raw.data(), qsizetype(raw.size()));
    // Control characters are written out, so that a name cannot break its row.
    const QString text = ShownName(bytes);
    auto* item = new QTreeWidgetItem(QStringList{text});
    // The bytes are stored only where the shown text would not encode back to them, as with a
    // control character or invalid UTF-8. Most nodes thus need no extra data.
    if (QFile::encodeName(text) != bytes) item->setData(0, kRawNameRole, bytes);
    return item;
}

void FillLibraryTree(QTreeWidget* tree, const std::vector<velmora::TreeNode>& roots) {
    QList<QTreeWidgetItem*> items = MakeNodes(roots);
    // The former state is put back rather than plain true, so a caller that has suspended updates
    // itself keeps them suspended.
    const bool updates = tree->updatesEnabled();
    tree->setUpdatesEnabled(false);
    tree->addTopLevelItems(items);
    tree->setUpdatesEnabled(updates);
}

QList<QTreeWidgetItem*> MakeFrameNodes(std::int32_t count) {
    QList<QTreeWidgetItem*> items;
    items.reserve(count);
    for (std::int32_t i = 0; i < count; ++i) items.append(new QTreeWidgetItem(QStringList{QString::number(i)}));
    return items;
}

// An action node without a parent gets an empty body name in its key. The node itself must not be
// null.
QByteArray ActionKey(const QTreeWidgetItem* actionNode) {
    const QTreeWidgetItem* body = actionNode->parent();
    return QByteArray::fromStdString(
        velmora::ActionKeyOf((body ? RawNodeName(body) : QByteArray()).toStdString(), RawNodeName(actionNode).toStdString()));
}

std::filesystem::path PathFromText(const QString& text) {
#ifdef _WIN32
    return std::filesystem::path(text.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(text).toStdString());
#endif
}

// On Windows the bytes are read as UTF-8 and made wide; elsewhere they go into the path unchanged,
// so a name that is not valid UTF-8 still finds its file.
std::filesystem::path PathFromRawName(const QByteArray& raw) {
#ifdef _WIN32
    return std::filesystem::path(QString::fromUtf8(raw).toStdWString());
#else
    return std::filesystem::path(raw.toStdString());
#endif
}

QStringList LibraryTreeWidget::SelectedBodies() const {
    QStringList bodies;
    for (const QTreeWidgetItem* node : selectedItems()) {
        while (node->parent()) node = node->parent();
        // Latin-1 turns each byte into one character, so different raw names stay different and
        // toLatin1 gives the bytes back. This is not text for display.
        const QString name = QString::fromLatin1(RawNodeName(node));
        if (!bodies.contains(name)) bodies.append(name);
    }
    return bodies;
}

// For "12", body "000012" shows with all its actions, while body "000300" shows just for an action
// such as "012.bin" and hides the others. Frames are not searched. Clearing the filter unhides
// everything but leaves the bodies it opened open.
int LibraryTreeWidget::FilterBodies(const QString& text) {
    const QString wanted = text.trimmed();
    int shown = 0;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem* body = topLevelItem(i);
        // A body whose number matches shows all its actions; otherwise only the actions
        // whose file or classic name matches show, the body open to show them.
        const bool wholeBody = wanted.isEmpty() || body->text(0).contains(wanted, Qt::CaseInsensitive);
        int actions = 0;
        for (int j = 0; j < body->childCount(); ++j) {
            QTreeWidgetItem* action = body->child(j);
            const bool match = wholeBody || action->text(0).contains(wanted, Qt::CaseInsensitive) ||
                               action->text(1).contains(wanted, Qt::CaseInsensitive);
            action->setHidden(!match);
            actions += match ? 1 : 0;
        }
        const bool show = wholeBody || actions > 0;
        body->setHidden(!show);
        if (show && !wholeBody) body->setExpanded(true);
        shown += show ? 1 : 0;
    }
    return shown;
}

void LibraryTreeWidget::ShowClassicNames(velmora::AnimationType type) {
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem* body = topLevelItem(i);
        for (int j = 0; j < body->childCount(); ++j) {
            QTreeWidgetItem* action = body->child(j);
            // The caption repeats the file's name, which the first column shows already.
            const QString caption = ShownName(QByteArray::fromStdString(velmora::ActionCaption(RawNodeName(action).toStdString(), type)));
            // The name starts after the three characters of the separator; a caption without one
            // goes into the column whole.
            const qsizetype dash = caption.indexOf(QStringLiteral(" \u2014 "));
            action->setText(1, dash >= 0 ? caption.mid(dash + 3) : caption);
            for (int column : {0, 1}) action->setToolTip(column, caption);
        }
    }
}

QStringList LibraryTreeWidget::PathOf(const QTreeWidgetItem* node) {
    QStringList path;
    for (; node; node = node->parent()) path.prepend(node->text(0));
    return path;
}

// Compares shown texts, as PathOf returns them, so a path saved before a reload can be found again
// after it. Among equal names the first one wins.
void LibraryTreeWidget::SelectPath(const QStringList& path) {
    QTreeWidgetItem* node = nullptr;
    for (const QString& name : path) {
        QTreeWidgetItem* found = nullptr;
        // Counted afresh at each level, because selecting the node in the previous round may have
        // added its children.
        const int count = node ? node->childCount() : topLevelItemCount();
        for (int i = 0; i < count && !found; ++i) {
            QTreeWidgetItem* child = node ? node->child(i) : topLevelItem(i);
            if (child->text(0) == name) found = child;
        }
        // A missing name ends the walk with the deepest node found still selected.
        if (!found) return;
        node = found;
        setCurrentItem(node);
    }
}

// Compares raw names, not shown texts, so names that look alike on screen are still told apart.
QTreeWidgetItem* LibraryTreeWidget::FindAction(const QByteArray& body, const QByteArray& action) const {
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem* bodyNode = topLevelItem(i);
        if (RawNodeName(bodyNode) != body) continue;
        for (int j = 0; j < bodyNode->childCount(); ++j)
            if (RawNodeName(bodyNode->child(j)) == action) return bodyNode->child(j);
    }
    return nullptr;
}
