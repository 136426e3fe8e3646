#include "core/library/libraryscan.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>

#include "core/base/actionlocation.h"
#include "core/base/filewrite.h"
#include "core/base/integertext.h"
#include "core/base/nametext.h"
#include "core/base/outputguard.h"

namespace velmora {
namespace fs = std::filesystem;

namespace {

enum class EntryKind { File, Folder, LeftOut };

struct ListedEntry {
    std::string Name;
    EntryKind Kind = EntryKind::File;
    std::string Why;  // for LeftOut: the log line's reason
};

// Names beginning with "." are the hidden entries of this platform (and "." / "..").
bool IsHiddenName(std::string_view name) { return name.empty() || name.front() == '.'; }

FileIdentity IdentityOf(const struct stat& st) { return {st.st_dev, st.st_ino}; }

// The folders the walk is inside, as the disk knows them: the root, then the body folder.
using WalkChain = std::vector<FileIdentity>;

std::error_code LastError() { return {errno, std::generic_category()}; }

// A folder opened for listing. Everything in it is looked up relative to its
// descriptor, so no entry's full path is resolved again, and the identity the guard
// records is the one of the folder that was listed.
class OpenFolder {
public:
    // `at` is the folder `name` is looked up in (AT_FDCWD for a path of its own).
    OpenFolder(int at, const char* name, std::error_code& failure) {
        const int fd = ::openat(at, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) {
            failure = LastError();
            return;
        }
        struct stat st {};
        if (::fstat(fd, &st) != 0 || (dir_ = ::fdopendir(fd)) == nullptr) {
            failure = LastError();
            ::close(fd);
            return;
        }
        id_ = IdentityOf(st);
    }
    ~OpenFolder() {
        if (dir_) ::closedir(dir_);
    }
    OpenFolder(const OpenFolder&) = delete;
    OpenFolder& operator=(const OpenFolder&) = delete;

