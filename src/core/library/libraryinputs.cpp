#include "core/library/libraryinputs.h"

#include <system_error>

#include "core/library/uopsource.h"

namespace velmora {

void GuardLibraryInputs(const AnimationSource& source, OutputGuard& guard) {
    if (const auto* archives = dynamic_cast<const UopAnimationSource*>(&source)) {
        for (const std::filesystem::path& archive : archives->Archives()) guard.AddArchive(archive);
        std::error_code ec;
        if (!archives->Archives().empty() && std::filesystem::is_directory(source.Root(), ec))
            guard.AddArchiveFolder(source.Root(), archives->Archives().front());
        return;
    }
    guard.AddLibrary(source.Root());
}

void GuardLibraryInputs(const std::filesystem::path& root, OutputGuard& guard) {
    GuardLibraryInputs(*OpenAnimationSource(root), guard);
}

}  // namespace velmora
