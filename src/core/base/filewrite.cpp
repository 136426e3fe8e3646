/*
 * Writes output files so that a regular file's final name never shows half-written contents. The
 * constructor opens a randomly named temporary file in the target's folder, Write and WriteAt fill
 * it, and Commit syncs, closes and renames it. Flush does the sync and close early, so that a
 * later Commit has only the rename left. A failed write, a stop or destruction before Commit goes
 * through Discard, which removes the temporary file. Devices and FIFOs are written directly under
 * their own name instead. Temporary names carry the process id, by which later runs find and
 * remove what dead processes left.
 */
#include "core/base/filewrite.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <mutex>
#include <random>
#include <set>
#include <system_error>

#include "core/base/nametext.h"
#include "core/base/outputguard.h"
#include "core/base/types.h"

namespace velmora {
namespace fs = std::filesystem;

std::string FullPathText(const fs::path& path) {
    std::error_code ec;
    const fs::path full = fs::absolute(path, ec);
    // Control characters are escaped because a file name may hold line breaks, and this text goes
    // into messages. If the absolute path cannot be found, the path is shown as given.
    return EscapeControlCharacters((ec ? path : full.lexically_normal()).string());
}

void CreateFolderOf(const std::filesystem::path& file) {
    const std::filesystem::path folder = file.parent_path();
    if (folder.empty()) return;
    std::error_code ec;
    CreateOutputFolders(folder, ec);
    if (ec) throw Error(WriteErrorCode(ec.value()), "Cannot create folder \"" + FullPathText(folder) + "\". " + ec.message(), folder);
}

namespace {

std::string CauseText(int errorNumber) { return std::generic_category().message(errorNumber); }

std::atomic<std::uint64_t> committedFiles{0};
// Goes up when a temporary file is created and down when it is renamed or discarded. Files written
// in place are not counted here.
std::atomic<std::uint64_t> unfinishedFiles{0};

void ThrowIfCancelled(const std::stop_token& stop) {
    if (stop.stop_requested()) throw CancelledError(kWriteStoppedText);
}

// Folders already cleared of dead processes' leftovers by this process.
std::mutex sweptMutex;
std::set<std::string> sweptFolders;

void SweepOnce(const fs::path& folder) {
    {
        // The lock covers only the set, not the slower folder scan. Another thread may therefore
        // go on while the first is still sweeping, which is harmless because only files of dead
        // processes are removed.
        std::lock_guard lock(sweptMutex);
        if (!sweptFolders.insert(folder.string()).second) return;
    }
    RemoveDeadUnfinishedFiles(folder);
}

std::string RandomSuffix() {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    // One generator per thread, so no lock is needed.
    thread_local std::mt19937 rng{std::random_device{}()};
    std::string suffix(6, 'x');
    for (char& c : suffix) c = kLetters[rng() % (sizeof kLetters - 1)];
    return suffix;
}

int OpenExclusive(const fs::path& path) {
    int fd;
    do {
        // O_EXCL makes an existing file an error (EEXIST) instead of opening it, so two writers
        // never share a temporary file.
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

}  // namespace

// Gives the hidden first part of a temporary name. Names over 200 bytes are shortened so that the
// marker, process id and random part still fit a file system's usual limit of 255 bytes.
std::string UnfinishedStem(const std::string& finalName) {
    // The marker, a process id and a random part add up to about 40 bytes.
    constexpr std::size_t kLongestKept = 200;
    constexpr std::size_t kKeptBytes = 40;
    if (finalName.size() <= kLongestKept) return "." + finalName;
    // If byte 40 continues a character, the cut moves back to that character's first byte and
    // leaves the whole character out.
    std::size_t cut = kKeptBytes;
    while (cut > 0 && (std::uint8_t(finalName[cut]) & 0xC0) == 0x80) --cut;  // not inside a UTF-8 sequence
    std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
    for (const char c : finalName) hash = (hash ^ std::uint8_t(c)) * 1099511628211ull;
    static constexpr char kHex[] = "0123456789abcdef";
    // Copied into a string of the final size: building it with + makes g++ 12 at -O3
    // warn (-Wrestrict) of an overlap the separate strings cannot have.
    std::string stem(cut + 18, '.');
    // The layout is a dot, the kept bytes, "~" and 16 hex digits, hence cut + 18: 58 bytes when
    // all 40 are kept. The hash covers the whole name, so long names with the same beginning still
    // get different stems.
    std::copy(finalName.begin(), finalName.begin() + std::ptrdiff_t(cut), stem.begin() + 1);
    stem[cut + 1] = '~';
    for (std::size_t digit = 0; digit < 16; ++digit) stem[cut + 2 + digit] = kHex[(hash >> (60 - 4 * digit)) & 0xF];
    return stem;
}

std::optional<long> UnfinishedFileOwner(const std::string& fileName) {
    // The last marker is taken because the final name inside the stem could contain the marker
    // too.
    const std::size_t marker = fileName.rfind(kUnfinishedMarker);
    if (fileName.empty() || fileName[0] != '.' || marker == std::string::npos) return std::nullopt;
    std::size_t at = marker + std::char_traits<char>::length(kUnfinishedMarker);
    long pid = 0;
    const std::size_t digits = at;
    for (; at < fileName.size() && fileName[at] >= '0' && fileName[at] <= '9'; ++at) {
        // Checked before multiplying, so pid stays at or below 1000000009 and cannot overflow even
        // a 32-bit long.
        if (pid > 100000000) return std::nullopt;
        pid = pid * 10 + (fileName[at] - '0');
    }
    // At least one digit and a following "-" are required. Zero must not get through: kill would
    // take it for the caller's own process group.
    if (at == digits || at >= fileName.size() || fileName[at] != '-' || pid <= 0) return std::nullopt;
    return pid;
}

std::size_t RemoveDeadUnfinishedFiles(const fs::path& folder) {
    const int dirFd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return 0;
    // From here the stream owns dirFd, so closedir closes it as well. Until then the calls below
    // use it to stay in this same folder even if its path is renamed.
    DIR* dir = ::fdopendir(dirFd);
    if (!dir) {
        ::close(dirFd);
        return 0;
    }
    std::size_t removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::optional<long> owner = UnfinishedFileOwner(entry->d_name);
        if (!owner) continue;
        // EPERM is a live process of another user; only "no such process" is dead.
        if (::kill(pid_t(*owner), 0) == 0 || errno != ESRCH) continue;
        struct stat info {};
        // Links are not followed and anything but a regular file is left alone, whatever its name.
        if (::fstatat(dirFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode)) continue;
        if (::unlinkat(dirFd, entry->d_name, 0) == 0) ++removed;
    }
    ::closedir(dir);
    return removed;
}

std::uint64_t CommittedFileCount() { return committedFiles.load(); }
std::uint64_t UnfinishedFileCount() { return unfinishedFiles.load(); }

namespace {

// A device or FIFO, opened without blocking: a FIFO that no one reads yet is waited for
// in short steps, so that a stop (a signal) ends the wait.
int OpenInPlace(const fs::path& path, const std::stop_token& stop) {
    for (;;) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        const int cause = errno;
        // ENXIO means that a FIFO has no reader yet. It and EINTR are tried again; any other error
        // goes back to the caller, who reads errno.
        if (fd >= 0 || (cause != ENXIO && cause != EINTR)) return fd;
        ThrowIfCancelled(stop);
        if (cause == ENXIO) ::poll(nullptr, 0, 50);
    }
}

}  // namespace

// Either opens the target itself (a device or FIFO) or a new temporary file beside it. If this
// throws, the destructor does not run, so each failure here must leave nothing behind.
AtomicFileWriter::AtomicFileWriter(const fs::path& path, WriteOptions options)
    : options_(std::move(options)), final_(path) {
    ThrowIfCancelled(options_.Stop);
    CheckOutputFile(path);
    struct stat existing {};
    const bool exists = ::stat(path.c_str(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode))
        throw Error(ErrorCode::Write, "Cannot create file \"" + FullPathText(path) + "\". " + CauseText(EISDIR), path);
    if (exists && !S_ISREG(existing.st_mode)) {
        if (!MayWriteInPlace({existing.st_dev, existing.st_ino}))
            throw Error(ErrorCode::Write,
                        "Cannot create file \"" + FullPathText(path) +
                            "\". It is not a regular file (a FIFO, a device or a socket); only the output named with -o may be one.",
                        path);
        // Keeps Discard from unlinking the path and Commit from renaming it. Since temporary_
        // equals final_, a group commit can also tell that there is no earlier file to keep.
        direct_ = true;
        temporary_ = path;
        fd_ = OpenInPlace(path, options_.Stop);
        if (fd_ < 0) {
            const int cause = errno;
            throw Error(WriteErrorCode(cause), "Cannot create file \"" + FullPathText(path) + "\". " + CauseText(cause), path);
        }
        return;
    }
    // A link at the final name is replaced by the file, not followed: what it led to
    // stays as it was (as install and rsync do).
    struct stat named {};
    const bool replacesLink = ::lstat(path.c_str(), &named) == 0 && S_ISLNK(named.st_mode);
    const fs::path& target = path;
    SweepOnce(target.parent_path());
    // Names are random, so a clash with a leftover of another run is rare; a few tries
    // get past it.
    std::string prefix = UnfinishedStem(target.filename().string());
    prefix += kUnfinishedMarker;
    prefix += std::to_string(long(::getpid()));
    prefix += '-';
    int lastError = EEXIST;
    for (int attempt = 0; attempt < 16 && fd_ < 0; ++attempt) {
        temporary_ = target.parent_path() / (prefix + RandomSuffix());
        fd_ = OpenExclusive(temporary_);
        if (fd_ < 0) lastError = errno;
        // Only a name clash is worth another try with a new suffix; a full disk or missing
        // permission would fail again.
        if (fd_ < 0 && lastError != EEXIST) break;
    }
    if (fd_ < 0)
        throw Error(WriteErrorCode(lastError), "Cannot create file \"" + FullPathText(path) + "\". " + CauseText(lastError), path);
    ++unfinishedFiles;
    // A replaced file keeps its permissions; a new one gets the usual 0666 less umask.
    if (exists && !replacesLink) (void)::fchmod(fd_, existing.st_mode & 07777);
    renameTo_ = target;
}

AtomicFileWriter::~AtomicFileWriter() { Discard(); }

// May be called repeatedly, as the cleared members make a second call do nothing. After Flush the
// descriptor is closed but temporary_ is still set, so the file is removed then too.
void AtomicFileWriter::Discard() noexcept {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!direct_ && !temporary_.empty()) {
        ::unlink(temporary_.c_str());
        --unfinishedFiles;
    }
    temporary_.clear();
    flushed_ = false;
}

