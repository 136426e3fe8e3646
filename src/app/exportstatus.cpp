/*
 * Turns export results into status sentences that stop at "to" or "in", ready for the folder to
 * follow. Both public functions share one phrase builder for the counts and differ in how they
 * word a finished, cancelled or failed run.
 */
#include "exportstatus.h"

#include <QStringList>
#include <cstdint>

namespace {

QString Plural(std::int64_t count, const char* one, const char* many) {
    return QStringLiteral("%1 %2").arg(count).arg(QLatin1String(count == 1 ? one : many));
}

// "860 pictures, 110 palettes and liste.txt": what a body export wrote.
QString WrittenText(std::int64_t pictures, std::int64_t palettes, std::size_t lists, bool mulPatcher) {
    // With 1 picture, 0 palettes, 3 lists and mulPatcher set, this gives "1 picture, 0 palettes
    // and 3 liste.txt files"; a lone part is returned as it is.
    QStringList parts{Plural(pictures, "picture", "pictures")};
    if (mulPatcher) parts.append(Plural(palettes, "palette", "palettes"));
    if (lists == 1) parts.append(QStringLiteral("liste.txt"));
    else if (lists > 1) parts.append(QStringLiteral("%1 liste.txt files").arg(lists));
    if (parts.size() == 1) return parts.front();
    const QString last = parts.takeLast();
    return parts.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

}  // namespace

QString BodyExportStatus(const velmora::BodyExportResult& result, velmora::ExportKind kind) {
    const bool patcher = kind == velmora::ExportKind::MulPatcher;
    switch (result.Outcome) {
        case velmora::ExportOutcome::Done:
            // A liste.txt is counted for a finished MulPatcher export alone; the other outcomes
            // pass 0.
            return QStringLiteral("Exported %1 to")
                .arg(WrittenText(result.Progress.FramesDone, result.PalettesWritten, patcher ? 1 : 0, patcher));
        case velmora::ExportOutcome::Cancelled:
            return QStringLiteral("Export cancelled: %1 of %2 pictures written (no liste.txt) in")
                .arg(WrittenText(result.Progress.FramesDone, result.PalettesWritten, 0, patcher))
                .arg(result.Progress.FramesTotal);
        case velmora::ExportOutcome::Failed:
            break;
    }
    return QStringLiteral("Export failed after %1 in")
        .arg(WrittenText(result.Progress.FramesDone, result.PalettesWritten, 0, patcher));
}

QString BodiesExportStatus(const BodiesExportOutcome& outcome, velmora::ExportKind kind) {
    const QString written =
        WrittenText(outcome.Pictures, outcome.Palettes, outcome.ListsWritten, kind == velmora::ExportKind::MulPatcher);
    const QString bodies = Plural(std::int64_t(outcome.Bodies), "body", "bodies");
    // Cancelled is tested before Failed, so a cancelled run does not mention its failures. Outside
    // MulPatcher, 20 pictures, no lists, 3 bodies and 1 failure read "Exported 20 pictures of 3
    // bodies; 1 failed (see the log) in".
    if (outcome.Summary.Cancelled)
        return QStringLiteral("Export cancelled: %1 of %2 written (bodies not finished have no liste.txt) in").arg(written, bodies);
    if (outcome.Summary.Failed > 0)
        return QStringLiteral("Exported %1 of %2; %3 failed (see the log) in").arg(written, bodies).arg(outcome.Summary.Failed);
    return QStringLiteral("Exported %1 to").arg(written);
}
