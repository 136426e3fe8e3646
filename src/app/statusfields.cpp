#include "statusfields.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QLabel>
#include <algorithm>
#include <initializer_list>

#include "core/library/actioncaption.h"
#include "core/library/directions.h"
#include "core/render/zoom.h"
#include "document.h"
#include "frameviews.h"
#include "imageview.h"
#include "librarytree.h"
#include "radiogroup.h"
#include "shownnames.h"
#include "viewoptions.h"

StatusFields::StatusFields(const Fields& fields, const Items& items, QObject* parent)
    : QObject(parent), f_(fields), items_(items) {}

void StatusFields::Follow(const Sources& sources) {
    s_ = sources;
    connect(s_.Doc, &Document::LibraryChanged, this, &StatusFields::Show);
    connect(s_.Doc, &Document::ActionChanged, this, &StatusFields::Show);
    connect(s_.Doc, &Document::PaletteChanged, this, &StatusFields::Show);
    connect(s_.Tree, &QTreeWidget::itemSelectionChanged, this, &StatusFields::Show);
    // Frames added under an action make it one that can be exported; bodies, a library
    // that can.
    const QAbstractItemModel* nodes = s_.Tree->model();
    connect(nodes, &QAbstractItemModel::rowsInserted, this, &StatusFields::Show);
    connect(nodes, &QAbstractItemModel::rowsRemoved, this, &StatusFields::Show);
    connect(nodes, &QAbstractItemModel::modelReset, this, &StatusFields::Show);
    connect(s_.Type, &RadioGroup::ItemChanged, this, &StatusFields::Show);
    connect(s_.Options, &ViewOptions::Changed, this, &StatusFields::Show);
    connect(s_.Views, &FrameViews::Shown, this, &StatusFields::Show);
    connect(s_.Views, &FrameViews::Cleared, this, &StatusFields::Show);
    connect(s_.Canvas, &ImageView::FittedScaleChanged, this, &StatusFields::Show);
    if (f_.Pixel) connect(s_.Views, &FrameViews::PixelTextChanged, this, &StatusFields::ShowPixel);
    Show();
    ShowPixel();
}

void StatusFields::Unfollow() {
    for (const QObject* source : std::initializer_list<const QObject*>{s_.Doc, s_.Tree, s_.Type, s_.Options, s_.Views, s_.Canvas})
        if (source) source->disconnect(this);
    if (s_.Tree) s_.Tree->model()->disconnect(this);
    s_ = {};
}

void StatusFields::HoldItems(bool held) {
    held_ = held;
    if (!held_) Show();
}

void StatusFields::ShowPixel() {
    if (!s_.Views || !f_.Pixel) return;
    const QString text = s_.Views->PixelText();
    f_.Pixel->setText(text);
    f_.Pixel->setVisible(!text.isEmpty());
    // The pointer's readout takes the folder's place, which the library field above
    // names too: on a small screen the bar has no room for both beside the frame.
    if (f_.Folder) f_.Folder->setVisible(text.isEmpty());
}

void StatusFields::Show() {
    if (!s_.Doc) return;
    const Document& document = *s_.Doc;
    f_.Folder->setText(document.LibraryLoaded() ? ShownPath(document.LibraryRoot()) : QString());
    const QTreeWidgetItem* node = s_.Tree->SelectedNode();
    const int level = node ? NodeLevel(node) : -1;
    const QTreeWidgetItem* frame = level == 2 ? node : nullptr;
    const QTreeWidgetItem* action = level == 2 ? node->parent() : level == 1 ? node : nullptr;
    const QTreeWidgetItem* body = action ? action->parent() : level == 0 ? node : nullptr;
    f_.Body->setText(body ? QStringLiteral("body ") + body->text(0) : QString());
    const auto type = velmora::AnimationType(std::clamp(s_.Type->ItemIndex(), 0, 2));
    f_.Action->setText(action ? ShownName(QByteArray::fromStdString(velmora::ActionCaption(RawNodeName(action).toStdString(), type)))
                              : QString());
    f_.Frame->setText(frame ? QString::fromStdString(velmora::FramePositionText(action->indexOfChild(const_cast<QTreeWidgetItem*>(frame)),
                                                                                action->childCount()))
                            : QString());
    f_.Zoom->setText(QStringLiteral("zoom ") +
                     QString::fromStdString(velmora::ZoomText(s_.Options->CurrentZoom(), s_.Canvas->ScaleFor(s_.Options->CurrentZoom()))));
    for (QLabel* field : {f_.Folder, f_.Body, f_.Action, f_.Frame}) field->setVisible(!field->text().isEmpty());
    if (held_) return;
    // An action shows its frames once it is open: then it, or one of its frames, is
    // selected, and File offers to export it.
    items_.ExportAction->setEnabled(level == 2 || (level == 1 && node->childCount() > 0));
    items_.ExportBodies->setEnabled(document.LibraryLoaded() && s_.Tree->topLevelItemCount() > 0);
    items_.ResetPalette->setEnabled(document.PaletteDarkened());
}
