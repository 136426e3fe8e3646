#include "core/base/filewrite.h"

#include <cerrno>
#include <cstdio>
#include <system_error>

#include "core/base/types.h"

namespace velmora {

std::string FullPathText(const std::filesystem::path& path) {
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(path, ec);
    return (ec ? path : full.lexically_normal()).string();
}

namespace {

std::string CauseText(int errorNumber) { return std::generic_category().message(errorNumber); }

}  // namespace

void WriteWholeFile(const std::filesystem::path& path,
                    std::initializer_list<std::span<const std::byte>> pieces) {
    errno = 0;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) throw Error("Cannot create file \"" + FullPathText(path) + "\". " + CauseText(errno ? errno : EIO));
    errno = 0;
    bool written = true;
    for (std::span<const std::byte> piece : pieces) {
        if (!written || piece.empty()) continue;
        written = std::fwrite(piece.data(), 1, piece.size(), file) == piece.size();
    }
    const int writeError = errno;
    errno = 0;
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        const int cause = !written && writeError ? writeError : (errno ? errno : EIO);
        throw Error("Cannot write file \"" + FullPathText(path) + "\". " + CauseText(cause));
    }
}

void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes) {
    WriteWholeFile(path, {std::as_bytes(std::span(bytes.data(), bytes.size()))});
}

}  // namespace velmora
