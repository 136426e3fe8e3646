#include "core/base/outputguard.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <system_error>

#include "core/base/filewrite.h"
#include "core/base/integertext.h"
#include "core/base/nametext.h"
#include "core/base/types.h"

namespace velmora {

namespace fs = std::filesystem;

namespace {

#ifdef O_PATH
constexpr int kFolderHandle = O_PATH | O_DIRECTORY | O_CLOEXEC;  // needs no read permission
#else
constexpr int kFolderHandle = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif

// Deeper than any real folder tree; stops a walk on a file system that never reaches its root.
constexpr int kMaxFolderDepth = 4096;

// "a/b/" is "a/b".
fs::path WithoutTrailingSeparator(fs::path path) {
    while (!path.has_filename() && path.has_relative_path()) path = path.parent_path();
    return path;
}

fs::path Lexical(const fs::path& path) {
    std::error_code ec;
    const fs::path absolute = fs::absolute(path, ec);
    return WithoutTrailingSeparator((ec ? path : absolute).lexically_normal());
}

// Links resolved as far as the path exists; the rest as written.
fs::path Resolved(const fs::path& path) {
    std::error_code ec;
    const fs::path canonical = fs::weakly_canonical(fs::absolute(path, ec), ec);
    return ec ? Lexical(path) : WithoutTrailingSeparator(canonical.lexically_normal());
}

// Component by component, so "/lib" does not contain "/library".
bool IsWithin(const fs::path& inner, const fs::path& outer) {
    auto i = inner.begin();
    for (auto o = outer.begin(); o != outer.end(); ++o, ++i) {
        if (o->empty() && std::next(o) == outer.end()) break;  // a trailing separator
        if (i == inner.end() || *i != *o) return false;
    }
    return true;
}

// The deepest folder of `path` (itself included) that exists; "." or "/" at the latest.
fs::path DeepestExistingFolder(fs::path path) {
    for (int depth = 0; depth < kMaxFolderDepth && !path.empty(); ++depth) {
        struct stat st {};
        if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return path;
        const fs::path parent = path.parent_path();
        if (parent == path) break;
        path = parent;
    }
    return path.is_absolute() ? fs::path("/") : fs::path(".");
}

bool Exists(const fs::path& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

// Where a link leads, link after link, also when its last target does not exist yet
// (a writer that follows it creates that file).
fs::path LinkTarget(fs::path path) {
    std::error_code ec;
    for (int hops = 0; hops < 40 && fs::is_symlink(fs::symlink_status(path, ec)); ++hops) {
        const fs::path target = fs::read_symlink(path, ec);
        if (ec) break;
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    return Resolved(path);
}

bool Same(const struct stat& st, dev_t device, ino_t inode) { return st.st_dev == device && st.st_ino == inode; }

std::string Quoted(const fs::path& path) { return "\"" + EscapeControlCharacters(FullPathText(path)) + "\""; }

}  // namespace

void OutputGuard::Add(const fs::path& path, Kind what, const fs::path& shown, bool whole) {
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return;  // nothing there to protect
    const bool folder = S_ISDIR(st.st_mode);
    if (what != Kind::Archive && what != Kind::InputFile && !folder) return;
    for (Guarded& g : guarded_) {
        if (Same(st, g.Device, g.Inode) && g.What == what) {
            g.Whole = g.Whole || whole;
            return;
        }
    }
    guarded_.push_back({st.st_dev, st.st_ino, folder, folder && whole, what, shown, path});
}

void OutputGuard::AddLibrary(const fs::path& root) { Add(root, Kind::Library, root); }

void OutputGuard::AddArchive(const fs::path& archive) {
    if (!Exists(archive)) return;
    Add(archive, Kind::Archive, archive);
    Add(Lexical(archive).parent_path(), Kind::ArchiveFolder, archive, false);
    Add(Resolved(archive).parent_path(), Kind::ArchiveFolder, archive, false);
}

void OutputGuard::AddArchiveFolder(const fs::path& folder, const fs::path& archive) {
    Add(folder, Kind::ArchiveFolder, archive);
}

void OutputGuard::AddInputFile(const fs::path& file) {
    if (!Exists(file)) return;
    Add(file, Kind::InputFile, file);
    for (const fs::path& named : {Lexical(file), Resolved(file)}) {
        const fs::path bodyFolder = named.parent_path();
        if (bodyFolder.has_filename() && TryStrToInt(bodyFolder.filename().native()))
            Add(bodyFolder.parent_path(), Kind::Library, bodyFolder.parent_path());
    }
}

void OutputGuard::AddInputFolder(const fs::path& folder) { Add(folder, Kind::InputFolder, folder); }

void OutputGuard::AddFolderOfInputFile(const fs::path& file) {
    if (!Exists(file)) return;
    Add(Lexical(file).parent_path(), Kind::FolderOfInputFile, file, false);
    Add(Resolved(file).parent_path(), Kind::FolderOfInputFile, file, false);
}

void OutputGuard::CheckFile(const fs::path& output) const { Check(output, "Cannot write"); }

// A folder is judged as a file is: by itself and the folders above it.
void OutputGuard::CheckFolder(const fs::path& folder, std::string_view refusal) const { Check(folder, refusal); }

void OutputGuard::Check(const fs::path& output, std::string_view refusal) const {
    if (guarded_.empty()) return;
    // Where the bytes may go: the path as written, the same without "." and "..", and,
    // for a link (which the writers replace at its target), where it leads.
    std::vector<fs::path> places = {output, Lexical(output)};
    std::error_code ec;
    if (fs::is_symlink(fs::symlink_status(output, ec))) places.push_back(LinkTarget(output));

    const Guarded* hit = nullptr;
    bool itself = false;
    for (const fs::path& place : places) {
        struct stat st {};
        if (::stat(place.c_str(), &st) == 0) {
            for (const Guarded& g : guarded_)
                if (!hit && Same(st, g.Device, g.Inode)) hit = &g;
            if (hit) {
                itself = true;
                break;
            }
        }
        // Upwards on the disk, not along the spelling: ".." of a folder reached through a
        // link or a second mount is the folder that really holds it.
        const int start = ::open(DeepestExistingFolder(place.parent_path()).c_str(), kFolderHandle);
        int fd = start;
        for (int depth = 0; fd >= 0 && depth < kMaxFolderDepth && !hit; ++depth) {
            struct stat here {};
            if (::fstat(fd, &here) != 0) break;
            for (const Guarded& g : guarded_)
                if (!hit && g.Whole && Same(here, g.Device, g.Inode)) hit = &g;
            const int up = ::openat(fd, "..", kFolderHandle);
            struct stat above {};
            const bool top = up < 0 || ::fstat(up, &above) != 0 || Same(above, here.st_dev, here.st_ino);
            ::close(fd);
            fd = top ? -1 : up;
            if (top && up >= 0) ::close(up);
        }
        if (fd >= 0) ::close(fd);
        if (hit) break;
    }
    if (!hit) return;

    // How the output reaches the input, told by the spelling: as written, through links
    // (which resolving the names undoes), or neither (a second mount, a hard link).
    std::string why;
    const bool guardedFolder = hit->Folder;
    if (itself ? Lexical(output) == Lexical(hit->Path) : IsWithin(Lexical(output), Lexical(hit->Path)))
        why = itself ? "it is " : "it lies inside ";
    else if (IsWithin(LinkTarget(output), Resolved(hit->Path)))
        why = guardedFolder ? "a link leads it into " : "a link leads it to ";
    else
        why = guardedFolder ? "another mount of the same folder leads it into " : "another name of the same file leads it to ";

    std::string what;
    switch (hit->What) {
        case Kind::Library: what = "the library " + Quoted(hit->Shown) + ", which is never written"; break;
        case Kind::ArchiveFolder: what = "the folder of the archive " + Quoted(hit->Shown) + ", which is only read"; break;
        case Kind::Archive: what = "the archive " + Quoted(hit->Shown) + ", which is only read"; break;
        case Kind::InputFile: what = "the input file " + Quoted(hit->Shown) + ", which is only read"; break;
        case Kind::InputFolder: what = "the input folder " + Quoted(hit->Shown) + ", which is only read"; break;
        case Kind::FolderOfInputFile: what = "the folder of the input file " + Quoted(hit->Shown) + ": give the output a folder of its own"; break;
    }
    throw Error(ErrorCode::GuardRefused, std::string(refusal) + " " + Quoted(output) + ": " + why + what, output);
}

}  // namespace velmora
