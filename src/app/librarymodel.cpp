/*
 * Serves the bodies, their actions and the frames of opened actions as an item model whose indexes
 * carry no pointers, just a row and a packed id of the parent row. PlaceOf unpacks that id, and
 * index, parent, rowCount and data work from the place it returns. Frames are not stored: an
 * action keeps a count, and its frame rows exist once that count is set. Because ids hold the row
 * numbers of bodies, SetLibrary changes the list of bodies inside a full reset.
 */
#include "librarymodel.h"

#include <QAbstractProxyModel>
#include <QFile>

#include "core/library/actioncaption.h"
#include "shownnames.h"

static_assert(sizeof(quintptr) >= 8, "a row's place is kept in its 64-bit internal id");

namespace {

// The id of a row names its parent: 0 for a top-level row; top + 1 for a row under
// top-level row `top`; and (top + 1) | (action + 1) << 32 for a frame of an action.
quintptr ChildrenOf(int top, int action = -1) {
    // The + 1 keeps 0 free for top-level rows. The cast comes before the shift, since shifting a
    // 32-bit int by 32 is undefined. Top 2 gives 3 for its actions, and top 2 with action 4 gives
    // 3 | 5 << 32 for its frames.
    return quintptr(top + 1) | (action < 0 ? 0 : quintptr(action + 1) << 32);
}

}  // namespace

LibraryModel::LibraryModel(QObject* parent) : QAbstractItemModel(parent) {}

// The file opened alone keeps its name and frames, but its row moves to the new body count: with 3
// bodies it is row 3 and its frames have id 4, with 5 bodies it is row 5 and they have id 6. The
// reset drops the indexes that views hold with the old ids.
void LibraryModel::SetLibrary(const std::vector<velmora::TreeNode>& roots) {
    beginResetModel();
    bodies_.clear();
    bodies_.reserve(roots.size());
    for (const velmora::TreeNode& node : roots) {
        BodyRow body{.Raw = QByteArray::fromStdString(node.Text), .Text = {}, .Actions = {}};
        body.Text = ShownName(body.Raw);
        body.Actions.reserve(node.Children.size());
        for (const velmora::TreeNode& child : node.Children) {
            ActionRow action;
            action.Raw = QByteArray::fromStdString(child.Text);
            action.Text = ShownName(action.Raw);
            body.Actions.push_back(std::move(action));
        }
        // Needs the Raw names set above, and uses the animation type chosen last, so a reload
        // keeps that choice.
        NameActions(body);
        bodies_.push_back(std::move(body));
    }
    endResetModel();
}

void LibraryModel::Clear() { SetLibrary({}); }

void LibraryModel::NameActions(BodyRow& body) const {
    for (ActionRow& action : body.Actions) {
        // The caption repeats the file's name, which the first column shows already.
        action.Caption = ShownName(QByteArray::fromStdString(velmora::ActionCaption(action.Raw.toStdString(), type_)));
        // The separator is three characters long, so a caption "a — b" leaves "b". A caption
        // without it is used whole.
        const qsizetype dash = action.Caption.indexOf(QStringLiteral(" \u2014 "));
        action.ClassicName = dash >= 0 ? action.Caption.mid(dash + 3) : action.Caption;
    }
}

void LibraryModel::SetAnimationType(velmora::AnimationType type) {
    type_ = type;
    for (BodyRow& body : bodies_) NameActions(body);
    for (int top = 0; top < BodyCount(); ++top) {
        const QModelIndex body = index(top, 0);
        const int actions = rowCount(body);
        // A changed range must lie under one parent, so each body gets its own signal. A body
        // without actions is skipped, as its last row would be -1.
        if (actions > 0) emit dataChanged(index(0, 0, body), index(actions - 1, kClassicNameColumn, body));
    }
    emit ClassicNamesChanged();
}

void LibraryModel::ListFrames(const QModelIndex& action, int count) {
    const Place at = PlaceOf(action);
    ActionRow* row = LevelOf(action) == Level::Action ? ActionAt(at.Top, at.Action) : nullptr;
    // Frames that are listed already stay as they are, so a second call for the same action does
    // nothing, even with another count.
    if (!row || row->Frames > 0 || count <= 0) return;
    const QModelIndex first = action.siblingAtColumn(0);
    // The count changes between begin and end because rowCount reads it, and views expect the old
    // number of rows until the insertion begins. A count of 5 inserts rows 0 to 4.
    beginInsertRows(first, 0, count - 1);
    row->Frames = count;
    endInsertRows();
}

