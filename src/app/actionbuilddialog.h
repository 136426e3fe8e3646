// The "Build action from frames..." dialog: the pictures (a sheet's JSON or a folder of
// frames), the anchor when the input does not give one, edge pixels, dithering, frames
// cropped on purpose, the key colour of flattened pictures, and the BIN file to write.
#pragma once

#include <QDialog>

#include "actionbuildjob.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class ActionBuildDialog : public QDialog {
    Q_OBJECT
public:
    // Starts from `last` (the previous build's choices); a new output is suggested in
    // `outputFolder` for each input until the user edits the output.
    ActionBuildDialog(const ActionBuildRequest& last, const QString& outputFolder, QWidget* parent = nullptr);

    ActionBuildRequest Request() const;
    void SetInput(const QString& input);

    // Build: closes only when the input exists, the anchor (when given) reads as X,Y, the
    // key colour (when given) as RRGGBB and an output is named; otherwise the field is
    // marked and the dialog stays.
    void accept() override;

private:
    // Marks `field` with `why` (in its tooltip and below the fields), or unmarks it.
    void MarkField(QLineEdit* field, const QString& why);
    void InputChanged();
    void BrowseInputFile();
    void BrowseInputFolder();
    void BrowseOutput();

    QString outputFolder_;
    bool outputEdited_ = false;
    QLineEdit* edtInput = nullptr;
    QLineEdit* edtAnchor = nullptr;
    QLabel* lblAnchorNote = nullptr;
    QCheckBox* chkEdges = nullptr;
    QCheckBox* chkDither = nullptr;
    QCheckBox* chkPartial = nullptr;
    QCheckBox* chkCropped = nullptr;
    QLineEdit* edtKeyColour = nullptr;
    QLineEdit* edtOutput = nullptr;
    QPushButton* btnBuild = nullptr;
    QLabel* lblError = nullptr;
};
