/*
 * Turns the author's choices into a velmora build job and derives from an input's path and JSON
 * what the dialog can offer. RunActionBuild checks and translates the request, fills the guard,
 * builds, and words the result. SuggestedBuildOutput, InLibraryLayout and AnchorNeeded stand apart
 * from it: they answer questions about paths and inputs without building anything. Names are read
 * as body and action numbers through one helper, so the suggestion and the layout test agree on
 * what counts as a number.
 */
#include "actionbuildjob.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <optional>
#include <string>

#include "core/authoring/actionbuild.h"
#include "core/authoring/actioninput.h"
#include "core/base/actionlocation.h"
#include "core/base/nametext.h"
#include "core/library/libraryinputs.h"
#include "pathtext.h"

namespace {

namespace fs = std::filesystem;

// A file name may hold control characters; they are escaped so that a path cannot break up the
// message it appears in.
QString Shown(const fs::path& path) {
    return QDir::toNativeSeparators(QString::fromStdString(velmora::EscapeControlCharacters(path.string())));
}

}  // namespace

ActionBuildResult RunActionBuild(const ActionBuildRequest& request, const fs::path& libraryRoot,
                                 const velmora::WorkObserver& observer) {
    // Text of spaces alone counts as no choice. Both checks come before any path is made from the
    // text.
    if (request.Input.trimmed().isEmpty()) throw velmora::Error(velmora::ErrorCode::BadValue, "No input was chosen: a sheet's JSON or a folder of frames.");
    if (request.Output.trimmed().isEmpty()) throw velmora::Error(velmora::ErrorCode::BadValue, "No output was chosen.");
    velmora::ActionBuildJob job;
    job.Input = PathFromText(request.Input);
    job.Output = PathFromText(request.Output);
    // Left unset when blank, so the input's own anchor applies; the key colour below is likewise
    // set only when one is given.
    if (!request.Anchor.trimmed().isEmpty()) job.InputOptions.Anchor = velmora::ParseAnchor(request.Anchor.trimmed().toStdString());
    job.Options.Edges = request.Edges;
    job.Options.Dither = request.Dither;
    job.Options.AllowPartialDirections = request.AllowPartialDirections;
    job.InputOptions.CroppedFrames = request.CroppedFrames;
    if (!request.KeyColour.trimmed().isEmpty()) job.Options.KeyColour = velmora::ParseKeyColour(request.KeyColour.trimmed().toStdString());
    // The library shown and the input as named are only read.
    if (!libraryRoot.empty()) velmora::GuardLibraryInputs(libraryRoot, job.Guard);
    // The guard must be complete before BuildActionFile gets the job, since it is what keeps the
    // output off the files being read.
    job.Guard.AddInputFile(job.Input);
    job.MakeOutputFolder = true;

    const velmora::ActionBuildSummary built = velmora::BuildActionFile(job, observer);

    ActionBuildResult result;
    result.Output = QDir::toNativeSeparators(request.Output);
    result.Summary = QStringLiteral("Built %1 from the %2 %3: %4 %5, %6")
                         .arg(Shown(job.Output), QString::fromStdString(built.Kind), Shown(job.Input))
                         .arg(built.Frames)
                         .arg(built.Frames == 1 ? QStringLiteral("frame") : QStringLiteral("frames"),
                              QString::fromStdString(built.Colours));
    for (const std::string& warning : built.Warnings)
        result.Warnings.append(QStringLiteral("%1: warning: %2").arg(Shown(job.Output), QString::fromStdString(warning)));
    return result;
}

namespace {

// The body and action a JSON that Velmora wrote names in its "source" (for a frames
// folder, the JSON inside it): "000400/04.bin", or nothing.
QString SourceOfJson(const QFileInfo& input) {
    QString json = input.absoluteFilePath();
    if (input.isDir()) {
        const QStringList found = QDir(json).entryList({QStringLiteral("*.json")}, QDir::Files);
        // With several JSON files nothing tells which one describes the frames, so only a single
        // one is believed.
        if (found.size() != 1) return {};
        json = QDir(json).filePath(found.front());
    }
    // Only a plain file is read: a pipe would never end.
    if (!QFileInfo(json).isFile()) return {};
    QFile file(json);
    // The limit is 64 MiB (64 * 1048576 = 67108864 bytes), tested before opening because the whole
    // file is read into memory.
    if (file.size() > (std::int64_t(64) << 20) || !file.open(QIODevice::ReadOnly)) return {};
    // No step here needs its own error check: text that is not JSON gives an empty object, a
    // missing "source" gives another, and the missing numbers are then caught by the isDouble
    // test.
    const QJsonObject source = QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("source")).toObject();
    const QJsonValue body = source.value(QStringLiteral("body"));
    const QJsonValue action = source.value(QStringLiteral("action"));
    if (!body.isDouble() || !action.isDouble()) return {};
    // toInt falls back to -1 for a number that is not whole or does not fit, so a body of 4.5 is
    // turned down below together with negative ones.
    const int b = body.toInt(-1);
    const int a = action.toInt(-1);
    if (b < 0 || a < 0) return {};
    return QString::fromStdString(velmora::ActionLocation::Of(b, a).RelativePath());
}

