/*
 * Handles the options of commands that export a library's animations, from their declaration to
 * the request for one body. AddExportOptions declares them, OneKindOfExport and OutputFolderNamed
 * check the call, ExportChoiceOf reads it and RequestOf turns the result into a request. The
 * checks have to come first, since ExportChoiceOf takes a missing --mulpatcher to mean plain BMP.
 * The rest finds the asked body in a scan and draws progress on standard error.
 */
#include "exportoptions.h"

#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>

#include "core/base/actionlocation.h"
#include "core/base/integertext.h"
#include "clicommon.h"
#include "renderoptions.h"

namespace velmora::cli {

namespace {

constexpr const char* kMulPatcherOption = "--mulpatcher";
constexpr const char* kBmpOption = "--bmp";
constexpr const char* kTypeOption = "--type";

}  // namespace

void OneKindOfExport(const Call& call) {
    // The two are equal when both or neither were given, so one comparison refuses both cases.
    if (call.Has(kMulPatcherOption) == call.Has(kBmpOption)) throw UsageError("choose one of --mulpatcher and --bmp");
    if (call.Has(kTypeOption) && call.Has(kBmpOption)) throw UsageError("--type applies to --mulpatcher only");
}

void OutputFolderNamed(const Call& call) {
    // Catches only an output given as an empty word; one that was not given passes.
    if (auto output = call.Find<std::string>(kOutputOption); output && output->empty())
        throw UsageError("the output folder is empty");
}

std::string AnimationTypeList(std::string_view separator, std::string_view last, bool markDefault) {
    std::string list;
    for (std::size_t i = 0; i < kAnimationTypes.size(); ++i) {
        // Words a, b and c with ", " and " or " give "a, b or c". A single word gets no separator.
        if (i > 0) list += i + 1 == kAnimationTypes.size() ? last : separator;
        list += TypeWord(kAnimationTypes[i]);
        if (markDefault && kAnimationTypes[i] == ExportChoice{}.Type) list += " (default)";
    }
    return list;
}

void AddExportOptions(CLI::App& app, const std::string& outputHelp, void (*afterOutput)(CLI::App& app),
                      const std::string& mulpatcherHelp) {
    AddOutput(app, "OUTDIR", outputHelp);
    // Options show in the help in the order declared, so this hook lets a caller place its own
    // right after the output.
    if (afterOutput) afterOutput(app);
    AddFlag(app, kMulPatcherOption, mulpatcherHelp);
    std::vector<Choice> types;
    for (AnimationType type : kAnimationTypes) types.push_back({std::string(TypeWord(type)), std::int32_t(type)});
    AddChoice(app, kTypeOption, "TYPE", types, std::int32_t(ExportChoice{}.Type),
              AnimationTypeList(", ", " or ", true) + "; for --mulpatcher",
              "unknown animation type '{value}' (" + AnimationTypeList(", ", " or ") + ")");
    AddFlag(app, kBmpOption, "write the plain BMP frames");
    AddRenderOptions(app);
}

ExportChoice ExportChoiceOf(const Call& call) {
    ExportChoice choice;
    choice.Kind = call.Has(kMulPatcherOption) ? ExportKind::MulPatcher : ExportKind::PlainBmp;
    // Without --type the member's own default stays, which is also the default declared for the
    // option.
    if (auto type = call.Find<AnimationType>(kTypeOption)) choice.Type = *type;
    choice.Settings = RenderSettingsOf(call);
    // Dereferenced without a test, so the output option must have been given.
    choice.Output = *call.Find<std::string>(kOutputOption);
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
    const std::optional<std::int32_t> number = BodyNumberOf(asked);
    // Text that is no body number is refused before the scan is searched.
    if (!number) throw Error(ErrorCode::BadValue, NotAnIntegerMessage(asked));
    // Comes before the test for a stopped scan: a body already found is good even when the scan
    // did not finish.
    if (std::optional<std::string> body = FindBodyNode(scan.Roots, asked)) return *body;
    const std::string body = std::to_string(*number);
    // In an unfinished scan a missing body proves nothing, so the reason for the stop is reported
    // instead, with its code or Internal when none was kept.
    if (!scan.Completed)
        throw Error(scan.Failure ? scan.Failure->Code() : ErrorCode::Internal,
                    root + ": the scan stopped before body " + body + " (" + scan.Text() + ")", root);
    throw Error(ErrorCode::Missing, root + ": the library holds no body " + body, root);
}

// Asked once, here: with standard error sent to a file or pipe, Draw does nothing.
TerminalProgressLine::TerminalProgressLine() : shown_(isatty(STDERR_FILENO) == 1), start_(Clock::now()) {}

double TerminalProgressLine::ElapsedSeconds() const {
    return std::chrono::duration<double>(Clock::now() - start_).count();
}

bool TerminalProgressLine::DueForRedraw(bool force) {
    const auto now = Clock::now();
    // Limits redrawing to about ten times a second. `drawn_` moves only when a redraw is granted,
    // so refused calls do not push the next one back.
    if (!force && now - drawn_ < std::chrono::milliseconds(100)) return false;
    drawn_ = now;
    return true;
}

void TerminalProgressLine::Draw(const std::string& text) {
    if (!shown_) return;
    // The carriage return goes back to the line's start, so each text is written over the last.
    std::fputs(("\r" + text).c_str(), stderr);
    visible_ = true;
}

void TerminalProgressLine::Clear() {
    // Only Draw sets `visible_`, so no escape sequence reaches an output that is not a terminal.
    if (!visible_) return;
    std::fputs("\r\033[K", stderr);
    visible_ = false;
}

std::string ProgressBarCells(int filled) {
    // Values outside the bar are pulled to its ends, which keeps the fill below between the
    // brackets.
    filled = filled < 0 ? 0 : filled > kProgressBarCells ? kProgressBarCells : filled;
    // Set in place: "[" + ... + "]" makes g++ 12 at -O3 warn (-Wrestrict) of an overlap that cannot be.
    std::string bar(std::size_t(kProgressBarCells) + 2, '.');
    bar.front() = '[';
    bar.back() = ']';
    std::fill_n(bar.begin() + 1, filled, '#');
    return bar;
}

}  // namespace velmora::cli
