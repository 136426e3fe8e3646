#include "core/library/animationsource.h"

#include <utility>

namespace velmora {

ScanResult FolderAnimationSource::Scan(AnimIndex& index) const { return ScanLibrary(root_, index); }

std::filesystem::path FolderAnimationSource::ActionPath(std::string_view bodyName,
                                                        std::string_view actionName) const {
    // Names are joined as they stand (raw bytes of the listing), never re-encoded.
    std::filesystem::path path = root_;
    if (!bodyName.empty()) path /= std::filesystem::path(std::string(bodyName));
    path /= std::filesystem::path(std::string(actionName));
    return path;
}

LoadResult FolderAnimationSource::Load(std::string_view bodyName, std::string_view actionName,
                                       LoadedAnimation& anim) const {
    return LoadBinFile(ActionPath(bodyName, actionName), anim);
}

std::string FolderAnimationSource::Describe(std::string_view bodyName, std::string_view actionName) const {
    return ActionPath(bodyName, actionName).string();
}

std::unique_ptr<AnimationSource> OpenAnimationSource(const std::filesystem::path& root) {
    return std::make_unique<FolderAnimationSource>(root);
}

}  // namespace velmora