// Does not return. The text is built before Discard and the cause is held in a local, so the
// cleanup cannot change what is reported.
void AtomicFileWriter::FailWriting(int errorNumber) {
    const int cause = errorNumber ? errorNumber : EIO;
    const std::string text = "Cannot write file \"" + FullPathText(final_) + "\". " + CauseText(cause);
    Discard();
    throw Error(WriteErrorCode(cause), text, final_);
}

void AtomicFileWriter::Write(std::span<const std::byte> bytes) {
    if (fd_ < 0) throw Error(ErrorCode::Internal, "Cannot write file \"" + FullPathText(final_) + "\". It is already closed.", final_);
    CancelIfAsked();
    const std::optional<WriteFault>& fault = options_.Fault;
    while (!bytes.empty()) {
        // At most 1 GiB per call. The system may take less than asked, so the loop goes on from
        // what was really written.
        std::size_t chunk = std::min<std::size_t>(bytes.size(), std::size_t(1) << 30);
        if (fault) {
            if (written_ >= fault->FailAfterBytes) FailWriting(fault->ErrorNumber);
            // Shortens the chunk to end exactly at the fault: with FailAfterBytes 10 and 4 bytes
            // written, a request for 20 writes 6, and the next pass fails.
            chunk = std::size_t(std::min<std::uint64_t>(chunk, fault->FailAfterBytes - written_));
        }
        const ssize_t done = ::write(fd_, bytes.data(), chunk);
        if (done < 0 && errno == EINTR) continue;
        if (done < 0 && errno == EAGAIN && WaitUntilWritable()) continue;
        if (done <= 0) FailWriting(done < 0 ? errno : EIO);
        bytes = bytes.subspan(std::size_t(done));
        written_ += std::uint64_t(done);
    }
}

