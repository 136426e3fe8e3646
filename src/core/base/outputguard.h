// The one check every write passes before anything is written: an output never lands
// on what Velmora reads (a library, an archive, an input file).
//
// Spelling is not enough: a link, "..", a hard link or a second mount of the same folder
// (mount --bind L M) can give one folder many names. So the guard compares what the
// names lead to, device and inode: the output itself, and every folder above the place
// the output goes, walked upwards on the disk ("..") from the deepest folder of its
// path that exists, links and ".." resolved first. A second mount of a folder inside a
// library leads upwards out of it, which is why the scans add the identity of every
// folder they read (AddReadFolders).
//
// A guard that is checked while an OutputSession is open also guards every write of
// the session: the atomic writer checks each file right before it creates or replaces
// it, and CreateOutputFolders each folder before it makes it, so that a link planted
// where a command writes names of its own cannot lead the write into an input.
//
// Refusals are Errors of code GuardRefused (File() the output) with texts of one shape:
//   Cannot write "<output>": <why> <what>, which is <never written | only read>
// where <why> is "it is", "it lies inside", "a link leads it into" or "another mount of
// the same folder leads it into" (to, for files), and <what> names the input:
// "the library \"<root>\"", "the folder of the archive \"<archive>\"", "the archive
// \"<archive>\"", "the input file \"<file>\"", "the input folder \"<folder>\"" or "the
// folder of the input file \"<file>\"" (followed by a hint). A
// library is never written; archives and input files and folders are only read. Export folders say "Cannot export into" instead of
// "Cannot write".
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <vector>

namespace velmora {

// A file or folder as the disk knows it, whatever its names.
struct FileIdentity {
    dev_t Device = 0;
    ino_t Inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

// A folder a scan read, with the identity it had when the scan opened it.
struct ReadFolder {
    std::filesystem::path Path;
    FileIdentity Id;
};

class OutputGuard {
public:
    // A library folder of extracted files: neither it nor anything inside it is written.
    // `because`, when given, ends the refusal: why the folder counts as a library.
    void AddLibrary(const std::filesystem::path& root, const std::string& because = {});

    // Folders a scan of the library `root` read (its body folders, links followed, or
    // the folders beside a game's archives): guarded as the library is, so that a second
    // mount or a link that leads to one of them is refused too.
    void AddReadFolders(const std::filesystem::path& root, std::span<const std::filesystem::path> folders,
                        bool archives = false);
    // The same, for folders whose identity the scan already has from its own listing.
    void AddReadFolders(const std::filesystem::path& root, std::span<const ReadFolder> folders);

    // An archive that is read: the file, and the folder it lies in, itself and any folder
    // named by a number made in it (a body folder beside the archive would turn its
    // folder into a library that the next scan reads instead of the archive).
    void AddArchive(const std::filesystem::path& archive);

    // A folder read for its archives (the game's folder): neither it nor anything inside
    // it is written. `archive` is one of them, which the refusal names.
    void AddArchiveFolder(const std::filesystem::path& folder, const std::filesystem::path& archive);

    // A single file that is read (a BIN file). When it lies in a body folder (a folder
    // named by a number), the folder above the body folder is its library and is
    // guarded as AddLibrary guards one.
    void AddInputFile(const std::filesystem::path& file);

    // A folder whose files are read (a folder of frames): neither it nor anything inside it is written.
    void AddInputFolder(const std::filesystem::path& folder);

    // The folder an input file lies in, itself only: for outputs that are folders of
    // many files, which would otherwise be spread among the input's neighbours. A
    // folder made inside it is let through.
    void AddFolderOfInputFile(const std::filesystem::path& file);

    // Throws Error when writing the file `output` (created or replaced) could change an
    // input: it is one, lies in one, or is a link that leads to or into one. Paths that
    // do not exist yet are judged by the deepest folder of theirs that does.
    void CheckFile(const std::filesystem::path& output) const;

    // The same for a folder that files are written into (and that may be created).
    // `refusal` begins the message: "Cannot write", or "Cannot export into".
    void CheckFolder(const std::filesystem::path& folder, std::string_view refusal = "Cannot write") const;

    bool Empty() const { return guarded_.empty(); }

