#include "core/base/outputguard.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>

#include "core/base/filewrite.h"
#include "core/base/actionlocation.h"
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

// Links and ".." resolved on the disk as far as the path exists; the rest as written.
// What the kernel would reach, unlike the spelling: "L/.." is the folder above L.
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

// Where a link leads, link after link, also when its last target does not exist yet.
fs::path LinkTarget(fs::path path) {
    std::error_code ec;
    for (int hops = 0; hops < 40 && fs::is_symlink(fs::symlink_status(path, ec)); ++hops) {
        const fs::path target = fs::read_symlink(path, ec);
        if (ec) break;
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    return Resolved(path);
}

FileIdentity IdentityOf(const struct stat& st) { return {st.st_dev, st.st_ino}; }

std::string Quoted(const fs::path& path) { return "\"" + EscapeControlCharacters(FullPathText(path)) + "\""; }

}  // namespace

bool OutputGuard::Insert(Guarded guarded) {
    auto& same = byIdentity_[guarded.Id];
    for (const std::size_t at : same) {
        Guarded& g = guarded_[at];
        if (g.What != guarded.What) continue;
        const bool wider = (guarded.Whole && !g.Whole) || (g.Inner && !guarded.Inner) || (guarded.NoBodies && !g.NoBodies);
        const bool whole = g.Whole || guarded.Whole;
        const bool noBodies = g.NoBodies || guarded.NoBodies;
        if (g.Inner && !guarded.Inner) g = guarded;  // the input itself names it best
        g.Whole = whole;
        g.NoBodies = noBodies;
        return wider;
    }
    same.push_back(guarded_.size());
    guarded_.push_back(std::move(guarded));
    return true;
}

void OutputGuard::Add(const fs::path& path, Kind what, const fs::path& shown, bool whole, const std::string& because,
                      bool noBodies) {
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return;  // nothing there to protect
    const bool folder = S_ISDIR(st.st_mode);
    if (what != Kind::Archive && what != Kind::InputFile && !folder) return;
    Insert({IdentityOf(st), folder, folder && whole, false, what, shown, path, because, noBodies});
}

bool OutputGuard::Merge(const OutputGuard& other) {
    bool changed = false;
    for (const Guarded& g : other.guarded_) changed = Insert(g) || changed;
    return changed;
}

void OutputGuard::AddLibrary(const fs::path& root, const std::string& because) { Add(root, Kind::Library, root, true, because); }

void OutputGuard::AddReadFolders(const fs::path& root, std::span<const fs::path> folders, bool archives) {
    for (const fs::path& folder : folders) {
        struct stat st {};
        if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) continue;
        Insert({IdentityOf(st), true, true, true, archives ? Kind::ArchiveFolder : Kind::Library, root, folder, {}});
    }
}

void OutputGuard::AddReadFolders(const fs::path& root, std::span<const ReadFolder> folders) {
    for (const ReadFolder& folder : folders)
        Insert({folder.Id, true, true, true, Kind::Library, root, folder.Path, {}});
}

void OutputGuard::AddArchive(const fs::path& archive) {
    if (!Exists(archive)) return;
    Add(archive, Kind::Archive, archive);
    // Other files and folders beside a lone archive change nothing a scan reads; a body
    // folder made there turns its folder into a library that hides the archive.
    const std::string because = "a folder named by a number made there would turn it into a library that hides the archive";
    Add(Lexical(archive).parent_path(), Kind::ArchiveFolder, archive, false, because, true);
    Add(Resolved(archive).parent_path(), Kind::ArchiveFolder, archive, false, because, true);
}

void OutputGuard::AddArchiveFolder(const fs::path& folder, const fs::path& archive) {
    Add(folder, Kind::ArchiveFolder, archive);
}

