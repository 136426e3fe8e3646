#include "clicommon.h"

#include <cstdio>
#include <filesystem>

#include "core/base/integertext.h"
#include "core/base/nametext.h"
#include "core/base/outputguard.h"
#include "core/library/animationsource.h"
#include "core/library/libraryinputs.h"
#include "cliargs.h"

namespace velmora::cli {

LoadedAnimation LoadAnimation(const std::string& file) {
    LoadedAnimation anim;
    const LoadResult result = LoadBinFile(file, anim);
    if (result.Status == LoadStatus::Loaded) return anim;
    std::error_code ec;
    throw LoadFailure(result, file, std::filesystem::is_directory(file, ec) ? "is a folder, not a BIN file" : "no such file");
}

InputAnimation LoadInputAnimation(const ParsedArgs& parsed, const std::string& input) {
    const std::optional<std::string> body = parsed.Value(kBodyOption);
    const std::optional<std::string> action = parsed.Value(kActionOption);
    if (!body && !action) return {LoadAnimation(input), input};
    if (!body || !action) throw UsageError(std::string(body ? kActionOption : kBodyOption) + " is missing: " +
                                           kBodyOption + " and " + kActionOption + " go together");
    const std::int32_t bodyId = ParseInteger(*body);
    const std::int32_t actionNumber = ParseInteger(*action);

    std::error_code ec;
    if (!std::filesystem::exists(input, ec)) throw Failure(input + ": no such library");
    const auto source = OpenAnimationSource(input);
    const std::string name = source->Describe(BodyFolderName(bodyId), ActionFileName(actionNumber));
    InputAnimation result{{}, name};
    const LoadResult loaded = source->Load(bodyId, actionNumber, result.Anim);
    if (loaded.Status == LoadStatus::Loaded) return result;
    if (loaded.Status == LoadStatus::NoFile)
        throw Error(ErrorCode::Missing, input + ": the library holds no action " + std::to_string(actionNumber) +
                                            " of body " + std::to_string(bodyId), input);
    throw LoadFailure(loaded, name, {});
}

void GuardOutputs(const ParsedArgs& parsed, const std::string& input, const std::vector<std::string>& files,
                  const std::vector<std::string>& folders) {
    try {
        OutputGuard guard;
        if (parsed.Value(kBodyOption) || parsed.Value(kActionOption)) {
            GuardLibraryInputs(input, guard);
        } else {
            guard.AddInputFile(input);
            if (!folders.empty()) guard.AddFolderOfInputFile(input);
        }
        for (const std::string& file : files) guard.CheckFile(file);
        for (const std::string& folder : folders) guard.CheckFolder(folder);
    } catch (const Error& e) {
        throw Failure(e.what());
    }
}

std::int32_t ParseInteger(const std::string& text) {
    if (auto value = TryStrToInt(text)) return *value;
    throw UsageError(NotAnIntegerMessage(text));
}

void CheckFrameIndex(const LoadedAnimation& anim, std::int32_t frame, const std::string& file) {
    if (frame >= 0 && frame < anim.FrameCount) return;
    throw Failure(file + ": frame " + std::to_string(frame) + " is out of range (the file has " +
                  std::to_string(anim.FrameCount) + (anim.FrameCount == 1 ? " frame)" : " frames)"));
}

void PrintOut(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stdout); }

void PrintError(std::string_view text) {
    std::string line = std::string(kToolName) + ": ";
    line += EscapeControlCharacters(text);  // a name in the message cannot forge a line
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace velmora::cli
