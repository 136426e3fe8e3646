// The "Export action as..." dialog: what to write (sprite sheet, GIF, WebP or PNG
// frames), which direction, the frame rate, the zoom, the spacing and where.
#pragma once

#include <QDialog>
#include <QString>

#include "actionexportjob.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

class ActionExportDialog : public QDialog {
    Q_OBJECT
public:
    // `stem` names the outputs ("000400_04"); they go into `folder` unless the user
    // chooses another place. `frameCount` tells which directions hold frames.
    ActionExportDialog(const QString& stem, const QString& folder, std::int32_t frameCount, QWidget* parent = nullptr);

    ActionExportRequest Request() const;
    // For tests and callers that preset a choice.
    void SetKind(ActionOutputKind kind);
    // Starts from `defaults`: kind, direction, frame rate, zoom and spacing.
    void StartFrom(const ActionExportRequest& defaults);

private:
    void KindChanged();
    void SuggestOutput();
    void BrowseOutput();
    ActionOutputKind Kind() const;

    QString stem_;
    QString folder_;
    std::int32_t frameCount_;
    bool outputEdited_ = false;
    QComboBox* cbKind = nullptr;
    QComboBox* cbDirection = nullptr;
    QSpinBox* spinFps = nullptr;
    QSpinBox* spinZoom = nullptr;
    QSpinBox* spinSpacing = nullptr;
    QLineEdit* edtOutput = nullptr;
    QPushButton* btnOutput = nullptr;
    QLabel* lblNote = nullptr;
};
