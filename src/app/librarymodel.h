// The library as the views list it: bodies, their action files with each action's
// classic name beside it, and under an action its frames once it has been opened. A file
// opened alone is one more action at the end of the top level, with no body: the tree
// leaves it out (libraryfilter.h) and the frames list beside the tree shows its frames.
#pragma once

#include <QAbstractItemModel>
#include <QByteArray>
#include <QString>
#include <string>
#include <vector>

#include "core/library/actiontables.h"
#include "core/library/libraryscan.h"

class LibraryModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum class Level { None = -1, Body = 0, Action = 1, Frame = 2 };
    // The name as the file system listed it (need not be valid UTF-8).
    static constexpr int kRawNameRole = Qt::UserRole + 1;
    // Column 1 holds the action's classic name for the chosen animation type.
    static constexpr int kClassicNameColumn = 1;

    explicit LibraryModel(QObject* parent = nullptr);

    // Lists the scanned bodies and actions, in one reset; no frames are listed.
    void SetLibrary(const std::vector<velmora::TreeNode>& roots);
    // Empties the list of bodies (a file opened alone keeps its row).
    void Clear();
    // The classic names of the actions, for `type`.
    void SetAnimationType(velmora::AnimationType type);
    velmora::AnimationType AnimationType() const { return type_; }

    // Lists frames 0 .. count - 1 under an action that lists none yet.
    void ListFrames(const QModelIndex& action, int count);
    // The row of the file opened alone, and its frames (none for a count of 0).
    QModelIndex FileAlone() const;
    void ListFramesOfFileAlone(const QByteArray& fileName, int count);

    int BodyCount() const { return int(bodies_.size()); }
    QModelIndex Body(int row) const { return index(row, 0); }
    // Rows by the names as listed; invalid when absent.
    QModelIndex BodyNamed(const QByteArray& body) const;
    QModelIndex ActionNamed(const QByteArray& body, const QByteArray& action) const;
    QModelIndex Frame(const QModelIndex& action, int frame) const;
    // The raw names of every body, in the order listed.
    std::vector<std::string> BodyNames() const;

    // These take a row of this model or of a proxy over it (the tree's filter), and give
    // rows of this model.
    static QModelIndex SourceOf(const QModelIndex& index);
    static Level LevelOf(const QModelIndex& index);
    static QByteArray RawName(const QModelIndex& index);
    // The body row of any row (none for the file alone and its frames).
    static QModelIndex BodyOf(const QModelIndex& index);
    // The action row of an action or a frame row.
    static QModelIndex ActionOf(const QModelIndex& index);

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

signals:
    // Every action has its classic name for another animation type.
    void ClassicNamesChanged();

private:
    struct ActionRow {
        QByteArray Raw;
        QString Text;
        QString ClassicName;
        QString Caption;
        int Frames = 0;
    };
    struct BodyRow {
        QByteArray Raw;
        QString Text;
        std::vector<ActionRow> Actions;
    };
    // A row's place: its top-level row, its action row under a body (-1 for a top-level
    // row), and whether it is a frame.
    struct Place {
        int Top = -1;
        int Action = -1;
        int Frame = -1;
    };
    Place PlaceOf(const QModelIndex& index) const;
    const ActionRow* ActionAt(int top, int action) const;
    ActionRow* ActionAt(int top, int action);
    int FileAloneRow() const { return int(bodies_.size()); }
    void NameActions(BodyRow& body) const;

    std::vector<BodyRow> bodies_;
    ActionRow fileAlone_;
    velmora::AnimationType type_ = velmora::AnimationType::Monster;
};
