#include "core/library/uoppacking.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <system_error>
#include <utility>

#include "core/base/actionlocation.h"
#include "core/base/filewrite.h"
#include "core/base/outputguard.h"
#include "core/base/types.h"
#include "core/format/uophash.h"
#include "core/format/uopwriter.h"
#include "core/library/libraryscan.h"
#include "core/library/uopsource.h"

namespace velmora {
namespace fs = std::filesystem;

namespace {

void RefuseLink(const fs::path& path) {
    std::error_code ec;
    if (fs::is_symlink(fs::symlink_status(path, ec)))
        throw Error(ErrorCode::GuardRefused, "Cannot write \"" + path.string() + "\": it is a link, and files are written only into the "
                    "output folder");
}

void CreateFolder(const fs::path& path) {
    std::error_code ec;
    CreateOutputFolders(path, ec);
    if (ec) throw Error(ErrorCode::Write, "Cannot create folder \"" + path.string() + "\". " + ec.message());
    if (!fs::is_directory(path, ec))
        throw Error(ErrorCode::Write, "Cannot create folder \"" + path.string() + "\". A file of that name is in the way.");
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// An entry's file, read a piece at a time as the archive writer asks for it. Refused
// before reading when it is no regular file or longer than the limit, and when it grows
// past the limit while it is read.
class EntryFile {
public:
    EntryFile(const fs::path& path, std::uint64_t limit) : path_(path), limit_(limit) {
        std::error_code ec;
        if (!fs::is_regular_file(path, ec))
            throw Error(ErrorCode::Read, "Cannot read file \"" + path.string() + "\". It is not a regular file.");
        const std::uintmax_t length = fs::file_size(path, ec);
        if (ec) throw Error(ErrorCode::Read, "Cannot read file \"" + path.string() + "\". " + ec.message());
        if (length > limit) TooLong(length);
        errno = 0;
        file_.reset(std::fopen(path.c_str(), "rb"));
        if (!file_) throw Error(ErrorCode::Read, "Cannot read file \"" + path.string() + "\". " + std::strerror(errno));
    }

    std::size_t Read(std::span<std::uint8_t> into) {
        const std::size_t got = std::fread(into.data(), 1, into.size(), file_.get());
        if (std::ferror(file_.get()))
            throw Error(ErrorCode::Read, "Cannot read file \"" + path_.string() + "\". The file could not be read whole.");
        read_ += got;
        if (read_ > limit_) TooLong(read_);
        return got;
    }

private:
    [[noreturn]] void TooLong(std::uint64_t length) const {
        throw Error(ErrorCode::TooLarge, "Cannot pack file \"" + path_.string() + "\": " + std::to_string(length) +
                    " bytes, more than the limit of " + std::to_string(limit_));
    }

    fs::path path_;
    std::uint64_t limit_;
    std::unique_ptr<std::FILE, FileCloser> file_;
    std::uint64_t read_ = 0;
};

// The action a file of the library stands for, when the archives can hold it and the file
// is named exactly as a library names an action ("04.bin", in any case).
std::optional<ActionLocation> PackedAction(const std::string& bodyFolder, const std::string& actionFile) {
    const std::optional<ActionLocation> at = ActionLocation::Parse(bodyFolder, actionFile);
    if (!at || at->Body < 0 || at->Body > kUopMaxBodyId) return std::nullopt;
    std::string lower = actionFile;
    for (char& ch : lower)
        if (ch >= 'A' && ch <= 'Z') ch = char(ch - 'A' + 'a');
    if (lower != ActionFileName(at->Action)) return std::nullopt;
    return at;
}

}  // namespace

PackingSummary UnpackArchives(const std::vector<fs::path>& archives, const fs::path& outDir, const UopLimits& limits,
                              const WriteOptions& write) {
    // Body folders beside the archives would turn their folder into a library of
    // extracted files, which then no longer opens as the archives: neither the archives
    // nor their folders are ever the output.
    OutputGuard guard;
    for (const fs::path& archive : archives) guard.AddArchive(archive);
    guard.CheckFolder(outDir);
    const UopAnimationSource source(outDir, archives, limits);
    AnimIndex index;
    const ScanResult scan = source.Scan(index);
    if (!scan.Completed) throw scan.Failure.value_or(Error(ErrorCode::Internal, "The archives could not be read."));
    PackingSummary summary;
    // The scan's notes on the archives, without its AnimIndex and progress lines.
    for (const std::string& line : scan.Log)
        if (line != "Adding values into AnimIndex array ..." && line != "Done." && line != "Loading animations ...")
            summary.Log.push_back(line);

    RefuseLink(outDir);
    CreateFolder(outDir);
    for (const TreeNode& body : scan.Roots) {
        const fs::path folder = outDir / body.Text;
        RefuseLink(folder);
        guard.CheckFolder(folder);
        CreateFolder(folder);
        for (const TreeNode& action : body.Children) {
            const std::optional<std::vector<std::uint8_t>> bytes = source.ReadAction(body.Text, action.Text);
            if (!bytes) continue;  // only if an archive changed since the scan
            const fs::path path = folder / action.Text;
            RefuseLink(path);
            WriteWholeFile(path, {std::as_bytes(std::span(*bytes))}, write);
            ++summary.Files;
        }
    }
    return summary;
}

PackingSummary PackLibrary(const fs::path& root, const fs::path& archive, UopCompression compression,
                           const UopLimits& limits, const WriteOptions& write) {
    OutputGuard guard;
    guard.AddLibrary(root);
    guard.CheckFile(archive);
    AnimIndex index;
    const ScanResult scan = ScanLibrary(root, index);
    if (!scan.Completed) {
        fs::path stopped = root;
        if (!scan.Roots.empty()) {
            stopped /= scan.Roots.back().Text;
            if (!scan.Roots.back().Children.empty()) stopped /= scan.Roots.back().Children.back().Text;
        }
        throw Error(scan.Failure ? scan.Failure->Code() : ErrorCode::Internal, stopped.string() + ": " + scan.Text(),
                    stopped);
    }

    PackingSummary summary;
    for (const std::string& line : scan.Log)
        if (line.starts_with("Error in directory name: "))
            summary.Log.push_back("Left out folder \"" + (root / line.substr(25)).string() + "\": its name is not a body id");
    struct Entry {
        std::uint64_t Hash;
        fs::path File;
    };
    std::vector<Entry> entries;
    std::set<std::uint64_t> packed;
    for (const TreeNode& body : scan.Roots) {
        for (const TreeNode& action : body.Children) {
            const fs::path path = root / body.Text / action.Text;
            const std::optional<ActionLocation> at = PackedAction(body.Text, action.Text);
            if (!at) {
                summary.Log.push_back("Left out \"" + path.string() + "\": the archives hold only " +
                                      "<body 0 to 4095>/<two-digit action>.bin");
                continue;
            }
            const std::uint64_t hash = UopNameHash(UopAnimationName(at->Body, at->Action));
            if (!packed.insert(hash).second) {
                summary.Log.push_back("Left out \"" + path.string() + "\": body " + std::to_string(at->Body) +
                                      ", action " + std::to_string(at->Action) + " is packed already");
                continue;
            }
            entries.push_back({hash, path});
        }
    }
    // The archive goes to the disk one piece of one file at a time, whatever its size.
    AtomicFileWriter file(archive, write);
    UopFileSink sink(file);
    UopStreamWriter writer(sink, entries.size());
    for (const Entry& entry : entries) {
        EntryFile input(entry.File, limits.MaxEntryLength);
        writer.Add(entry.Hash, compression, 0, [&input](std::span<std::uint8_t> into) { return input.Read(into); },
                   entry.File.string());
    }
    writer.Finish();
    file.Commit();
    summary.Files = entries.size();
    return summary;
}

}  // namespace velmora
