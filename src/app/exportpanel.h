// The window's part of a running folder export: the progress row that stands in for the
// root row while it runs, the job on its worker thread, and the controls it disabled.
#pragma once

#include <QPointer>
#include <memory>
#include <vector>

#include "core/render/rendersettings.h"
#include "exportjob.h"

class QAction;
class QProgressBar;
class QPushButton;
class QTimer;
class QWidget;

struct ExportPanel {
    QProgressBar* Progress = nullptr;
    QPushButton* Cancel = nullptr;
    QTimer* Refresh = nullptr;  // follows the export at the screen's pace
    std::unique_ptr<ExportJob> Job;
    velmora::RenderSettings Settings;  // the export's, for showing its last frame
    std::vector<QPointer<QWidget>> DisabledWidgets;
    std::vector<QPointer<QAction>> DisabledActions;
    std::vector<QPointer<QWidget>> HiddenWidgets;

    ~ExportPanel();
};
