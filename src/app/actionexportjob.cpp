/*
 * Turns an export request into the core's own form and has the core write it, returning the text
 * the core hands back. An empty output stops the work before anything is converted.
 */
#include "actionexportjob.h"

#include <QDir>
#include <QFileInfo>
#include <filesystem>

#include "core/base/types.h"
#include "pathtext.h"

QString SheetJsonPath(const QString& sheetPath) {
    // Just the last suffix is dropped: out/walk.v2.png gives out/walk.v2.json.
    const QFileInfo info(sheetPath);
    return info.dir().filePath(info.completeBaseName() + QStringLiteral(".json"));
}

QString RunActionExport(const ActionExportJob& job, const velmora::WorkObserver& observer) {
    const ActionExportRequest& r = job.Request;
    if (r.Output.trimmed().isEmpty()) throw velmora::Error(velmora::ErrorCode::BadValue, "No output was chosen.");
    velmora::ActionOutputRequest request;
    request.Kind = r.Kind;
    request.Direction = r.Direction;
    request.FramesPerSecond = r.FramesPerSecond;
    request.Zoom = r.Zoom;
    request.Spacing = r.Spacing;
    request.Output = PathFromText(r.Output);
    // Other kinds leave SheetJson at its default.
    if (r.Kind == ActionOutputKind::SpriteSheet) request.SheetJson = PathFromText(SheetJsonPath(r.Output));
    request.LibraryRoot = job.LibraryRoot;
    return QString::fromStdString(velmora::WriteActionOutput(job.Animation, job.Origin, job.Settings, request, observer));
}

