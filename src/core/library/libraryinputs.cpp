#include "core/library/libraryinputs.h"

#include <optional>
#include <system_error>
#include <vector>

#include "core/base/actionlocation.h"
#include "core/base/nametext.h"
#include "core/library/uopsource.h"

namespace velmora {

namespace fs = std::filesystem;

namespace {

// "a/b/" is "a/b".
fs::path WithoutTrailingSeparator(fs::path path) {
    while (!path.has_filename() && path.has_relative_path()) path = path.parent_path();
    return path;
}

bool LooksLikeActionFile(const fs::path& name) {
    if (!ActionOfFileName(name.string())) return false;
    std::string extension = name.extension().string();
    for (char& ch : extension)
        if (ch >= 'A' && ch <= 'Z') ch = char(ch - 'A' + 'a');
    return extension == ".bin";
}

// The first file of the folder's body folders that `counts` (a scan reads every file
// in a body folder), or nothing. A body folder that cannot be listed counts as one
// that holds such a file, since what it holds cannot be told.
std::optional<fs::path> LibraryFile(const fs::path& folder, const std::function<bool(const fs::path&, const fs::path&)>& counts) {
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeEc;
        if (!it->is_directory(typeEc) || !BodyNumberOf(it->path().filename().string())) continue;
        const fs::path body = it->path().filename();
        std::error_code listEc;
        fs::directory_iterator file(it->path(), listEc);
        if (listEc) return it->path();
        for (; !listEc && file != end; file.increment(listEc)) {
            std::error_code fileEc;
            if (file->is_directory(fileEc)) continue;  // a scan passes folders in a body folder over
            if (counts(body / file->path().filename(), file->path())) return file->path();
        }
        if (listEc) return it->path();
    }
    return std::nullopt;
}

}  // namespace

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

void GuardLibrariesAround(const fs::path& folder, const EarlierOutput& earlier, OutputGuard& guard) {
    std::error_code ec;
    const fs::path absolute = WithoutTrailingSeparator(fs::absolute(folder, ec).lexically_normal());
    if (ec) return;
    // With its links resolved and as written: a library above either name is one above
    // the folder. Resolved first, so that a refusal says when a link leads into it.
    std::vector<fs::path> spellings;
    const fs::path resolved = WithoutTrailingSeparator(fs::weakly_canonical(absolute, ec).lexically_normal());
    if (!ec && resolved != absolute) spellings.push_back(resolved);
    spellings.push_back(absolute);

    for (const fs::path& spelling : spellings) {
        fs::path at = spelling;
        for (bool itself = true;; itself = false) {
            std::error_code typeEc;
            if (fs::is_directory(at, typeEc)) {
                const auto counts = [&](const fs::path& relative, const fs::path& file) {
                    return itself ? !earlier(relative, file) : LooksLikeActionFile(relative.filename());
                };
                if (const std::optional<fs::path> file = LibraryFile(at, counts)) {
                    // The rule is not obvious from the folder's name: the refusal says it.
                    const fs::path relative = file->lexically_relative(at);
                    guard.AddLibrary(at, "it holds \"" + EscapeControlCharacters(relative.string()) +
                                             "\": a folder named by a number holding an action file NN.bin makes the "
                                             "folder above it a library");
                }
                for (const fs::path& archive : FindAnimationArchives(at)) {
                    if (itself && earlier(archive.filename(), archive)) continue;
                    guard.AddArchiveFolder(at, archive);
                    break;
                }
            }
            const fs::path parent = at.parent_path();
            if (parent == at || parent.empty()) break;
            at = parent;
        }
    }
}

}  // namespace velmora
