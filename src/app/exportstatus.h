// What a body export wrote, as the status bar says it before the folder's link:
// "Exported 860 pictures, 110 palettes and liste.txt to", or what a cancelled or failed
// export left.
#pragma once

#include <QString>

#include "bodyexportjob.h"
#include "core/export/bodyexport.h"

// One body (the tree's two export items).
QString BodyExportStatus(const velmora::BodyExportResult& result, velmora::ExportKind kind);
// Several bodies ("Export bodies...").
QString BodiesExportStatus(const BodiesExportOutcome& outcome, velmora::ExportKind kind);
