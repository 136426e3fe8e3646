// The one way the core reports a failure: an Error carrying what kind of failure it is
// (for callers that branch on it), the file it concerns, and the text shown to the user.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace velmora {

// What went wrong, as a caller branches on it; the text says the rest.
enum class ErrorCode {
    NotABin,       // a file that is not a BIN animation at all
    Damaged,       // a file whose contents contradict themselves: BIN, UOP, PNG, JSON, sheet
    TooLarge,      // past a limit Velmora keeps: picture size, file size, frame count
    Missing,       // a file, folder, body or action that is not there
    Read,          // a file or folder that exists but cannot be read
    Write,         // a file or folder that cannot be created or written
    NoSpace,       // the disk (or the user's quota) is full
    GuardRefused,  // an output that would land on something Velmora reads
    Cancelled,     // the user or a signal stopped the work
    Usage,         // the tool was called wrongly (the command line's exit status 2)
    BadValue,      // a setting or value outside what the operation accepts
    OutOfMemory,   // an allocation failed
    Library,       // a library Velmora uses (libpng, giflib, libwebp, zlib, libimagequant) failed
    Internal,      // Velmora broke one of its own promises
};

// A short name of the code for logs and tests: "not-a-bin", "damaged", "no-space", ...
std::string_view ErrorText(ErrorCode code);

// Every failure the core reports to its caller; what() is the text shown to the user,
// which names the file and the cause. File() is the file or folder it concerns, empty
// when there is none.
class Error : public std::runtime_error {
public:
    Error(ErrorCode code, const std::string& message, std::filesystem::path file = {})
        : std::runtime_error(message), code_(code), file_(std::move(file)) {}

    // The same failure told where it happened: `prefix` goes before the text, the code
    // stays, and `file` (when given) becomes the file it concerns.
    Error Within(const std::string& prefix, std::filesystem::path file = {}) const {
        return Error(code_, prefix + what(), file.empty() ? file_ : std::move(file));
    }

    ErrorCode Code() const noexcept { return code_; }
    const std::filesystem::path& File() const noexcept { return file_; }

private:
    ErrorCode code_;
    std::filesystem::path file_;
};

// The code for a failed system call's error number when writing: NoSpace for a full
// disk or quota, else Write.
ErrorCode WriteErrorCode(int errorNumber);

}  // namespace velmora
