/*
 * Builds the form for exporting bodies from the last choice and reads the user's answers back as a
 * new one. The constructor fills the controls, adjusting a last choice that no longer fits, such
 * as selected bodies when none are selected. Choice reads the controls alone, so it can be called
 * at any time after construction.
 */
#include "bodiesexportdialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "opendialog.h"
#include "dialogrows.h"
#include "shownnames.h"

BodiesExportDialog::BodiesExportDialog(const QStringList& selected, int bodyCount,
                                       const BodiesExportChoice& last, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("dlgExportBodies"));
    setWindowTitle(QStringLiteral("Export bodies"));
    QStringList names;
    for (const QString& body : selected) names.append(ShownText(body));
    // At most four names are spelled out: six selected bodies a to f show as "a, b, c, d, ...",
    // while the label still counts 6.
    const QString shown = names.size() <= 4 ? names.join(QStringLiteral(", "))
                                               : names.mid(0, 4).join(QStringLiteral(", ")) + QStringLiteral(", ...");
    // The names are filled in last, so a percent sign with a digit inside a name is not taken for
    // a place marker.
    rbSelected = new QRadioButton(selected.isEmpty() ? QStringLiteral("The selected bodies (none selected)")
                                                     : QStringLiteral("The selected bodies (%1: %2)").arg(selected.size()).arg(shown),
                                  this);
    rbSelected->setObjectName(QStringLiteral("rbSelectedBodies"));
    rbSelected->setEnabled(!selected.isEmpty());
    rbAll = new QRadioButton(QStringLiteral("All %1 bodies of the library").arg(bodyCount), this);
    rbAll->setObjectName(QStringLiteral("rbAllBodies"));
    (last.SelectedOnly && !selected.isEmpty() ? rbSelected : rbAll)->setChecked(true);
    cbKind = new QComboBox(this);
    cbKind->setObjectName(QStringLiteral("cbBodiesKind"));
    cbKind->addItem(QStringLiteral("MulPatcher folders (with the animation type)"));
    cbKind->addItem(QStringLiteral("Plain BMPs (every action as it is)"));
    // The index follows the order of the two addItem calls, and Choice maps it back the same way;
    // a new entry has to be added in all three places.
    cbKind->setCurrentIndex(last.Kind == velmora::ExportKind::PlainBmp ? 1 : 0);
    // The lambda reads edtFolder when the button is clicked, by which time it has been set from
    // the row below.
    const OutputPathRow folderRow = MakeOutputPathRow(this, last.Folder, "edtBodiesFolder", "btnBodiesFolder", {}, [this] {
        OpenFileDialog(this, {.Mode = QFileDialog::Directory, .Accept = QFileDialog::AcceptOpen, .Title = QStringLiteral("Export bodies into"), .Start = edtFolder->text(), .Filters = {}, .Filter = {}}, [this](const QString& folder, const QString&) {
            // An empty folder leaves the field as it was.
            if (!folder.isEmpty()) edtFolder->setText(folder);
        });
    });
    edtFolder = folderRow.Field;
    edtFolder->setMinimumWidth(320);
    spinThreads = new QSpinBox(this);
    spinThreads->setObjectName(QStringLiteral("spinBodiesThreads"));
    spinThreads->setRange(1, 16);
    // The spin box also holds the value to its range, so 20 becomes 16.
    spinThreads->setValue(std::max(1, last.Threads));
    spinThreads->setSuffix(QStringLiteral(" at a time"));

    auto* which = new QVBoxLayout;
    which->addWidget(rbSelected);
    which->addWidget(rbAll);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Bodies:"), which);
    form->addRow(QStringLiteral("As:"), cbKind);
    form->addRow(QStringLiteral("Into:"), folderRow.Layout);
    form->addRow(QStringLiteral("Bodies:"), spinThreads);
    QDialogButtonBox* buttons = MakeOkCancel(this, "bbExportBodies", QStringLiteral("Export"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

BodiesExportChoice BodiesExportDialog::Choice() const {
    BodiesExportChoice choice;
    choice.SelectedOnly = rbSelected->isChecked();
    choice.Kind = cbKind->currentIndex() == 1 ? velmora::ExportKind::PlainBmp : velmora::ExportKind::MulPatcher;
    choice.Folder = edtFolder->text();
    choice.Threads = spinThreads->value();
    return choice;
}