void OutputGuard::AddInputFile(const fs::path& file) {
    if (!Exists(file)) return;
    Add(file, Kind::InputFile, file);
    for (const fs::path& named : {Lexical(file), Resolved(file)}) {
        const fs::path bodyFolder = named.parent_path();
        if (!bodyFolder.has_filename() || !BodyNumberOf(bodyFolder.filename().native())) continue;
        const fs::path library = bodyFolder.parent_path();
        const std::string because = "the input file lies in the folder \"" + EscapeControlCharacters(bodyFolder.filename().string()) + "\"" +
                                    ", named by a number as a body folder is, which makes the folder above it a library";
        Add(library, Kind::Library, library, true, because);
        // Its body folders too, as a scan of it would give them: a second mount of one
        // leads out of the library upwards.
        std::vector<fs::path> bodies;
        std::error_code ec;
        for (fs::directory_iterator it(library, ec), end; !ec && it != end; it.increment(ec)) {
            std::error_code typeEc;
            if (it->is_directory(typeEc) && BodyNumberOf(it->path().filename().native())) bodies.push_back(it->path());
        }
        for (const fs::path& body : bodies) {
            struct stat st {};
            if (::stat(body.c_str(), &st) == 0) Insert({IdentityOf(st), true, true, true, Kind::Library, library, body, because});
        }
    }
}

void OutputGuard::AddInputFolder(const fs::path& folder) { Add(folder, Kind::InputFolder, folder); }

void OutputGuard::AddFolderOfInputFile(const fs::path& file) {
    if (!Exists(file)) return;
    Add(Lexical(file).parent_path(), Kind::FolderOfInputFile, file, false);
    Add(Resolved(file).parent_path(), Kind::FolderOfInputFile, file, false);
}

// What is checked is also what the session's writes are checked against.
void OutputGuard::CheckFile(const fs::path& output) const {
    AddToOutputSession(*this);
    Check(output, "Cannot write", false);
}

void OutputGuard::CheckFolder(const fs::path& folder, std::string_view refusal) const {
    AddToOutputSession(*this);
    Check(folder, refusal, true);
}

const OutputGuard::Guarded* OutputGuard::Find(const FileIdentity& id, bool whole) const {
    const auto found = byIdentity_.find(id);
    if (found == byIdentity_.end()) return nullptr;
    for (const std::size_t at : found->second)
        if (!whole || guarded_[at].Whole) return &guarded_[at];
    return nullptr;
}

// Upwards on the disk, not along the spelling: ".." of a folder reached through a link
// or a second mount is the folder that really holds it.
const OutputGuard::Guarded* OutputGuard::ChainHit(const fs::path& folder, bool folderItself, bool& itself) const {
    int fd = ::open(folder.c_str(), kFolderHandle);
    const Guarded* hit = nullptr;
    for (int depth = 0; fd >= 0 && depth < kMaxFolderDepth && !hit; ++depth) {
        struct stat here {};
        if (::fstat(fd, &here) != 0) break;
        hit = Find(IdentityOf(here), !(folderItself && depth == 0));
        itself = hit && folderItself && depth == 0;
        const int up = ::openat(fd, "..", kFolderHandle);
        struct stat above {};
        const bool top = up < 0 || ::fstat(up, &above) != 0 || IdentityOf(above) == IdentityOf(here);
        ::close(fd);
        fd = top ? -1 : up;
        if (top && up >= 0) ::close(up);
    }
    if (fd >= 0) ::close(fd);
    return hit;
}

// The file itself: an input under another name, or a link that leads to or into one.
// `folderVerdict` is what the folder the file lies in met.
const OutputGuard::Guarded* OutputGuard::FileHit(const fs::path& output, const Guarded* folderVerdict, bool& itself) const {
    itself = false;
    struct stat st {};
    if (::lstat(output.c_str(), &st) != 0) return folderVerdict;
    if (S_ISLNK(st.st_mode)) {
        // Never followed by the writer into a regular file, but a link into an input is
        // a mistake worth naming rather than quietly replacing.
        const fs::path target = LinkTarget(output);
        struct stat at {};
        if (::stat(target.c_str(), &at) == 0) {
            if (const Guarded* hit = Find(IdentityOf(at), false)) {
                itself = true;
                return hit;
            }
        }
        bool ignored = false;
        if (const Guarded* hit = ChainHit(DeepestExistingFolder(target.parent_path()), false, ignored)) return hit;
        return folderVerdict;
    }
    if (const Guarded* hit = Find(IdentityOf(st), false)) {
        itself = true;
        return hit;
    }
    return folderVerdict;
}

