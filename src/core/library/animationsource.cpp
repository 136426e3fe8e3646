/*
 * Decides whether a library root is read as UOP archives or as extracted files, and implements the
 * extracted-files source. There, each lookup turns a body name and an action name into a path
 * under the root, then loads, measures, tests or prints that path. Nothing is cached, so answers
 * follow the disk at the time of the call.
 */
#include "core/library/animationsource.h"

#include <system_error>
#include <utility>

#include "core/base/actionlocation.h"
#include "core/base/outputguard.h"
#include "core/library/uopsource.h"

namespace velmora {

ScanResult FolderAnimationSource::Scan(AnimIndex& index, const WorkObserver& observer) const {
    return ScanLibrary(root_, index, observer);
}

std::filesystem::path FolderAnimationSource::ActionPath(std::string_view bodyName,
                                                        std::string_view actionName) const {
    // Names are joined as they stand (raw bytes of the listing), never re-encoded.
    std::filesystem::path path = root_;
    // An empty body name puts the action file directly under the root.
    if (!bodyName.empty()) path /= std::filesystem::path(std::string(bodyName));
    path /= std::filesystem::path(std::string(actionName));
    return path;
}

LoadResult FolderAnimationSource::Load(std::string_view bodyName, std::string_view actionName,
                                       LoadedAnimation& anim) const {
    // The body folder read, for a command that writes: it may be a link out of the root.
    if (OutputSessionOpen() && !bodyName.empty()) {
        // Checked before LoadAction opens the file, and only while an output session is open; with
        // no body name there is no subfolder to check.
        const std::filesystem::path body[] = {root_ / std::filesystem::path(std::string(bodyName))};
        GuardReadFolders(root_, body);
    }
    return LoadAction(ActionPath(bodyName, actionName), anim);
}

std::uint64_t FolderAnimationSource::LoadLength(std::string_view bodyName, std::string_view actionName) const {
    std::error_code ec;
    const std::uintmax_t length = std::filesystem::file_size(ActionPath(bodyName, actionName), ec);
    // The error_code overload keeps a missing file from throwing; failure becomes 0, the value for
    // "cannot tell".
    return ec ? 0 : std::uint64_t(length);
}

bool FolderAnimationSource::Holds(std::string_view bodyName, std::string_view actionName) const {
    std::error_code ec;
    const auto status = std::filesystem::status(ActionPath(bodyName, actionName), ec);
    // Tests existence rather than length, so an empty file still counts as held, unlike with the
    // base class default. A failed status query reads as not existing.
    return std::filesystem::exists(status) && !std::filesystem::is_directory(status);
}

std::string FolderAnimationSource::Describe(std::string_view bodyName, std::string_view actionName) const {
    return ActionPath(bodyName, actionName).string();
}

namespace {

// A folder with a numeric subfolder is an extracted library, whatever else lies in it.
bool HasBodyFolder(const std::filesystem::path& folder) {
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        // A separate error code, so an entry whose type cannot be read is passed over without
        // ending the loop, which stops on `ec`.
        std::error_code typeEc;
        if (it->is_directory(typeEc) && BodyNumberOf(it->path().filename().string())) return true;
    }
    return false;
}

}  // namespace

std::unique_ptr<AnimationSource> OpenAnimationSource(const std::filesystem::path& root) {
    std::error_code ec;
    const auto status = std::filesystem::status(root, ec);
    if (std::filesystem::is_regular_file(status) && IsUopFileName(root))
        return std::make_unique<UopAnimationSource>(root, std::vector<std::filesystem::path>{root});
    if (std::filesystem::is_directory(status)) {
        std::vector<std::filesystem::path> archives = FindAnimationArchives(root);
        // Extracted body folders win over archives in the same root; the folder is searched for
        // them only once an archive has been found.
        if (!archives.empty() && !HasBodyFolder(root))
            return std::make_unique<UopAnimationSource>(root, std::move(archives));
    }
    // Also the result for a root that does not exist: opening succeeds, and the lookups then find
    // no files.
    return std::make_unique<FolderAnimationSource>(root);
}

}  // namespace velmora
