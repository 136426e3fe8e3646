/*
 * Holds the steps that commands put around their own work: declaring the output and library
 * options, loading the input, guarding the outputs and printing. LibraryActionOf decides whether
 * INPUT is a BIN file or a library, and both LoadInputAnimation and GuardOutputs ask it, so the
 * loading and the guarding agree on what is read. Failures are thrown as Error with a text that
 * names the input. The print functions escape control characters before the text reaches the
 * terminal.
 */
#include "clicommon.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "core/base/integertext.h"
#include "core/base/nametext.h"
#include "core/base/outputguard.h"
#include "core/library/animationsource.h"
#include "core/library/libraryinputs.h"

namespace velmora::cli {

namespace {

constexpr const char* kBodyOption = "--body";
constexpr const char* kActionOption = "--action";

}  // namespace

// Equal answers mean both or neither were given, and both are fine. Otherwise the message names
// the absent one: --body alone gives "--action is missing: --body and --action go together".
void BodyAndActionGoTogether(const Call& call) {
    if (call.Has(kBodyOption) == call.Has(kActionOption)) return;
    throw UsageError(std::string(call.Has(kBodyOption) ? kActionOption : kBodyOption) + " is missing: " +
                     kBodyOption + " and " + kActionOption + " go together");
}

// Commands look the value up through kOutputOption, "-o", so that name has to stay in the list
// here and in AddOutputFile.
CLI::Option* AddOutput(CLI::App& app, const std::string& valueName, const std::string& help) {
    return AddPath(app, "-o,--output", valueName, help)->required();
}

CLI::Option* AddOutputFile(CLI::App& app, const std::string& valueName, const std::vector<std::string>& extensions,
                           const std::string& help, const std::string& otherwise) {
    return AddExtension(app, "-o,--output", valueName, extensions, help, otherwise)->required();
}

// Joined shows --action inside the value name of --body and leaves its own help text empty;
// Separate gives each option its own text. Both read the same two integers.
void AddLibraryInput(CLI::App& app, LibraryInputRows rows) {
    const bool joined = rows == LibraryInputRows::Joined;
    AddInteger(app, kBodyOption, joined ? "B --action A" : "B",
               joined ? "read action A of body B from the library INPUT, a folder\n"
                        "of extracted files, a folder of AnimationFrame*.uop\n"
                        "archives, or one .uop archive"
                      : "with --action A: read action A of body B from the library INPUT, a\n"
                        "folder of extracted files, a folder of AnimationFrame*.uop\n"
                        "archives, or one .uop archive");
    AddInteger(app, kActionOption, "A", joined ? "" : "see --body");
}

LoadedAnimation LoadAnimation(const std::string& file) {
    LoadedAnimation anim;
    const LoadResult result = LoadAction(file, anim);
    if (result.Status == LoadStatus::Loaded) return anim;
    std::error_code ec;
    // The folder test only picks the wording once the load has failed. With an error code it does
    // not throw: a path that cannot be examined counts as "no such file".
    throw LoadFailure(result, file, std::filesystem::is_directory(file, ec) ? "is a folder, not a BIN file" : "no such file");
}

std::optional<LibraryAction> LibraryActionOf(const Call& call) {
    // A command without --action (export-all) has a --body of its own.
    if (!call.Has(kActionOption)) return std::nullopt;
    const std::optional<std::int32_t> body = call.Find<std::int32_t>(kBodyOption);
    if (!body) return std::nullopt;
    // The dereference relies on the Has check above; --body may still be absent there, which is
    // why it is tested on its own.
    return LibraryAction{*body, *call.Find<std::int32_t>(kActionOption)};
}

InputAnimation LoadInputAnimation(const Call& call, const std::string& input) {
    const std::optional<LibraryAction> asked = LibraryActionOf(call);
    if (!asked) return {LoadAnimation(input), input};

    std::error_code ec;
    // Checked before the source is opened, so a mistyped path gets this message and the code
    // Missing.
    if (!std::filesystem::exists(input, ec)) throw Error(ErrorCode::Missing, input + ": no such library", input);
    const auto source = OpenAnimationSource(input);
    const std::string name = source->Describe(BodyFolderName(asked->Body), ActionFileName(asked->Action));
    InputAnimation result{{}, name};
    const LoadResult loaded = source->Load(asked->Body, asked->Action, result.Anim);
    if (loaded.Status == LoadStatus::Loaded) return result;
    // An absent action is told apart from one that is there but fails to load: the first names the
    // library, body and action, the second goes through LoadFailure with the source's own
    // description.
    if (loaded.Status == LoadStatus::NoFile)
        throw Error(ErrorCode::Missing, input + ": the library holds no action " + std::to_string(asked->Action) +
                                            " of body " + std::to_string(asked->Body), input);
    throw LoadFailure(loaded, name, {});
}

// Everything that is read must be registered with the guard before the first output is checked, so
// the two loops stay last.
void GuardOutputs(const Call& call, const std::string& input, const std::vector<std::string>& files,
                  const std::vector<std::string>& folders) {
    OutputGuard guard;
    if (LibraryActionOf(call)) {
        GuardLibraryInputs(input, guard);
        // No scan lists the library for one action: its folders as a scan would find them,
        // since a second mount of one leads out of the library upwards.
        std::vector<std::filesystem::path> read;
        std::error_code ec;
        // When INPUT is a single archive the iterator fails at once and the list stays empty. The
        // separate typeEc keeps one entry that cannot be examined from ending the walk, which
        // stops on ec.
        for (std::filesystem::directory_iterator it(input, ec), end; !ec && it != end; it.increment(ec)) {
            std::error_code typeEc;
            if (it->is_directory(typeEc)) read.push_back(it->path());
        }
        guard.AddReadFolders(input, read);
    } else {
        guard.AddInputFile(input);
        // Needed only for folder outputs; a single output file may lie beside the BIN file.
        if (!folders.empty()) guard.AddFolderOfInputFile(input);
    }
    for (const std::string& file : files) guard.CheckFile(file);
    for (const std::string& folder : folders) guard.CheckFolder(folder);
}

void CheckFrameIndex(const LoadedAnimation& anim, std::int32_t frame, const std::string& file) {
    // With 10 frames, 0 to 9 pass and 10 is refused; an animation without frames refuses every
    // index.
    if (frame >= 0 && frame < anim.FrameCount) return;
    throw Error(ErrorCode::BadValue,
                file + ": frame " + std::to_string(frame) + " is out of range (the file has " +
                    std::to_string(anim.FrameCount) + (anim.FrameCount == 1 ? " frame)" : " frames)"),
                file);
}

void PrintOut(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t start = 0; start < text.size();) {
        // find gives npos after the last line end, and min turns that into the text's size. "a\nb"
        // becomes "a", a line end, then "b" with none added.
        const std::size_t end = std::min(text.find('\n', start), text.size());
        out += EscapeControlCharacters(text.substr(start, end - start));
        if (end < text.size()) out += '\n';
        start = end + 1;
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
}

void PrintLine(std::string_view line) {
    std::string out = EscapeControlCharacters(line);
    out += '\n';
    std::fwrite(out.data(), 1, out.size(), stdout);
}

void PrintError(std::string_view text) {
    std::string line = std::string(kToolName) + ": ";
    // The line end is added after the escaping, so the one that closes the message is the only
    // real one.
    line += EscapeControlCharacters(text);  // a name in the message cannot forge a line
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace velmora::cli