void OutputGuard::Check(const fs::path& output, std::string_view refusal, bool folder) const {
    if (guarded_.empty()) return;
    const Guarded* hit = nullptr;
    bool itself = false;
    const fs::path named = WithoutTrailingSeparator(output);
    if (folder) {
        const fs::path resolved = Resolved(named);
        const fs::path deepest = DeepestExistingFolder(resolved);
        hit = ChainHit(deepest, deepest == resolved, itself);
        // The first folder of the output that is made (or the output itself).
        if (!hit && deepest != resolved) hit = BodyFolderHit(deepest / *resolved.lexically_relative(deepest).begin());
        if (!hit && deepest == resolved) hit = BodyFolderHit(resolved);
    } else {
        // The folder the file goes into as the kernel reaches it: "X/../f" lies in X's parent.
        const fs::path parent = named.parent_path().empty() ? fs::path(".") : named.parent_path();
        bool ignored = false;
        hit = FileHit(named, ChainHit(DeepestExistingFolder(Resolved(parent)), false, ignored), itself);
    }
    if (hit) Refuse(output, refusal, *hit, itself);
}

const OutputGuard::Guarded* OutputGuard::BodyFolderHit(const fs::path& made) const {
    if (!made.has_filename() || !BodyNumberOf(made.filename().native())) return nullptr;
    struct stat st {};
    if (::stat(made.parent_path().c_str(), &st) != 0) return nullptr;
    const auto found = byIdentity_.find(IdentityOf(st));
    if (found == byIdentity_.end()) return nullptr;
    for (const std::size_t at : found->second)
        if (guarded_[at].NoBodies) return &guarded_[at];
    return nullptr;
}

void OutputGuard::Refuse(const fs::path& output, std::string_view refusal, const Guarded& hit, bool itself) const {
    // How the output reaches the input, told by the spelling: as written, through links
    // (which resolving the names undoes), or neither (a second mount, a hard link).
    const bool same = itself && !hit.Inner;
    std::string why;
    if (same ? Lexical(output) == Lexical(hit.Path) : IsWithin(Lexical(output), Lexical(hit.Path)))
        why = same ? "it is " : "it lies inside ";
    else if (IsWithin(LinkTarget(output), Resolved(hit.Path)))
        why = hit.Folder ? "a link leads it into " : "a link leads it to ";
    else
        why = hit.Folder ? "another mount of the same folder leads it into " : "another name of the same file leads it to ";

    std::string what;
    switch (hit.What) {
        case Kind::Library: what = "the library " + Quoted(hit.Shown) + ", which is never written"; break;
        case Kind::ArchiveFolder: what = "the folder of the archive " + Quoted(hit.Shown) + ", which is only read"; break;
        case Kind::Archive: what = "the archive " + Quoted(hit.Shown) + ", which is only read"; break;
        case Kind::InputFile: what = "the input file " + Quoted(hit.Shown) + ", which is only read"; break;
        case Kind::InputFolder: what = "the input folder " + Quoted(hit.Shown) + ", which is only read"; break;
        case Kind::FolderOfInputFile: what = "the folder of the input file " + Quoted(hit.Shown) + ": give the output a folder of its own"; break;
    }
    if (!hit.Because.empty() && !same) what += " (" + hit.Because + ")";  // why a folder not named is guarded
    throw Error(ErrorCode::GuardRefused, std::string(refusal) + " " + Quoted(output) + ": " + why + what, output);
}

// The session: what every guard checked and every scan added, and what the folders
// written into met, remembered per folder so that a thousand files in one folder cost
// one walk.
struct OutputSessionState {
    std::mutex Mutex;
    int Depth = 0;
    OutputGuard Guard;
    std::unordered_map<std::string, const OutputGuard::Guarded*> Folders;  // nullptr: nothing met
    std::vector<FileIdentity> InPlace;

    // What a file written into `folder` meets there or above.
    const OutputGuard::Guarded* FolderVerdict(const fs::path& folder) {
        const auto known = Folders.find(folder.native());
        if (known != Folders.end()) return known->second;
        bool ignored = false;
        const OutputGuard::Guarded* hit =
            Guard.ChainHit(DeepestExistingFolder(Resolved(folder.empty() ? fs::path(".") : folder)), false, ignored);
        Folders.emplace(folder.native(), hit);
        return hit;
    }

    void CheckFile(const fs::path& path) {
        std::lock_guard lock(Mutex);
        if (Guard.Empty()) return;
        bool itself = false;
        if (const OutputGuard::Guarded* hit = Guard.FileHit(path, FolderVerdict(path.parent_path()), itself))
            Guard.Refuse(path, "Cannot write", *hit, itself);
    }

