// The one check every write passes before anything is written: an output never lands
// on what Velmora reads (a library, an archive, an input file).
//
// Spelling is not enough: a link, "..", a hard link or a second mount of the same folder
// (mount --bind L M) can give one folder many names. So the guard compares what the
// names lead to, device and inode: the output itself, and every folder above the place
// the output goes, walked upwards on the disk ("..") from the deepest folder of its
// path that exists, so that no name of a protected folder is missed.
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
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

class OutputGuard {
public:
    // A library folder of extracted files: neither it nor anything inside it is written.
    void AddLibrary(const std::filesystem::path& root);

    // An archive that is read: the file, and the folder it lies in, itself (body folders
    // beside the archives would turn their folder into another library).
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

    // Throws Error when writing the file `output` (created or replaced, through a link
    // when it is one) could change an input. Paths that do not exist yet are judged by
    // the deepest folder of theirs that does.
    void CheckFile(const std::filesystem::path& output) const;

    // The same for a folder that files are written into (and that may be created).
    // `refusal` begins the message: "Cannot write", or "Cannot export into".
    void CheckFolder(const std::filesystem::path& folder, std::string_view refusal = "Cannot write") const;

    bool Empty() const { return guarded_.empty(); }

private:
    enum class Kind { Library, ArchiveFolder, Archive, InputFile, InputFolder, FolderOfInputFile };
    struct Guarded {
        dev_t Device;
        ino_t Inode;
        bool Folder;
        bool Whole;  // a folder whose contents are guarded too, not only the folder itself
        Kind What;
        std::filesystem::path Shown;  // the input as the user named it
        std::filesystem::path Path;   // the guarded file or folder, as named
    };
    void Add(const std::filesystem::path& path, Kind what, const std::filesystem::path& shown, bool whole = true);
    void Check(const std::filesystem::path& output, std::string_view refusal) const;

    std::vector<Guarded> guarded_;
};

}  // namespace velmora
