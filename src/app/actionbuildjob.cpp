#include "actionbuildjob.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <span>
#include <string>
#include <system_error>

#include "core/authoring/actioninput.h"
#include "core/base/filewrite.h"
#include "core/base/nametext.h"
#include "core/base/outputguard.h"
#include "core/base/types.h"
#include "core/library/libraryinputs.h"
#include "core/picture/actionbin.h"
#include "librarytree.h"

namespace {

namespace fs = std::filesystem;

QString Shown(const fs::path& path) {
    return QDir::toNativeSeparators(QString::fromStdString(velmora::EscapeControlCharacters(path.string())));
}

// The library, the input and every file it read (a sheet's picture too) are only read.
void CheckOutput(const fs::path& output, const fs::path& input, const velmora::BuildInput& read, const fs::path& libraryRoot) {
    velmora::OutputGuard guard;
    if (!libraryRoot.empty()) velmora::GuardLibraryInputs(libraryRoot, guard);
    guard.AddInputFile(input);
    velmora::GuardBuildInputs(read, guard);
    guard.CheckFile(output);
}

}  // namespace

std::optional<ActionBuildResult> RunActionBuild(const ActionBuildRequest& request, const fs::path& libraryRoot,
                                                const ActionBuildProgress& progress) {
    constexpr int kStages = 3;
    auto stage = [&progress](int done, const QString& text) { return !progress || progress(done, kStages, text); };
    if (request.Input.trimmed().isEmpty()) throw velmora::Error(velmora::ErrorCode::BadValue, "No input was chosen: a sheet's JSON or a folder of frames.");
    if (request.Output.trimmed().isEmpty()) throw velmora::Error(velmora::ErrorCode::BadValue, "No output was chosen.");
    const fs::path input = PathFromText(request.Input);
    const fs::path output = PathFromText(request.Output);
    velmora::BuildInputOptions inputOptions;
    if (!request.Anchor.trimmed().isEmpty()) inputOptions.Anchor = velmora::ParseAnchor(request.Anchor.trimmed().toStdString());

    if (!stage(0, QStringLiteral("Reading %1").arg(Shown(input)))) return std::nullopt;
    const velmora::BuildInput read = velmora::ReadBuildInput(input, inputOptions);
    CheckOutput(output, input, read, libraryRoot);

    if (!stage(1, QStringLiteral("Building %1 frames").arg(read.Frames.size()))) return std::nullopt;
    velmora::ActionBuildOptions options;
    options.Edges = request.Edges;
    options.Dither = request.Dither;
    options.AllowPartialDirections = request.AllowPartialDirections;
    options.Box = read.Box;
    const velmora::BuiltAction built = velmora::BuildActionBin(read.Frames, options);

    if (!stage(2, QStringLiteral("Writing %1").arg(Shown(output)))) return std::nullopt;
    // The suggested output is a body folder of its own, made when missing.
    if (output.has_parent_path()) {
        std::error_code ec;
        fs::create_directories(output.parent_path(), ec);
        if (ec) throw velmora::Error(velmora::ErrorCode::Write, "Cannot create folder \"" + output.parent_path().string() + "\". " + ec.message());
    }
    velmora::WriteWholeFile(output, {std::as_bytes(std::span(built.File.data(), built.File.size()))});
    stage(3, QString());

    ActionBuildResult result;
    result.Output = QDir::toNativeSeparators(request.Output);
    const std::size_t frames = read.Frames.size();
    result.Summary = QStringLiteral("Built %1 from the %2 %3: %4 %5, %6")
                         .arg(Shown(output), QString::fromStdString(read.Kind), Shown(input))
                         .arg(frames)
                         .arg(frames == 1 ? QStringLiteral("frame") : QStringLiteral("frames"),
                              QString::fromStdString(velmora::ColourReport(built)));
    for (const std::string& warning : built.Warnings)
        result.Warnings.append(QStringLiteral("%1: warning: %2").arg(Shown(output), QString::fromStdString(warning)));
    return result;
}

QString SuggestedBuildOutput(const QString& input, const QString& folder) {
    const QFileInfo info(QDir::cleanPath(input));
    static const QRegularExpression action(QStringLiteral("^(\\d+)_(\\d+)(?:_|$)"));
    const QString name = info.isDir() ? info.fileName() : info.completeBaseName();
    const QRegularExpressionMatch match = action.match(name);
    const QDir into(folder);
    if (match.hasMatch()) return into.filePath(match.captured(1) + QLatin1Char('/') + match.captured(2) + QStringLiteral(".bin"));
    return into.filePath((name.isEmpty() ? QStringLiteral("action") : name) + QStringLiteral(".bin"));
}

bool InLibraryLayout(const QString& file) {
    static const QRegularExpression digits(QStringLiteral("^\\d+$"));
    const QFileInfo info(file);
    return info.suffix().compare(QLatin1String("bin"), Qt::CaseInsensitive) == 0 &&
           digits.match(info.completeBaseName()).hasMatch() && digits.match(info.absoluteDir().dirName()).hasMatch();
}

bool AnchorNeeded(const QString& input) {
    const QFileInfo info(input);
    if (info.isDir()) return QDir(input).entryList({QStringLiteral("*.json")}, QDir::Files).isEmpty();
    if (!info.isFile() || info.size() > (std::int64_t(64) << 20)) return false;
    QFile file(input);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray text = file.readAll().toLower();
    const bool aseprite = text.contains("\"frametags\"");
    return aseprite && !text.contains("\"origin\"") && !text.contains("\"pivot\"");
}