    void CheckFolder(const fs::path& folder, std::string_view refusal) {
        std::lock_guard lock(Mutex);
        Guard.Check(folder, refusal, true);
    }

    // A folder about to be made on the way to `asked`: judged by the folder it is made in.
    void CheckNewFolder(const fs::path& folder, const fs::path& asked) {
        std::lock_guard lock(Mutex);
        if (Guard.Empty()) return;
        const OutputGuard::Guarded* hit = FolderVerdict(folder.parent_path());
        if (!hit) hit = Guard.BodyFolderHit(folder);
        if (hit) Guard.Refuse(asked, "Cannot write", *hit, false);
    }
};

namespace {

std::atomic<bool> sessionOpen{false};

OutputSessionState& Session() {
    static OutputSessionState state;
    return state;
}

void Publish(const OutputGuard& guard) {
    if (!sessionOpen.load()) return;
    OutputSessionState& session = Session();
    std::lock_guard lock(session.Mutex);
    if (session.Depth == 0) return;
    // New entries may move the old ones, to which the verdicts point, and change them.
    if (session.Guard.Merge(guard)) session.Folders.clear();
}

}  // namespace

OutputSession::OutputSession() {
    OutputSessionState& session = Session();
    std::lock_guard lock(session.Mutex);
    if (session.Depth++ == 0) sessionOpen.store(true);
}

OutputSession::~OutputSession() {
    OutputSessionState& session = Session();
    std::lock_guard lock(session.Mutex);
    if (--session.Depth > 0) return;
    sessionOpen.store(false);
    session.Guard = OutputGuard();
    session.Folders.clear();
    session.InPlace.clear();
}

bool OutputSessionOpen() { return sessionOpen.load(); }

void GuardReadFolders(const fs::path& root, std::span<const fs::path> folders, bool archives) {
    if (!sessionOpen.load()) return;
    OutputGuard read;
    read.AddReadFolders(root, folders, archives);
    Publish(read);
}

void GuardReadFolders(const fs::path& root, std::span<const ReadFolder> folders) {
    if (!sessionOpen.load()) return;
    OutputGuard read;
    read.AddReadFolders(root, folders);
    Publish(read);
}

void AddToOutputSession(const OutputGuard& guard) { Publish(guard); }

void AllowOutputInPlace(const fs::path& path) {
    struct stat st {};
    if (!sessionOpen.load() || ::stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)) return;
    OutputSessionState& session = Session();
    std::lock_guard lock(session.Mutex);
    session.InPlace.push_back(IdentityOf(st));
}

bool MayWriteInPlace(const FileIdentity& id) {
    if (!sessionOpen.load()) return true;
    OutputSessionState& session = Session();
    std::lock_guard lock(session.Mutex);
    return session.Depth == 0 || std::find(session.InPlace.begin(), session.InPlace.end(), id) != session.InPlace.end();
}

void CheckOutputFile(const fs::path& path) {
    if (sessionOpen.load()) Session().CheckFile(path);
}

void CheckOutputFolder(const fs::path& folder, std::string_view refusal) {
    if (sessionOpen.load()) Session().CheckFolder(folder, refusal);
}

void CreateOutputFolders(const fs::path& folder, std::error_code& ec) {
    ec.clear();
    if (!sessionOpen.load()) {
        fs::create_directories(folder, ec);
        return;
    }
    // From the deepest folder that exists down, each new one checked before it is made.
    std::vector<fs::path> missing;
    fs::path at = WithoutTrailingSeparator(folder);
    for (int depth = 0; depth < kMaxFolderDepth && !at.empty(); ++depth) {
        struct stat st {};
        if (::stat(at.c_str(), &st) == 0) break;
        missing.push_back(at);
        const fs::path parent = at.parent_path();
        if (parent == at) break;
        at = parent;
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        Session().CheckNewFolder(*it, folder);
        if (::mkdir(it->c_str(), 0777) != 0 && errno != EEXIST) {
            ec = std::error_code(errno, std::generic_category());
            return;
        }
    }
    if (!fs::is_directory(folder, ec) && !ec) ec = std::make_error_code(std::errc::not_a_directory);
}

}  // namespace velmora
