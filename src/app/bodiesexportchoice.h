// What "Export bodies..." asks the user: which bodies, as what, where, on how many threads.
#pragma once

#include <QString>

#include "core/export/bodyexport.h"

struct BodiesExportChoice {
    bool SelectedOnly = true;
    velmora::ExportKind Kind = velmora::ExportKind::MulPatcher;
    QString Folder;
    int Threads = 2;
};