// The flag picks the parser: true reads the text as a body folder's name, false as an action's.
// Nothing comes back when the text is not such a name.
std::optional<std::int32_t> NumberOfName(const QString& text, bool body) {
    const std::string name = QFile::encodeName(text).toStdString();
    return body ? velmora::BodyNumberOf(name) : velmora::ActionNumberOf(name);
}

// The action a name starting as the exports name one gives ("000400_04", "000400_04_sheet"
// or "000400_04_d0_00"), at the library's own names: a build into it gives a library the
// scan reads.
QString ActionOfName(const QString& name) {
    // For "000400_04_d0_00" the underscores are found at 6 and 9, so the body is "000400" and the
    // action the two characters from 7, "04". In "400_4" there is no second underscore, and the
    // length -1 takes the rest of the name.
    const qsizetype bodyEnd = name.indexOf(QLatin1Char('_'));
    if (bodyEnd < 0) return {};
    const qsizetype actionEnd = name.indexOf(QLatin1Char('_'), bodyEnd + 1);
    const std::optional<std::int32_t> body = NumberOfName(name.left(bodyEnd), true);
    const std::optional<std::int32_t> action =
        NumberOfName(name.mid(bodyEnd + 1, actionEnd < 0 ? -1 : actionEnd - bodyEnd - 1), false);
    if (!body || !action || *body < 0 || *action < 0) return {};
    return QString::fromStdString(velmora::ActionLocation::Of(*body, *action).RelativePath());
}

}  // namespace

QString SuggestedBuildOutput(const QString& input, const QString& folder) {
    // cleanPath drops a trailing slash; with it, fileName() of a folder would be empty and the
    // suggestion would lose the folder's name.
    const QFileInfo info(QDir::cleanPath(input));
    // Only the last suffix goes, and only from a file: "walk.v2.json" gives "walk.v2", while a
    // folder "walk.v2" keeps its full name.
    const QString name = info.isDir() ? info.fileName() : info.completeBaseName();
    const QDir into(folder);
    // What the JSON names wins over the file's name, which the user may have changed.
    if (const QString source = SourceOfJson(info); !source.isEmpty()) return into.filePath(source);
    if (const QString action = ActionOfName(name); !action.isEmpty()) return into.filePath(action);
    // The fallback for names that are not numbers: "walk.json" gives "walk.bin", and an empty
    // input gives "action.bin".
    return into.filePath((name.isEmpty() ? QStringLiteral("action") : name) + QStringLiteral(".bin"));
}

// Judged from the path's text alone, so it also works for an output that does not exist yet.
bool InLibraryLayout(const QString& file) {
    const QFileInfo info(file);
    return info.suffix().compare(QLatin1String("bin"), Qt::CaseInsensitive) == 0 &&
           NumberOfName(info.completeBaseName(), false) && NumberOfName(info.absoluteDir().dirName(), true);
}

bool AnchorNeeded(const QString& input) {
    const QFileInfo info(input);
    // One JSON or more in the folder is enough for the answer no; its content is not looked at
    // here.
    if (info.isDir()) return QDir(input).entryList({QStringLiteral("*.json")}, QDir::Files).isEmpty();
    // A missing, oversized or unreadable input answers false: the author is not asked for an
    // anchor on a guess.
    if (!info.isFile() || info.size() > (std::int64_t(64) << 20)) return false;
    QFile file(input);
    if (!file.open(QIODevice::ReadOnly)) return false;
    // A plain text search stands in for parsing. Lower case makes "frameTags" and "Origin" match,
    // and the quotes in the patterns keep longer words from matching.
    const QByteArray text = file.readAll().toLower();
    const bool aseprite = text.contains("\"frametags\"");
    return aseprite && !text.contains("\"origin\"") && !text.contains("\"pivot\"");
}
