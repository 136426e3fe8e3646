// What `export` and `export-all` share: the choice of export with its render settings
// and output folder, and a progress line on a terminal.
#pragma once

#include <atomic>
#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "core/export/bodyexport.h"
#include "core/library/actiontables.h"
#include "core/library/libraryscan.h"
#include "core/render/rendersettings.h"
#include "commandline.h"
#include "interrupt.h"

namespace velmora::cli {

struct ExportChoice {
    ExportKind Kind = ExportKind::MulPatcher;
    AnimationType Type = AnimationType::Monster;
    RenderSettings Settings;
    std::string Output;
};

// The animation types' words joined by `separator`, the last one after `last`
// ("monster|animal|sea", "monster, animal or sea"), the default marked when asked.
std::string AnimationTypeList(std::string_view separator, std::string_view last, bool markDefault = false);

// -o (`outputHelp`), then what `afterOutput` adds, then --mulpatcher (`mulpatcherHelp`),
// --type, --bmp and the render options.
void AddExportOptions(CLI::App& app, const std::string& outputHelp, void (*afterOutput)(CLI::App& app),
                      const std::string& mulpatcherHelp);
// The export commands' checks: the kind of export before any value is read, the output
// folder after every value.
void OneKindOfExport(const Call& call);
void OutputFolderNamed(const Call& call);

// The choice the call makes with those options.
ExportChoice ExportChoiceOf(const Call& call);

// The export request those choices make; its source, index and body are left to the caller.
BodyExportRequest RequestOf(const ExportChoice& choice);

// The body `asked` names, as the scan of the library `root` shows it ("100", "0100" and
// "000100" are one body, exported into the folder "000100" when that is its name). An
// Error when `asked` is no number or the library holds no such body (or the scan
// stopped before reaching it).
std::string BodyOfLibrary(const ScanResult& scan, const std::string& root, const std::string& asked);

// One line on standard error, redrawn in place; nothing when standard error is no terminal.
class TerminalProgressLine {
public:
    TerminalProgressLine();

    bool Shown() const { return shown_; }
    double ElapsedSeconds() const;
    // True when the line was last drawn at least a tenth of a second ago (or `force`).
    bool DueForRedraw(bool force);
    // Replaces the line with `text`.
    void Draw(const std::string& text);
    // Takes the line off the screen before other text goes to standard error.
    void Clear();

private:
    using Clock = std::chrono::steady_clock;
    bool shown_;
    bool visible_ = false;
    Clock::time_point start_;
    Clock::time_point drawn_{};
};

// "[######..................]": `filled` of 24 cells.
std::string ProgressBarCells(int filled);
inline constexpr int kProgressBarCells = 24;

}  // namespace velmora::cli