// A device or FIFO opened without blocking that takes no more for now: waits in short
// steps, a stop ending the wait.
bool AtomicFileWriter::WaitUntilWritable() {
    if (!direct_) return false;
    pollfd ready{fd_, POLLOUT, 0};
    ::poll(&ready, 1, 100);
    CancelIfAsked();
    return true;
}

void AtomicFileWriter::CancelIfAsked() {
    try {
        ThrowIfCancelled(options_.Stop);
    } catch (const Error&) {
        // The temporary file goes at once instead of waiting for the destructor.
        Discard();
        throw;
    }
}

void AtomicFileWriter::WriteAt(std::uint64_t offset, std::span<const std::byte> bytes) {
    if (fd_ < 0) throw Error(ErrorCode::Internal, "Cannot write file \"" + FullPathText(final_) + "\". It is already closed.", final_);
    // The offset is tested first, so the subtraction cannot wrap below zero. With 100 bytes
    // written, 10 bytes at offset 90 are accepted and 11 are refused.
    if (offset > written_ || bytes.size() > written_ - offset)
        throw Error(ErrorCode::Internal, "Cannot write file \"" + FullPathText(final_) + "\". A part past its end was to be replaced.", final_);
    CancelIfAsked();
    while (!bytes.empty()) {
        const std::size_t chunk = std::min<std::size_t>(bytes.size(), std::size_t(1) << 30);
        // pwrite leaves the file position alone, so a later Write still appends at the end, and
        // written_ stays right because the length does not change.
        const ssize_t done = ::pwrite(fd_, bytes.data(), chunk, off_t(offset));
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) FailWriting(done < 0 ? errno : EIO);
        bytes = bytes.subspan(std::size_t(done));
        offset += std::uint64_t(done);
    }
}

