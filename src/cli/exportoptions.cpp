#include "exportoptions.h"

#include <unistd.h>

#include <csignal>
#include <cstdio>

#include "core/base/integertext.h"
#include "clicommon.h"
#include "renderoptions.h"

namespace velmora::cli {

namespace {

AnimationType ParseType(const std::string& word) {
    for (AnimationType type : kAnimationTypes)
        if (TypeWord(type) == word) return type;
    throw UsageError("unknown animation type '" + word + "' (" + AnimationTypeList(", ", " or ") + ")");
}

}  // namespace

std::string AnimationTypeList(std::string_view separator, std::string_view last, bool markDefault) {
    std::string list;
    for (std::size_t i = 0; i < kAnimationTypes.size(); ++i) {
        if (i > 0) list += i + 1 == kAnimationTypes.size() ? last : separator;
        list += TypeWord(kAnimationTypes[i]);
        if (markDefault && kAnimationTypes[i] == ExportChoice{}.Type) list += " (default)";
    }
    return list;
}

ExportChoice ReadExportChoice(const ParsedArgs& parsed) {
    ExportChoice choice;
    const bool mulpatcher = parsed.HasFlag("--mulpatcher");
    const bool bmp = parsed.HasFlag("--bmp");
    if (mulpatcher == bmp) throw UsageError("choose one of --mulpatcher and --bmp");
    choice.Kind = mulpatcher ? ExportKind::MulPatcher : ExportKind::PlainBmp;
    if (auto type = parsed.Value("--type")) {
        if (bmp) throw UsageError("--type applies to --mulpatcher only");
        choice.Type = ParseType(*type);
    }
    choice.Settings = ReadRenderSettings(parsed);
    choice.Output = RequireValue(parsed, "-o");
    if (choice.Output.empty()) throw UsageError("the output folder is empty");
    return choice;
}

BodyExportRequest RequestOf(const ExportChoice& choice) {
    BodyExportRequest request;
    request.Kind = choice.Kind;
    request.Type = choice.Type;
    request.Settings = choice.Settings;
    request.OutputRoot = choice.Output;
    return request;
}

std::string BodyOfLibrary(const ScanResult& scan, const std::string& root, const std::string& asked) {
    if (!TryStrToInt(asked)) throw Failure(NotAnIntegerMessage(asked));
    if (std::optional<std::string> body = FindBodyNode(scan.Roots, asked)) return *body;
    const std::string body = std::to_string(*TryStrToInt(asked));
    if (!scan.Completed) throw Failure(root + ": the scan stopped before body " + body + " (" + scan.Text() + ")");
    throw Failure(root + ": the library holds no body " + body);
}

TerminalProgressLine::TerminalProgressLine() : shown_(isatty(STDERR_FILENO) == 1), start_(Clock::now()) {}

double TerminalProgressLine::ElapsedSeconds() const {
    return std::chrono::duration<double>(Clock::now() - start_).count();
}

bool TerminalProgressLine::DueForRedraw(bool force) {
    const auto now = Clock::now();
    if (!force && now - drawn_ < std::chrono::milliseconds(100)) return false;
    drawn_ = now;
    return true;
}

void TerminalProgressLine::Draw(const std::string& text) {
    if (!shown_) return;
    std::fputs(("\r" + text).c_str(), stderr);
    visible_ = true;
}

void TerminalProgressLine::Clear() {
    if (!visible_) return;
    std::fputs("\r\033[K", stderr);
    visible_ = false;
}

std::string ProgressBarCells(int filled) {
    filled = filled < 0 ? 0 : filled > kProgressBarCells ? kProgressBarCells : filled;
    return "[" + std::string(std::size_t(filled), '#') + std::string(std::size_t(kProgressBarCells - filled), '.') + "]";
}

}  // namespace velmora::cli