QModelIndex LibraryModel::FileAlone() const { return index(FileAloneRow(), 0); }

void LibraryModel::ListFramesOfFileAlone(const QByteArray& fileName, int count) {
    const QModelIndex row = FileAlone();
    // The old frames go and the new ones come as row changes, not as a reset, so views keep their
    // state for the bodies. The row of the file itself stays throughout.
    if (fileAlone_.Frames > 0) {
        beginRemoveRows(row, 0, fileAlone_.Frames - 1);
        fileAlone_.Frames = 0;
        endRemoveRows();
    }
    fileAlone_.Raw = fileName;
    fileAlone_.Text = ShownName(fileName);
    emit dataChanged(row, row);
    if (count <= 0) return;
    beginInsertRows(row, 0, count - 1);
    fileAlone_.Frames = count;
    endInsertRows();
}

QModelIndex LibraryModel::BodyNamed(const QByteArray& body) const {
    for (int top = 0; top < BodyCount(); ++top)
        if (bodies_[std::size_t(top)].Raw == body) return index(top, 0);
    return {};
}

QModelIndex LibraryModel::ActionNamed(const QByteArray& body, const QByteArray& action) const {
    const QModelIndex bodyRow = BodyNamed(body);
    if (!bodyRow.isValid()) return {};
    const std::vector<ActionRow>& actions = bodies_[std::size_t(bodyRow.row())].Actions;
    for (std::size_t i = 0; i < actions.size(); ++i)
        if (actions[i].Raw == action) return index(int(i), 0, bodyRow);
    return {};
}

// Children hang on column 0 alone, hence the sibling. A frame not listed gives an invalid index.
// The action must be valid, since an invalid parent means the top level and would give a body's
// row.
QModelIndex LibraryModel::Frame(const QModelIndex& action, int frame) const { return index(frame, 0, action.siblingAtColumn(0)); }

std::vector<std::string> LibraryModel::BodyNames() const {
    std::vector<std::string> names;
    names.reserve(bodies_.size());
    for (const BodyRow& body : bodies_) names.push_back(body.Raw.toStdString());
    return names;
}

QModelIndex LibraryModel::SourceOf(const QModelIndex& index) {
    // Proxies may be stacked, so the mapping repeats until the model is no proxy. An invalid index
    // has no model and comes back as it is.
    QModelIndex source = index;
    while (const auto* proxy = qobject_cast<const QAbstractProxyModel*>(source.model())) source = proxy->mapToSource(source);
    return source;
}

LibraryModel::Level LibraryModel::LevelOf(const QModelIndex& row) {
    const QModelIndex index = SourceOf(row);
    if (!index.isValid()) return Level::None;
    const auto* model = qobject_cast<const LibraryModel*>(index.model());
    if (!model) return Level::None;
    const Place at = model->PlaceOf(index);
    if (at.Frame >= 0) return Level::Frame;
    if (at.Action >= 0 || at.Top == model->FileAloneRow()) return Level::Action;
    return Level::Body;
}

QByteArray LibraryModel::RawName(const QModelIndex& index) {
    const QVariant raw = index.siblingAtColumn(0).data(kRawNameRole);
    // Frame rows have no raw name, so theirs is made from the number they show.
    return raw.isValid() ? raw.toByteArray() : QFile::encodeName(index.siblingAtColumn(0).data().toString());
}

QModelIndex LibraryModel::BodyOf(const QModelIndex& index) {
    QModelIndex top = SourceOf(index).siblingAtColumn(0);
    while (top.parent().isValid()) top = top.parent();
    return LevelOf(top) == Level::Body ? top : QModelIndex();
}

QModelIndex LibraryModel::ActionOf(const QModelIndex& row) {
    const QModelIndex index = SourceOf(row);
    switch (LevelOf(index)) {
        case Level::Action:
            return index.siblingAtColumn(0);
        case Level::Frame:
            return index.parent();
        default:
            return {};
    }
}