void AtomicFileWriter::Flush() {
    if (flushed_) return;  // a group commit flushes what its members may have flushed before
    if (fd_ < 0) throw Error(ErrorCode::Internal, "Cannot write file \"" + FullPathText(final_) + "\". It is already closed.", final_);
    CancelIfAsked();
    if (direct_) return;
    // EINVAL and EROFS come from files that do not support syncing, so they do not count as
    // failures.
    if (::fsync(fd_) != 0 && errno != EINVAL && errno != EROFS) FailWriting(errno);
    const int closed = ::close(fd_);
    // Cleared before the result is checked, or Discard would close the same number again, which
    // another thread may have been given meanwhile.
    fd_ = -1;
    if (closed != 0) FailWriting(errno);
    flushed_ = true;
}

void AtomicFileWriter::Commit() {
    if (fd_ < 0 && !flushed_) throw Error(ErrorCode::Internal, "Cannot write file \"" + FullPathText(final_) + "\". It is already closed.", final_);
    CancelIfAsked();
    if (flushed_) {
        // The rename replaces an old file in one step, so readers see either the old contents or
        // the new. If it fails, the old file stays and the temporary one is removed.
        if (::rename(temporary_.c_str(), renameTo_.c_str()) != 0) FailWriting(errno);
        flushed_ = false;
        temporary_.clear();
        --unfinishedFiles;
        ++committedFiles;
        return;
    }
    if (direct_) {
        // What is written in place has no sync or rename, and bytes already sent cannot be taken
        // back. The close is still checked because it can report a late write error.
        const int closed = ::close(fd_);
        fd_ = -1;
        if (closed != 0) FailWriting(errno);
        ++committedFiles;
        return;
    }
    // The data reaches the disk before the name does, so a crash of the machine cannot
    // leave the final name on a file whose blocks were never written.
    if (::fsync(fd_) != 0 && errno != EINVAL && errno != EROFS) FailWriting(errno);
    const int closed = ::close(fd_);
    fd_ = -1;
    if (closed != 0) FailWriting(errno);
    if (::rename(temporary_.c_str(), renameTo_.c_str()) != 0) FailWriting(errno);
    // With the name cleared, the destructor's Discard has nothing to unlink and does not lower the
    // counter a second time.
    temporary_.clear();
    --unfinishedFiles;
    ++committedFiles;
}

void WriteWholeFile(const fs::path& path, std::initializer_list<std::span<const std::byte>> pieces,
                    const WriteOptions& options) {
    // If a Write or the Commit throws, this object's destructor cleans up, so the old file at the
    // path stays.
    AtomicFileWriter file(path, options);
    for (std::span<const std::byte> piece : pieces) file.Write(piece);
    file.Commit();
}

void WriteFileBytes(const fs::path& path, const std::string& bytes, const WriteOptions& options) {
    WriteWholeFile(path, {std::as_bytes(std::span(bytes.data(), bytes.size()))}, options);
}

}  // namespace velmora