    bool IsOpen() const { return dir_ != nullptr; }
    int Fd() const { return ::dirfd(dir_); }
    DIR* Listing() const { return dir_; }
    const FileIdentity& Id() const { return id_; }

private:
    DIR* dir_ = nullptr;
    FileIdentity id_;
};

// A link is followed to what it names, except when it names nothing that can be
// reached (dangling, a loop of links, no permission) or a folder the walk is already
// inside ("a -> ." or "a -> .."): such a link is left out, so no link can stop or loop
// the scan.
ListedEntry ClassifyLink(int folderFd, std::string name, const WalkChain& chain) {
    struct stat target {};
    if (::fstatat(folderFd, name.c_str(), &target, 0) != 0)
        return {std::move(name), EntryKind::LeftOut, "it cannot be resolved (" + LastError().message() + ")"};
    if (!S_ISDIR(target.st_mode)) return {std::move(name), EntryKind::File, {}};
    if (std::find(chain.begin(), chain.end(), IdentityOf(target)) != chain.end())
        return {std::move(name), EntryKind::LeftOut, "it leads to a folder the scan is already walking"};
    return {std::move(name), EntryKind::Folder, {}};
}

// What an entry is, from the listing's own type; only links, and file systems that do
// not give a type, cost a look-up.
ListedEntry Classify(int folderFd, const struct dirent& entry, const WalkChain& chain) {
    std::string name = entry.d_name;
    unsigned char type = entry.d_type;
    if (type == DT_UNKNOWN) {
        struct stat st {};
        if (::fstatat(folderFd, entry.d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) return {std::move(name), EntryKind::File, {}};
        type = S_ISLNK(st.st_mode) ? DT_LNK : S_ISDIR(st.st_mode) ? DT_DIR : DT_REG;
    }
    if (type == DT_LNK) return ClassifyLink(folderFd, std::move(name), chain);
    return {std::move(name), type == DT_DIR ? EntryKind::Folder : EntryKind::File, {}};
}

// The listing order of this platform is arbitrary, so entries are sorted by name
// (byte order) to give the same tree on every run. A listing that fails part way
// yields what could be read, and `failure` says why; the library is only read.
std::vector<ListedEntry> ListFolder(const OpenFolder& folder, const WalkChain& chain, std::error_code& failure) {
    std::vector<ListedEntry> entries;
    failure.clear();
    for (;;) {
        errno = 0;
        const struct dirent* entry = ::readdir(folder.Listing());
        if (entry == nullptr) {
            if (errno != 0) failure = LastError();
            break;
        }
        if (!IsHiddenName(entry->d_name)) entries.push_back(Classify(folder.Fd(), *entry, chain));
    }
    std::sort(entries.begin(), entries.end(),
              [](const ListedEntry& a, const ListedEntry& b) { return a.Name < b.Name; });
    return entries;
}

std::string LeftOutLine(const std::string& shownPath, const ListedEntry& entry) {
    return "Link left out: " + EscapeControlCharacters(shownPath) + ": " + entry.Why;
}

// The line for a folder or file the scan cannot read: it shows as empty, or cannot be
// loaded, and the user learns here why.
std::string UnreadableLine(const char* what, const fs::path& path, const std::error_code& cause) {
    return std::string("Cannot read ") + what + " \"" + EscapeControlCharacters(FullPathText(path)) + "\". " +
           cause.message();
}

// Listing a folder needs no right to read its files; a file the user may not read is
// found here rather than at its first load.
void LogUnreadableFile(int folderFd, const fs::path& folder, const std::string& name, std::vector<std::string>& log) {
    if (::faccessat(folderFd, name.c_str(), R_OK, 0) == 0 || errno == ENOENT) return;
    const std::error_code cause = LastError();
    log.push_back(UnreadableLine("file", folder / name, cause));
}

// The folders walked, for the output guard of a command that writes: a second mount or
// a link that leads to one of them leads into the library, though not through its root.
struct ReadFolders {
    std::vector<ReadFolder> Folders;
    const bool Wanted = OutputSessionOpen();
    void Add(const fs::path& folder, const FileIdentity& id) {
        if (Wanted) Folders.push_back({folder, id});
    }
};

// Walks one body folder: every file becomes a node and marks its action; folders
// nested here are not part of a library and are passed over. Returns false when a
// file's first two characters are not a number, which stops the whole scan.
bool ScanBodyFolder(const OpenFolder& root, const fs::path& folder, std::int32_t bodyId, TreeNode& bodyNode,
                    AnimIndex& index, ScanResult& result, WalkChain& chain, const WorkObserver& observer,
                    ReadFolders& read) {
    std::error_code failure;
    const OpenFolder body(root.Fd(), bodyNode.Text.c_str(), failure);
    if (!body.IsOpen()) {
        result.Log.push_back(UnreadableLine("folder", folder, failure));
        return true;
    }
    read.Add(folder, body.Id());
    chain.push_back(body.Id());
    std::vector<ListedEntry> entries = ListFolder(body, chain, failure);
    chain.pop_back();
    if (failure) result.Log.push_back(UnreadableLine("folder", folder, failure));
    bodyNode.Children.reserve(entries.size());
    for (ListedEntry& entry : entries) {
        if (entry.Kind == EntryKind::LeftOut) {
            result.Log.push_back(LeftOutLine(bodyNode.Text + "/" + entry.Name, entry));
            continue;
        }
        if (entry.Kind == EntryKind::Folder) continue;
        if (ScanStopped(observer, result)) return false;
        LogUnreadableFile(body.Fd(), folder, entry.Name, result.Log);
        bodyNode.Children.push_back({std::move(entry.Name), {}});
        const std::string_view actionText = ActionTextOf(bodyNode.Children.back().Text);
        const std::optional<std::int32_t> action = ActionNumberOf(actionText);
        if (!action) {
            result.Failure = Error(ErrorCode::BadValue, NotAnIntegerMessage(EscapeControlCharacters(actionText)),
                                   folder / bodyNode.Children.back().Text);
            return false;
        }
        index.Mark(bodyId, *action);  // pairs outside the table have no cell
    }
    return true;
}

// Walks the root: every numeric folder is a body folder; other folders are logged and
// left out; files lying in the root are not part of a library and are passed over.
bool ScanRootFolder(const fs::path& root, AnimIndex& index, ScanResult& result, const WorkObserver& observer,
                    ReadFolders& read) {
    std::error_code failure;
    const OpenFolder folder(AT_FDCWD, root.c_str(), failure);
    if (!folder.IsOpen()) {
        // A root that is not there is the caller's to report; one that cannot be read is not.
        if (failure != std::errc::no_such_file_or_directory) result.Log.push_back(UnreadableLine("folder", root, failure));
        return true;
    }
    read.Add(root, folder.Id());
    WalkChain chain = {folder.Id()};
    std::vector<ListedEntry> entries = ListFolder(folder, chain, failure);
    if (failure) result.Log.push_back(UnreadableLine("folder", root, failure));
    for (ListedEntry& entry : entries) {
        if (entry.Kind == EntryKind::LeftOut) {
            result.Log.push_back(LeftOutLine(entry.Name, entry));
            continue;
        }
        if (entry.Kind != EntryKind::Folder) continue;
        const std::optional<std::int32_t> bodyId = BodyNumberOf(entry.Name);
        if (!bodyId) {
            result.Log.push_back("Error in directory name: " + EscapeControlCharacters(entry.Name));
            continue;
        }
        if (ScanStopped(observer, result)) return false;
        const fs::path bodyPath = root / entry.Name;
        result.Roots.push_back({std::move(entry.Name), {}});
        if (!ScanBodyFolder(folder, bodyPath, *bodyId, result.Roots.back(), index, result, chain, observer, read))
            return false;
        observer.Report(std::int64_t(result.Roots.size()), 0, result.Roots.back().Text);
    }
    return true;
}

}  // namespace

std::optional<std::string> FindBodyNode(const std::vector<TreeNode>& roots, std::string_view asked) {
    const std::optional<std::int32_t> id = BodyNumberOf(asked);
    if (!id) return std::nullopt;
    const TreeNode* first = nullptr;
    for (const TreeNode& body : roots) {
        if (BodyNumberOf(body.Text) != id) continue;
        if (body.Text == asked) return body.Text;
        if (!first) first = &body;
    }
    if (!first) return std::nullopt;
    return first->Text;
}

void InitAnimIndex(AnimIndex& index, std::vector<std::string>& log) {
    log.push_back("Adding values into AnimIndex array ...");
    index.Clear();
    log.push_back("Done.");
}

bool ScanStopped(const WorkObserver& observer, ScanResult& result) {
    if (!observer.StopRequested()) return false;
    result.Failure = CancelledError(kScanCancelledText);
    result.Completed = false;
    return true;
}

ScanResult ScanLibrary(const fs::path& root, AnimIndex& index, const WorkObserver& observer) {
    ScanResult result;
    InitAnimIndex(index, result.Log);
    result.Log.push_back("Loading animations ...");
    ReadFolders read;
    result.Completed = !ScanStopped(observer, result) && ScanRootFolder(root, index, result, observer, read);
    GuardReadFolders(root, read.Folders);
    if (result.Completed) result.Log.push_back("Done.");
    return result;
}

}  // namespace velmora
