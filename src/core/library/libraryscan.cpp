#include "core/library/libraryscan.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>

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

// The canonical paths of the folders the walk is inside: the root, then the body folder.
using WalkChain = std::vector<fs::path>;

// A link is followed to what it names, except when it names nothing that can be
// reached (dangling, a loop of links, no permission) or a folder the walk is already
// inside ("a -> ." or "a -> .."): such a link is left out, so no link can stop or loop
// the scan.
ListedEntry ClassifyLink(const fs::directory_entry& entry, std::string name, const WalkChain& chain) {
    std::error_code ec;
    const fs::path target = fs::canonical(entry.path(), ec);
    if (ec) return {std::move(name), EntryKind::LeftOut, "it cannot be resolved (" + ec.message() + ")"};
    const fs::file_status status = fs::status(target, ec);
    if (ec) return {std::move(name), EntryKind::LeftOut, "it cannot be resolved (" + ec.message() + ")"};
    if (!fs::is_directory(status)) return {std::move(name), EntryKind::File, {}};
    if (std::find(chain.begin(), chain.end(), target) != chain.end())
        return {std::move(name), EntryKind::LeftOut, "it leads to a folder the scan is already walking"};
    return {std::move(name), EntryKind::Folder, {}};
}

// The listing order of this platform is arbitrary, so entries are sorted by name
// (byte order) to give the same tree on every run. A folder that cannot be listed,
// or whose listing fails part way, yields what could be read, and `failure` says why;
// the library is only read.
std::vector<ListedEntry> ListFolder(const fs::path& folder, const WalkChain& chain, std::error_code& failure) {
    std::vector<ListedEntry> entries;
    std::error_code& ec = failure;
    ec.clear();
    fs::directory_iterator it(folder, ec);
    const fs::directory_iterator end;
    while (!ec && it != end) {
        const fs::directory_entry& entry = *it;
        std::string name = entry.path().filename().native();
        if (!IsHiddenName(name)) {
            // The entry caches the listing's own type, so only links cost a look-up.
            std::error_code typeEc;
            if (entry.is_symlink(typeEc)) {
                entries.push_back(ClassifyLink(entry, std::move(name), chain));
            } else {
                const bool isFolder = entry.is_directory(typeEc);
                entries.push_back({std::move(name), isFolder ? EntryKind::Folder : EntryKind::File, {}});
            }
        }
        it.increment(ec);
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
void LogUnreadableFile(const fs::path& path, std::vector<std::string>& log) {
    if (::access(path.c_str(), R_OK) == 0 || errno == ENOENT) return;
    log.push_back(UnreadableLine("file", path, std::error_code(errno, std::generic_category())));
}

fs::path CanonicalOrAsGiven(const fs::path& folder) {
    std::error_code ec;
    fs::path canonical = fs::canonical(folder, ec);
    return ec ? folder : canonical;
}

// The first `count` characters of a name. Names are UTF-8 here, so a character may
// take several bytes; cutting inside one would put half a character into the error text.
std::string_view LeadingCharacters(std::string_view name, std::size_t count) {
    std::size_t pos = 0;
    for (std::size_t taken = 0; taken < count && pos < name.size(); ++taken) {
        ++pos;
        while (pos < name.size() && (std::uint8_t(name[pos]) & 0xC0) == 0x80) ++pos;
    }
    return name.substr(0, pos);
}

// Walks one body folder: every file becomes a node and marks its action; folders
// nested here are not part of a library and are passed over. Returns false when a
// file's first two characters are not a number, which stops the whole scan.
bool ScanBodyFolder(const fs::path& folder, std::int32_t bodyId, TreeNode& bodyNode,
                    AnimIndex& index, ScanResult& result, WalkChain chain, const ScanObserver& observer) {
    chain.push_back(CanonicalOrAsGiven(folder));
    std::error_code failure;
    std::vector<ListedEntry> entries = ListFolder(folder, chain, failure);
    if (failure) result.Log.push_back(UnreadableLine("folder", folder, failure));
    bodyNode.Children.reserve(entries.size());
    for (ListedEntry& entry : entries) {
        if (entry.Kind == EntryKind::LeftOut) {
            result.Log.push_back(LeftOutLine(bodyNode.Text + "/" + entry.Name, entry));
            continue;
        }
        if (entry.Kind == EntryKind::Folder) continue;
        if (ScanStopped(observer, result)) return false;
        LogUnreadableFile(folder / entry.Name, result.Log);
        bodyNode.Children.push_back({std::move(entry.Name), {}});
        const std::string_view actionText = LeadingCharacters(bodyNode.Children.back().Text, 2);
        const std::optional<std::int32_t> action = TryStrToInt(actionText);
        if (!action) {
            result.ErrorFile = folder / bodyNode.Children.back().Text;
            result.Failure = Error(ErrorCode::BadValue, NotAnIntegerMessage(EscapeControlCharacters(actionText)),
                                   result.ErrorFile);
            return false;
        }
        index.Mark(bodyId, *action);  // pairs outside the table have no cell
    }
    return true;
}

// Walks the root: every numeric folder is a body folder; other folders are logged and
// left out; files lying in the root are not part of a library and are passed over.
// The folders walked, for the output guard of a command that writes: a second mount or
// a link that leads to one of them leads into the library, though not through its root.
struct ReadFolders {
    std::vector<fs::path> Folders;
    const bool Wanted = OutputSessionOpen();
    void Add(const fs::path& folder) {
        if (Wanted) Folders.push_back(folder);
    }
};

bool ScanRootFolder(const fs::path& root, AnimIndex& index, ScanResult& result, const ScanObserver& observer,
                    ReadFolders& read) {
    const WalkChain chain = {CanonicalOrAsGiven(root)};
    read.Add(root);
    std::error_code failure;
    std::vector<ListedEntry> entries = ListFolder(root, chain, failure);
    // A root that is not there is the caller's to report; one that cannot be read is not.
    if (failure && failure != std::errc::no_such_file_or_directory)
        result.Log.push_back(UnreadableLine("folder", root, failure));
    for (ListedEntry& entry : entries) {
        if (entry.Kind == EntryKind::LeftOut) {
            result.Log.push_back(LeftOutLine(entry.Name, entry));
            continue;
        }
        if (entry.Kind != EntryKind::Folder) continue;
        const std::optional<std::int32_t> bodyId = TryStrToInt(entry.Name);
        if (!bodyId) {
            result.Log.push_back("Error in directory name: " + EscapeControlCharacters(entry.Name));
            continue;
        }
        if (ScanStopped(observer, result)) return false;
        const fs::path bodyPath = root / entry.Name;
        read.Add(bodyPath);
        result.Roots.push_back({std::move(entry.Name), {}});
        if (!ScanBodyFolder(bodyPath, *bodyId, result.Roots.back(), index, result, chain, observer)) return false;
        if (observer.Step) observer.Step();
    }
    return true;
}

}  // namespace

std::optional<std::string> FindBodyNode(const std::vector<TreeNode>& roots, std::string_view asked) {
    const std::optional<std::int32_t> id = TryStrToInt(asked);
    if (!id) return std::nullopt;
    const TreeNode* first = nullptr;
    for (const TreeNode& body : roots) {
        if (TryStrToInt(body.Text) != id) continue;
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

bool ScanStopped(const ScanObserver& observer, ScanResult& result) {
    if (!observer.Cancel.Requested()) return false;
    result.Failure = CancelledError(kScanCancelledText);
    result.Completed = false;
    return true;
}

ScanResult ScanLibrary(const fs::path& root, AnimIndex& index, const ScanObserver& observer) {
    ScanResult result;
    InitAnimIndex(index, result.Log);
    result.Log.push_back("Loading animations ...");
    ReadFolders read;
    result.Completed = !ScanStopped(observer, result) && ScanRootFolder(root, index, result, observer, read);
    GuardReadFolders(root, read.Folders);
    if (result.Completed) result.Log.push_back("Done.");
    return result;
}

std::string BodyFolderName(std::int32_t bodyId) {
    char text[16];
    std::snprintf(text, sizeof text, "%.6d", bodyId);
    return text;
}

std::string ActionFileName(std::int32_t action) {
    char text[16];
    std::snprintf(text, sizeof text, "%.2d.bin", action);
    return text;
}

}  // namespace velmora
