// Writing output files so that they appear complete or not at all, with the error
// texts the user sees.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>

#include "core/base/types.h"
#include "core/base/workobserver.h"

namespace velmora {

// The absolute, normalised path as shown in error texts (the path as given if that fails),
// with control characters written out so that no name can split or forge a line.
std::string FullPathText(const std::filesystem::path& path);

// The folder the output `file` goes in, made when missing through CreateOutputFolders
// (each new folder checked against the open output session first); nothing for a file
// named without a folder. Throws Error naming the folder and the cause.
void CreateFolderOf(const std::filesystem::path& file);

// The word every unfinished output file carries in its name, so that one left behind
// by a killed process says what it is and whose it was: after the marker come the
// writing process's id and a random part, ".a.bmp.velmora-unfinished-4711-Xy12Ab".
inline constexpr const char* kUnfinishedMarker = ".velmora-unfinished-";

// The start of the name of a file kept beside `finalName` while it is written or
// replaced: "." and the final name, or, for a name too long to take the marker and
// still fit a file system's 255 bytes, its first bytes and a hash of the whole name
// (".<first 40 bytes>~<16 hex digits>"), so that every such name stays short.
std::string UnfinishedStem(const std::string& finalName);

// The process id that the name of an unfinished file gives, when it is one of ours
// with an owner ("<anything>.velmora-unfinished-<pid>-<random>").
std::optional<long> UnfinishedFileOwner(const std::string& fileName);

// Removes from `folder` the unfinished files whose owner process no longer exists (a
// writer killed outright cannot remove its own); those of live processes stay. Returns
// how many went. AtomicFileWriter does this once per folder and process before its
// first file there.
std::size_t RemoveDeadUnfinishedFiles(const std::filesystem::path& folder);

// A test seam for a full disk: the writer accepts this many bytes of its file and then
// fails with this error number.
struct WriteFault {
    std::uint64_t FailAfterBytes = 0;
    int ErrorNumber = 28;  // ENOSPC
};

// What the caller of a write hands the writer. Once Stop asks (a signal, in the command
// line), the writer refuses to begin, go on or commit a file, throwing an Error of code
// Cancelled (kWriteStoppedText); the temporary goes as on any failure. Fault is unset
// in normal use. The default stops nothing.
struct WriteOptions {
    std::stop_token Stop;
    std::optional<WriteFault> Fault;
};
inline constexpr const char* kWriteStoppedText = "Writing was stopped before the file was finished.";

// One output file written in pieces. The bytes go to a temporary file in the same
// folder (named after the final file with kUnfinishedMarker, beginning with a dot so
// that library scans pass it over); Commit flushes it to the disk and renames it over
// the final name. Destroyed without Commit - a failed write, an exception on the way -
// it removes the temporary, and a file that existed under the final name stays as it
// was. A link at the final name is replaced by the file, never followed: what it led to
// stays as it was. An existing device or pipe (/dev/null, a FIFO) is written directly:
// there is nothing to rename over; it is opened and written without blocking, waiting
// in short steps, so that a stop (WriteOptions) ends a wait for a reader. Inside
// an OutputSession (core/base/outputguard.h) the file is checked against the session's
// guards right before it is made, and only the output the user named may be a device or
// a pipe: any other must be a regular file or absent ("It is not a regular file").
//
// Errors (code Write, or NoSpace for a full disk; File() the final file): "Cannot create
// file \"<full path>\". <cause>" when the file cannot be created, "Cannot write file
// \"<full path>\". <cause>" when writing, flushing or renaming fails.
class AtomicFileWriter {
public:
    explicit AtomicFileWriter(const std::filesystem::path& path, WriteOptions options = {});
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    void Write(std::span<const std::byte> bytes);
    // Replaces bytes already written, from `offset` on: a table whose entries are known
    // only once what follows it is written. Throws Error as Write does, and also when
    // the range reaches past what was written.
    void WriteAt(std::uint64_t offset, std::span<const std::byte> bytes);
    std::uint64_t Written() const { return written_; }
    void Commit();

    // Commit in two steps, for files put in place together (core/base/filepair.h):
    // Flush puts the bytes on the disk and closes the file, so that whatever fails for
    // want of space fails before any file of the group takes its name; Commit then only
    // renames. Flushing again does nothing. Errors as Commit's.
    void Flush();

    // Where Commit puts the file: the final path (a link there is replaced, not followed).
    const std::filesystem::path& FinalPath() const { return direct_ ? temporary_ : renameTo_; }

    // Where the bytes go until Commit; the final path itself for a device or pipe.
    const std::filesystem::path& TemporaryPath() const { return temporary_; }

private:
    [[noreturn]] void FailWriting(int errorNumber);
    void CancelIfAsked();
    bool WaitUntilWritable();
    void Discard() noexcept;

    WriteOptions options_;
    std::filesystem::path final_;     // as given, for the error texts
    std::filesystem::path renameTo_;  // final_ once the file is open
    std::filesystem::path temporary_;
    int fd_ = -1;
    bool direct_ = false;  // a device or pipe: written in place
    bool flushed_ = false;  // Flush done: only the rename is left
    std::uint64_t written_ = 0;
};

// Creates or replaces the file with the pieces one after the other, through AtomicFileWriter.
void WriteWholeFile(const std::filesystem::path& path,
                    std::initializer_list<std::span<const std::byte>> pieces, const WriteOptions& options = {});

// Creates or replaces a file with exactly these bytes, as WriteWholeFile does.
void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes, const WriteOptions& options = {});

// What the process has written: files put in place, and unfinished files that exist
// right now (0 once every writer is finished or gone). For the line after a stop.
std::uint64_t CommittedFileCount();
std::uint64_t UnfinishedFileCount();

}  // namespace velmora
