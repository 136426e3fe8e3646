/*
 * Both readers open the path through OpenRegular, which accepts only what fstat calls a regular
 * file, and give the descriptor to a Descriptor that closes it on return or exception. ReadInto
 * then fills a string sized from the fstat result and shortens it if the file ends early.
 * ReadInputFile treats a short result as an error, while ReadInputFileStart returns what it got.
 */
#include "core/base/inputfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "core/base/filewrite.h"

namespace velmora {

namespace {

// Sole owner of an open descriptor. Copying is deleted because two owners would close the same
// number twice, the second time perhaps hitting a file opened since.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return fd_; }

private:
    int fd_;
};

std::string Refusal(const std::filesystem::path& path, const std::string& cause) {
    return "Cannot read \"" + FullPathText(path) + "\": " + cause + ".";
}

}  // namespace

std::string FileKindText(unsigned mode) {
    switch (mode & S_IFMT) {
        case S_IFDIR: return "a folder";
        case S_IFIFO: return "a FIFO";
        case S_IFCHR: return "a character device";
        case S_IFBLK: return "a block device";
        case S_IFSOCK: return "a socket";
        default: return "something else";
    }
}

namespace {

// The open file, refused unless it is a regular file; its size in `size`.
int OpenRegular(const std::filesystem::path& path, std::uint64_t& size) {
    // A FIFO opened without O_NONBLOCK waits for a writer; with it, the open returns at
    // once and fstat on the open file tells what it is, with no gap for a swap between.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) throw Error(ErrorCode::Read, Refusal(path, "the file cannot be opened"), path);
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        // Saved first, since close may overwrite errno before the message is built.
        const int error = errno;
        ::close(fd);
        throw Error(ErrorCode::Read, Refusal(path, std::strerror(error)), path);
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        throw Error(ErrorCode::Read, Refusal(path, "it is " + FileKindText(unsigned(info.st_mode)) + ", not a regular file"), path);
    }
    // A snapshot: bytes appended to the file after this point are not read.
    size = std::uint64_t(info.st_size);
    return fd;
}

// Reads bytes.size() bytes, or fewer when the file ends first (then shortens `bytes`).
void ReadInto(int fd, const std::filesystem::path& path, std::string& bytes, const std::stop_token& stop, const std::string& cancelledText) {
    std::size_t at = 0;
    // At most 1 MiB per read, so that a stop request is noticed between pieces of a large file.
    constexpr std::size_t kPiece = std::size_t(1) << 20;
    while (at < bytes.size()) {
        if (stop.stop_requested()) throw CancelledError(cancelledText);
        const ssize_t got = ::read(fd, bytes.data() + at, std::min(kPiece, bytes.size() - at));
        // An interrupted read moved no bytes; going round again passes the stop check first, so a
        // signal that requests a stop ends the loop.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw Error(ErrorCode::Read, Refusal(path, "reading failed (" + std::string(std::strerror(errno)) + ")"), path);
        if (got == 0) break;
        at += std::size_t(got);
    }
    bytes.resize(at);
}

}  // namespace

std::string ReadInputFile(const std::filesystem::path& path, std::uint64_t maxBytes, const std::string& tooLargeWhat,
                          std::stop_token stop, const std::string& cancelledText) {
    std::uint64_t size = 0;
    const Descriptor file(OpenRegular(path, size));
    // Tested before the string is allocated, so an oversized file costs no memory.
    if (size > maxBytes) throw Error(ErrorCode::TooLarge, Refusal(path, "the file is too large for " + tooLargeWhat), path);
    std::string bytes(std::size_t(size), '\0');
    ReadInto(file.Get(), path, bytes, stop, cancelledText);
    if (bytes.size() != size) throw Error(ErrorCode::Read, Refusal(path, "the file grew shorter while it was read"), path);
    return bytes;
}

std::string ReadInputFileStart(const std::filesystem::path& path, std::size_t most) {
    std::uint64_t size = 0;
    const Descriptor file(OpenRegular(path, size));
    // Compared in 64 bits: a 10-byte file with `most` 16 gives a 10-byte string.
    std::string bytes(std::size_t(std::min<std::uint64_t>(size, most)), '\0');
    // An empty stop token never asks to stop, so the empty cancel text is never used.
    ReadInto(file.Get(), path, bytes, {}, {});
    return bytes;
}

}  // namespace velmora
