/*
 * Lays out the export choices and keeps them consistent with each other while the user changes
 * them. The kind drives the rest: KindChanged decides which directions and number fields are open,
 * moves the direction off a row that does not suit, and ends in SuggestOutput, which names the
 * file from stem, direction and kind. Suggestions stop once outputEdited_ is set, by typing or by
 * browsing. Request reads the widgets directly, so no second copy of the choices has to be kept in
 * step.
 */
#include "actionexportdialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include "opendialog.h"
#include "dialogrows.h"
#include "core/export/actionframes.h"

namespace {

// Returns the object with its own type, so a widget can be created, named and assigned in one
// expression.
template <typename T>
T* Named(T* object, const char* name) {
    object->setObjectName(QLatin1String(name));
    return object;
}

bool OneDirection(ActionOutputKind kind) { return kind == ActionOutputKind::Gif || kind == ActionOutputKind::Webp; }

}  // namespace

ActionExportDialog::ActionExportDialog(const QString& stem, const QString& folder, std::int32_t frameCount,
                                       QWidget* parent)
    : QDialog(parent), stem_(stem), folder_(folder), frameCount_(frameCount) {
    setObjectName(QStringLiteral("dlgExportAction"));
    setWindowTitle(QStringLiteral("Export action as"));

    cbKind = Named(new QComboBox(this), "cbKind");
    // The order must match the values of ActionOutputKind, because Kind() and SetKind() convert
    // between row and enum by a plain cast.
    cbKind->addItems({QStringLiteral("Sprite sheet (PNG + JSON)"), QStringLiteral("Animated GIF"),
                      QStringLiteral("Animated WebP (lossless)"), QStringLiteral("PNG frames")});
    cbDirection = Named(new QComboBox(this), "cbDirection");
    // "All" has to stay in row 0 and direction d in row d + 1: KindChanged addresses the rows by
    // number, while the item data holds the real direction.
    cbDirection->addItem(QStringLiteral("All"), velmora::kAllDirections);
    // Whole division: 12 frames give 2 for each direction, 4 frames give 0, which the note below
    // and KindChanged take as "no single direction".
    const std::int32_t perDirection = frameCount / velmora::kActionDirections;
    for (int d = 0; d < velmora::kActionDirections; ++d)
        cbDirection->addItem(QString::number(d), d);
    spinFps = Named(new QSpinBox(this), "spinFps");
    // The ranges come from the exporter's own limits, so the fields cannot hold a value above
    // them.
    spinFps->setRange(1, velmora::ActionLimits{}.MaxFramesPerSecond);
    spinFps->setValue(10);
    spinFps->setSuffix(QStringLiteral(" frames per second"));
    spinZoom = Named(new QSpinBox(this), "spinZoom");
    spinZoom->setRange(1, velmora::ActionLimits{}.MaxZoom);
    spinZoom->setPrefix(QStringLiteral("x "));
    spinSpacing = Named(new QSpinBox(this), "spinSpacing");
    spinSpacing->setRange(0, velmora::ActionLimits{}.MaxSpacing);
    spinSpacing->setSuffix(QStringLiteral(" pixels"));
    // The first callback marks the path as the user's own, after which SuggestOutput leaves it
    // alone.
    const OutputPathRow outputRow = MakeOutputPathRow(this, QString(), "edtOutput", "btnOutput",
                                                      [this] { outputEdited_ = true; }, [this] { BrowseOutput(); });
    edtOutput = outputRow.Field;
    edtOutput->setMinimumWidth(360);
    btnOutput = outputRow.Browse;
    lblNote = Named(new QLabel(this), "lblNote");
    lblNote->setWordWrap(true);
    lblNote->setText(perDirection > 0
                         ? QStringLiteral("%1 frames: %2 in each of the five directions.").arg(frameCount).arg(perDirection)
                         : QStringLiteral("%1 frames: too few for five directions; only \"All\" holds frames.").arg(frameCount));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Output:"), cbKind);
    form->addRow(QStringLiteral("Direction:"), cbDirection);
    form->addRow(QStringLiteral("Frame rate:"), spinFps);
    form->addRow(QStringLiteral("Zoom:"), spinZoom);
    form->addRow(QStringLiteral("Spacing:"), spinSpacing);
    form->addRow(QStringLiteral("Write to:"), outputRow.Layout);
    QDialogButtonBox* buttons = MakeOkCancel(this, "bbExportAction", QStringLiteral("Export"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(lblNote);
    layout->addWidget(buttons);

    // Connected only now because filling a combo box already changes its current index, and the
    // slots use widgets that did not exist at that point. The first state therefore needs the
    // direct call to KindChanged.
    connect(cbKind, &QComboBox::currentIndexChanged, this, &ActionExportDialog::KindChanged);
    connect(cbDirection, &QComboBox::currentIndexChanged, this, &ActionExportDialog::SuggestOutput);
    KindChanged();
}

ActionOutputKind ActionExportDialog::Kind() const { return ActionOutputKind(cbKind->currentIndex()); }

void ActionExportDialog::SetKind(ActionOutputKind kind) { cbKind->setCurrentIndex(int(kind)); }

void ActionExportDialog::StartFrom(const ActionExportRequest& defaults) {
    SetKind(defaults.Kind);
    // findData gives -1 for a direction that has no row; the current row then stays.
    const int direction = cbDirection->findData(defaults.Direction);
    if (direction >= 0) cbDirection->setCurrentIndex(direction);
    // A spin box pulls a value outside its range to the nearest end, so remembered values need no
    // check here.
    spinFps->setValue(defaults.FramesPerSecond);
    spinZoom->setValue(defaults.Zoom);
    spinSpacing->setValue(defaults.Spacing);
    // Needed a second time. With a GIF and "All" as defaults, SetKind moves to row 1, the
    // remembered direction puts row 0 back, and this call moves to row 1 again.
    KindChanged();
}

// GIF and WebP show one direction; the others take all of them or one.
void ActionExportDialog::KindChanged() {
    const ActionOutputKind kind = Kind();
    const bool one = OneDirection(kind);
    const std::int32_t perDirection = frameCount_ / velmora::kActionDirections;
    // Single rows can be disabled only through the item model; QComboBox has no call of its own
    // for it.
    if (auto* model = qobject_cast<QStandardItemModel*>(cbDirection->model())) {
        model->item(0)->setEnabled(!one);
        // An action of fewer than five frames has nothing in any single direction.
        for (int d = 1; d <= velmora::kActionDirections; ++d) model->item(d)->setEnabled(perDirection > 0);
    }
    // Disabling a row does not deselect it, so the selection is moved by hand: from "All" to
    // direction 0 for the animated kinds, and back to "All" for the others when no direction holds
    // frames.
    if (one && cbDirection->currentIndex() == 0) cbDirection->setCurrentIndex(1);
    if (!one && perDirection == 0) cbDirection->setCurrentIndex(0);
    // Frame rate and zoom are open for the animated kinds alone, spacing for the sprite sheet
    // alone.
    spinFps->setEnabled(one);
    spinZoom->setEnabled(one);
    spinSpacing->setEnabled(kind == ActionOutputKind::SpriteSheet);
    // Called directly because a new kind changes the ending even when the direction stays and its
    // signal does not fire.
    SuggestOutput();
}

void ActionExportDialog::SuggestOutput() {
    if (outputEdited_) return;
    const std::int32_t direction = cbDirection->currentData().toInt();
    // With the stem "000400_04", direction 2 as a GIF gives "000400_04_d2.gif", and "All" as a
    // sheet gives "000400_04_sheet.png".
    const QString part = direction == velmora::kAllDirections ? QString() : QStringLiteral("_d%1").arg(direction);
    QString name;
    switch (Kind()) {
        case ActionOutputKind::SpriteSheet: name = stem_ + part + QStringLiteral("_sheet.png"); break;
        case ActionOutputKind::Gif: name = stem_ + part + QStringLiteral(".gif"); break;
        case ActionOutputKind::Webp: name = stem_ + part + QStringLiteral(".webp"); break;
        // No suffix, since this output is a folder that receives the frames.
        case ActionOutputKind::PngFrames: name = stem_ + part + QStringLiteral("_frames"); break;
    }
    edtOutput->setText(QDir(folder_).filePath(name));
}

void ActionExportDialog::BrowseOutput() {
    // Shared by the three kinds that write to a named file; the question starts at the path now in
    // the field. PNG frames ask for a folder instead and start from folder_.
    const auto saveAs = [this](const char* title, const char* filter) {
        return FileQuestion{.Mode = QFileDialog::AnyFile,
                            .Accept = QFileDialog::AcceptSave,
                            .Title = QString::fromLatin1(title),
                            .Start = edtOutput->text(),
                            .Filters = {QString::fromLatin1(filter)},
                            .Filter = {}};
    };
    FileQuestion question;
    switch (Kind()) {
        case ActionOutputKind::PngFrames:
            question = {.Mode = QFileDialog::Directory, .Accept = QFileDialog::AcceptOpen,
                        .Title = QStringLiteral("Folder for the PNG frames"), .Start = folder_, .Filters = {}, .Filter = {}};
            break;
        case ActionOutputKind::SpriteSheet:
            question = saveAs("Sprite sheet", "PNG pictures (*.png)");
            break;
        case ActionOutputKind::Gif:
            question = saveAs("Animated GIF", "GIF pictures (*.gif)");
            break;
        case ActionOutputKind::Webp:
            question = saveAs("Animated WebP", "WebP pictures (*.webp)");
            break;
    }
    OpenFileDialog(this, question, [this](const QString& chosen, const QString&) {
        // An empty path means nothing was chosen: the field and outputEdited_ stay as they are, so
        // suggestions go on.
        if (chosen.isEmpty()) return;
        edtOutput->setText(chosen);
        // Set here so that a later change of kind or direction does not replace the chosen path.
        outputEdited_ = true;
    });
}

ActionExportRequest ActionExportDialog::Request() const {
    ActionExportRequest r;
    r.Kind = Kind();
    // Taken from the item data, not the row: row 1 is direction 0. Values of disabled fields are
    // passed on too.
    r.Direction = cbDirection->currentData().toInt();
    r.FramesPerSecond = spinFps->value();
    r.Zoom = spinZoom->value();
    r.Spacing = spinSpacing->value();
    r.Output = edtOutput->text();
    return r;
}
