// The "Export bodies..." dialog: the selected bodies or all of them, as MulPatcher
// folders (with the animation type chosen in the window) or plain BMPs, into a folder.
#pragma once

#include <QDialog>

#include "bodiesexportchoice.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QSpinBox;

class BodiesExportDialog : public QDialog {
    Q_OBJECT
public:
    BodiesExportDialog(const QStringList& selected, int bodyCount, const BodiesExportChoice& last,
                       QWidget* parent = nullptr);
    BodiesExportChoice Choice() const;

private:
    QRadioButton* rbSelected = nullptr;
    QRadioButton* rbAll = nullptr;
    QComboBox* cbKind = nullptr;
    QLineEdit* edtFolder = nullptr;
    QSpinBox* spinThreads = nullptr;
};