    // Everything `other` guards, guarded here too; false when nothing was new.
    bool Merge(const OutputGuard& other);

private:
    friend struct OutputSessionState;
    enum class Kind { Library, ArchiveFolder, Archive, InputFile, InputFolder, FolderOfInputFile };
    struct Guarded {
        FileIdentity Id;
        bool Folder;
        bool Whole;  // a folder whose contents are guarded too, not only the folder itself
        bool Inner;  // a folder inside the guarded input (Shown), not the input itself
        Kind What;
        std::filesystem::path Shown;  // the input as the user named it
        std::filesystem::path Path;   // the guarded file or folder, as named
        std::string Because;          // why it is guarded, when that is not plain
        bool NoBodies = false;        // no folder named by a number may be made in it
    };
    struct IdentityHash {
        std::size_t operator()(const FileIdentity& id) const noexcept {
            return (std::size_t(id.Inode) * 0x9E3779B97F4A7C15ull) ^ std::size_t(id.Device);
        }
    };
    void Add(const std::filesystem::path& path, Kind what, const std::filesystem::path& shown, bool whole = true,
             const std::string& because = {}, bool noBodies = false);
    // A folder named by a number, `made` (or to be made), inside a folder where none may be.
    const Guarded* BodyFolderHit(const std::filesystem::path& made) const;
    bool Insert(Guarded guarded);
    void Check(const std::filesystem::path& output, std::string_view refusal, bool folder) const;
    // The first entry of this identity, of a whole folder only when `whole`.
    const Guarded* Find(const FileIdentity& id, bool whole) const;
    // The guarded folder met first on the way up from `folder` (which must exist).
    const Guarded* ChainHit(const std::filesystem::path& folder, bool folderItself, bool& itself) const;
    [[noreturn]] void Refuse(const std::filesystem::path& output, std::string_view refusal, const Guarded& hit,
                             bool itself) const;
    // What a check of the file `output` meets: nullptr when nothing.
    const Guarded* FileHit(const std::filesystem::path& output, const Guarded* folderVerdict, bool& itself) const;

    std::vector<Guarded> guarded_;
    std::unordered_map<FileIdentity, std::vector<std::size_t>, IdentityHash> byIdentity_;
};

// The writes of one command (a run of the tool, a job of the window). While one is
// open, every guard checked and every library scanned adds what it guards to the
// session, and every file the atomic writer is about to create or replace and every
// folder CreateOutputFolders is about to make is checked against all of it right
// before: with one lstat of the file, the folders above it walked once per folder.
// Sessions nest; the outermost one's end forgets what was added.
class OutputSession {
public:
    OutputSession();
    ~OutputSession();
    OutputSession(const OutputSession&) = delete;
    OutputSession& operator=(const OutputSession&) = delete;
};

// True while an OutputSession is open.
bool OutputSessionOpen();

// What a scan of the library `root` read, added to the open session (nothing without one).
void GuardReadFolders(const std::filesystem::path& root, std::span<const std::filesystem::path> folders,
                      bool archives = false);
void GuardReadFolders(const std::filesystem::path& root, std::span<const ReadFolder> folders);

// Everything `guard` guards, added to the open session (nothing without one).
void AddToOutputSession(const OutputGuard& guard);

// The output the user named (-o): when it is a device or a FIFO, the one such file the
// session writes in place. Any other output must be a regular file or absent.
void AllowOutputInPlace(const std::filesystem::path& path);

// For the atomic writer: throws Error (GuardRefused) when the file `path` may not be
// created or replaced now. Nothing to check without a session.
void CheckOutputFile(const std::filesystem::path& path);

// For the atomic writer: whether the existing device or FIFO `id` may be written in
// place (without a session: any may, as before sessions were).
bool MayWriteInPlace(const FileIdentity& id);

// OutputGuard::CheckFolder against all the open session guards (nothing without one):
// for a command that learns its output folders only after a scan.
void CheckOutputFolder(const std::filesystem::path& folder, std::string_view refusal = "Cannot write");

// create_directories for outputs: each folder of `folder` that is missing is checked
// against the session right before it is made, so that a link planted on the way
// (out/a -> library) cannot lead the new folders into an input. Throws Error
// (GuardRefused) on a refusal; other failures go to `ec` as create_directories' do.
void CreateOutputFolders(const std::filesystem::path& folder, std::error_code& ec);

}  // namespace velmora