// Takes an index of this model, not of a proxy, whose internal id means something else. With 6
// bodies, id 0 at row 3 is body 3; id 3 at row 4 is action 4 of body 2; id 3 | 5 << 32 at row 7 is
// frame 7 of that action; id 7 at row 2 is frame 2 of the file alone.
LibraryModel::Place LibraryModel::PlaceOf(const QModelIndex& index) const {
    const quintptr id = index.internalId();
    if (id == 0) return {.Top = index.row()};
    const int top = int(id & 0xffffffffu) - 1;
    const int action = int(id >> 32) - 1;
    if (action >= 0) return {.Top = top, .Action = action, .Frame = index.row()};
    if (top == FileAloneRow()) return {.Top = top, .Frame = index.row()};
    return {.Top = top, .Action = index.row()};
}

const LibraryModel::ActionRow* LibraryModel::ActionAt(int top, int action) const {
    // This comes before the range check, which would turn the file's row away, as it equals the
    // body count.
    if (top == FileAloneRow() && action < 0) return &fileAlone_;
    if (top < 0 || top >= BodyCount()) return nullptr;
    const std::vector<ActionRow>& actions = bodies_[std::size_t(top)].Actions;
    return action >= 0 && std::size_t(action) < actions.size() ? &actions[std::size_t(action)] : nullptr;
}

LibraryModel::ActionRow* LibraryModel::ActionAt(int top, int action) {
    return const_cast<ActionRow*>(std::as_const(*this).ActionAt(top, action));
}

QModelIndex LibraryModel::index(int row, int column, const QModelIndex& parent) const {
    if (row < 0 || column < 0 || column >= columnCount(parent) || row >= rowCount(parent)) return {};
    if (!parent.isValid()) return createIndex(row, column, quintptr(0));
    const Place at = PlaceOf(parent);
    if (at.Frame >= 0) return {};
    return createIndex(row, column, at.Action >= 0 ? ChildrenOf(at.Top, at.Action) : ChildrenOf(at.Top));
}

QModelIndex LibraryModel::parent(const QModelIndex& child) const {
    if (!child.isValid() || child.internalId() == 0) return {};
    const Place at = PlaceOf(child);
    // A parent is always given in column 0, the one column for which rowCount reports children.
    // The parent of an action's frame is itself a child row, so it needs the id of its body's
    // children.
    if (at.Frame >= 0 && at.Action >= 0) return createIndex(at.Action, 0, ChildrenOf(at.Top));
    return createIndex(at.Top, 0, quintptr(0));
}

int LibraryModel::rowCount(const QModelIndex& parent) const {
    // The extra row is the file opened alone; it is there even when no file is open and no body is
    // listed.
    if (!parent.isValid()) return BodyCount() + 1;
    if (parent.column() != 0) return 0;
    const Place at = PlaceOf(parent);
    if (at.Frame >= 0) return 0;
    if (at.Action < 0 && at.Top < BodyCount()) return int(bodies_[std::size_t(at.Top)].Actions.size());
    const ActionRow* action = ActionAt(at.Top, at.Action);
    return action ? action->Frames : 0;
}

int LibraryModel::columnCount(const QModelIndex&) const { return 2; }

QVariant LibraryModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const Place at = PlaceOf(index);
    if (at.Frame >= 0) return role == Qt::DisplayRole && index.column() == 0 ? QVariant(QString::number(at.Frame)) : QVariant();
    if (at.Action < 0 && at.Top < BodyCount()) {
        const BodyRow& body = bodies_[std::size_t(at.Top)];
        if (index.column() != 0) return {};
        if (role == Qt::DisplayRole) return body.Text;
        return role == kRawNameRole ? QVariant(body.Raw) : QVariant();
    }
    const ActionRow* action = ActionAt(at.Top, at.Action);
    if (!action) return {};
    switch (role) {
        case Qt::DisplayRole:
            return index.column() == 0 ? action->Text : action->ClassicName;
        case Qt::ToolTipRole:
            return action->Caption.isEmpty() ? QVariant() : QVariant(action->Caption);
        case kRawNameRole:
            return index.column() == 0 ? QVariant(action->Raw) : QVariant();
        default:
            return {};
    }
}
