#include "core/authoring/archivepatch.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>

#include "core/base/filewrite.h"
#include "core/base/lebytes.h"
#include "core/base/outputguard.h"
#include "core/format/uophash.h"
#include "core/library/uopsource.h"

namespace velmora {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kCopyChunk = std::size_t(1) << 20;

struct OverlayAction {
    std::int32_t Body = 0;
    std::int32_t Action = 0;
    fs::path File;
    std::uint64_t Hash = 0;
    std::string Label() const {
        char text[32];
        std::snprintf(text, sizeof text, "%06d/%02d.bin", Body, Action);
        return text;
    }
};

std::optional<std::int32_t> Number(const std::string& digits, std::int32_t most) {
    if (digits.empty() || digits.size() > 9 || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    const std::int32_t n = std::stoi(digits);
    return n <= most ? std::optional(n) : std::nullopt;
}

std::map<std::uint64_t, OverlayAction> ReadOverlay(const fs::path& overlay, std::vector<std::string>& notes) {
    std::map<std::uint64_t, OverlayAction> actions;
    std::error_code ec;
    if (!fs::is_directory(overlay, ec)) throw Error(ErrorCode::Missing, "Cannot read \"" + FullPathText(overlay) + "\": there is no such folder.");
    std::vector<fs::path> bodies;
    for (fs::directory_iterator it(overlay, ec), end; !ec && it != end; it.increment(ec)) bodies.push_back(it->path());
    if (ec) throw Error(ErrorCode::Read, "Cannot read the folder \"" + FullPathText(overlay) + "\": " + ec.message() + ".");
    std::sort(bodies.begin(), bodies.end());
    for (const fs::path& bodyPath : bodies) {
        std::error_code typeError;
        if (!fs::is_directory(bodyPath, typeError)) continue;
        const auto body = Number(bodyPath.filename().string(), kUopMaxBodyId);
        std::vector<fs::path> files;
        for (fs::directory_iterator it(bodyPath, ec), end; !ec && it != end; it.increment(ec)) files.push_back(it->path());
        if (ec) throw Error(ErrorCode::Read, "Cannot read the folder \"" + FullPathText(bodyPath) + "\": " + ec.message() + ".");
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files) {
            std::string name = file.filename().string();
            if (!name.empty() && name[0] == '.') continue;
            for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
            const bool bin = name.size() > 4 && name.ends_with(".bin");
            const auto action = bin ? Number(name.substr(0, name.size() - 4), kUopMaxAction) : std::nullopt;
            if (!body || !action || !fs::is_regular_file(file, typeError)) {
                notes.push_back("Left out " + FullPathText(file) + ": not <body 0-4095>/<action 0-99>.bin");
                continue;
            }
            const std::uint64_t hash = UopNameHash(UopAnimationName(*body, *action));
            actions[hash] = {*body, *action, file, hash};
        }
    }
    return actions;
}

std::vector<std::uint8_t> ReadWhole(const fs::path& path, std::uint64_t limit) {
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    if (ec) throw Error(ErrorCode::Read, "Cannot read \"" + FullPathText(path) + "\": " + ec.message() + ".");
    if (size > limit) throw Error(ErrorCode::TooLarge, "Cannot read \"" + FullPathText(path) + "\": larger than an archive entry may be.");
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    std::ifstream in(path, std::ios::binary);
    in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!in || std::size_t(in.gcount()) != bytes.size()) throw Error(ErrorCode::Read, "Cannot read \"" + FullPathText(path) + "\": reading failed.");
    return bytes;
}

// Where the records of an archive lie: its block chain walked once more (UopArchive has
// checked it), keeping the file offsets the patch writes to.
struct ArchiveMap {
    std::vector<std::pair<std::uint64_t, std::uint64_t>> Used;  // record offset, hash
    std::vector<std::uint64_t> Unused;                          // record offsets
    std::uint64_t LastBlock = 0;
    std::uint32_t EntryCount = 0;
};

ArchiveMap MapArchive(const fs::path& path, const UopLimits& limits) {
    std::ifstream in(path, std::ios::binary);
    auto read = [&](std::uint64_t at, std::uint8_t* out, std::size_t n) {
        in.seekg(std::streamoff(at));
        in.read(reinterpret_cast<char*>(out), std::streamsize(n));
        if (!in) throw Error(ErrorCode::Damaged, "Cannot read \"" + FullPathText(path) + "\": it ends inside its table of entries.");
    };
    std::uint8_t header[kUopHeaderSize];
    read(0, header, sizeof header);
    ArchiveMap map;
    map.EntryCount = ReadLe<std::uint32_t>(header + 24);
    std::uint64_t block = ReadLe<std::uint64_t>(header + 12);
    std::vector<std::uint8_t> records;
    std::uint64_t blocks = 0;
    while (block != 0) {
        if (++blocks > limits.MaxEntries) throw Error(ErrorCode::Damaged, "\"" + FullPathText(path) + "\": its chain of blocks does not end.");
        map.LastBlock = block;
        std::uint8_t blockHeader[kUopBlockHeaderSize];
        read(block, blockHeader, sizeof blockHeader);
        const std::uint32_t count = ReadLe<std::uint32_t>(blockHeader);
        if (count > limits.MaxBlockCapacity) throw Error(ErrorCode::Damaged, "\"" + FullPathText(path) + "\": a block lists too many entries.");
        records.resize(std::size_t(count) * kUopEntrySize);
        read(block + kUopBlockHeaderSize, records.data(), records.size());
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint8_t* r = records.data() + std::size_t(i) * kUopEntrySize;
            const std::uint64_t at = block + kUopBlockHeaderSize + std::uint64_t(i) * kUopEntrySize;
            if (ReadLe<std::uint64_t>(r) == 0)
                map.Unused.push_back(at);
            else
                map.Used.push_back({at, ReadLe<std::uint64_t>(r + 20)});
        }
        block = ReadLe<std::uint64_t>(blockHeader + 4);
    }
    return map;
}

// Bytes that replace the original's at an offset.
struct Edit {
    std::uint64_t At = 0;
    std::vector<std::uint8_t> Bytes;
};

std::vector<std::uint8_t> Record(std::uint64_t dataOffset, std::uint32_t length, std::uint64_t hash) {
    std::vector<std::uint8_t> r(kUopEntrySize, 0);
    WriteLe<std::uint64_t>(r.data(), dataOffset);
    WriteLe<std::uint32_t>(r.data() + 8, 0);        // no header in front of the data
    WriteLe<std::uint32_t>(r.data() + 12, length);  // stored: compressed and decompressed alike
    WriteLe<std::uint32_t>(r.data() + 16, length);
    WriteLe<std::uint64_t>(r.data() + 20, hash);
    WriteLe<std::uint32_t>(r.data() + 28, 0);
    WriteLe<std::uint16_t>(r.data() + 32, std::uint16_t(UopCompression::Stored));
    return r;
}

// Copies `source` to `target` with the edits laid over it and `tail` behind it.
void WritePatched(const fs::path& source, const fs::path& target, std::uint64_t length, std::vector<Edit> edits,
                  const std::vector<std::uint8_t>& tail) {
    std::sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) { return a.At < b.At; });
    std::ifstream in(source, std::ios::binary);
    if (!in) throw Error(ErrorCode::Read, "Cannot read \"" + FullPathText(source) + "\": the file cannot be opened.");
    AtomicFileWriter out(target);
    std::vector<std::uint8_t> chunk(kCopyChunk);
    std::size_t nextEdit = 0;
    for (std::uint64_t at = 0; at < length;) {
        const std::size_t n = std::size_t(std::min<std::uint64_t>(kCopyChunk, length - at));
        in.read(reinterpret_cast<char*>(chunk.data()), std::streamsize(n));
        if (std::size_t(in.gcount()) != n) throw Error(ErrorCode::Read, "Cannot read \"" + FullPathText(source) + "\": it changed while being copied.");
        // Edits never cross each other; one may cross a chunk's end.
        for (std::size_t e = nextEdit; e < edits.size() && edits[e].At < at + n; ++e) {
            const Edit& edit = edits[e];
            for (std::size_t i = 0; i < edit.Bytes.size(); ++i)
                if (edit.At + i >= at && edit.At + i < at + n) chunk[std::size_t(edit.At + i - at)] = edit.Bytes[i];
            if (edit.At + edit.Bytes.size() <= at + n) nextEdit = e + 1;
        }
        out.Write(std::as_bytes(std::span(chunk.data(), n)));
        at += n;
    }
    out.Write(std::as_bytes(std::span(tail.data(), tail.size())));
    out.Commit();
}

std::string ArchiveName(const fs::path& archive) { return archive.filename().string(); }

}  // namespace

PatchSummary PatchArchives(const fs::path& archiveFolder, const fs::path& overlay, const fs::path& outDir,
                           const UopLimits& limits) {
    const std::vector<fs::path> archives = FindAnimationArchives(archiveFolder);
    // The game's archives, their folder and the overlay are only read, whatever way the
    // output folder leads there.
    OutputGuard guard;
    for (const fs::path& archive : archives) guard.AddArchive(archive);
    if (!archives.empty()) guard.AddArchiveFolder(archiveFolder, archives.front());
    guard.AddLibrary(overlay);
    guard.CheckFolder(outDir);
    if (archives.empty()) throw Error(ErrorCode::Missing, "\"" + FullPathText(archiveFolder) + "\" holds no AnimationFrame*.uop archive.");

    PatchSummary summary;
    std::map<std::uint64_t, OverlayAction> actions = ReadOverlay(overlay, summary.Lines);
    if (actions.empty()) throw Error(ErrorCode::Missing, "\"" + FullPathText(overlay) + "\" holds no <body>/<NN>.bin action to patch in.");

    // Each action goes to the last archive that holds it (the one the game reads), else to the last archive.
    std::vector<UopArchive> opened;
    for (const fs::path& path : archives) opened.push_back(UopArchive::Open(path, limits));
    std::map<std::uint64_t, std::size_t> target;
    for (const auto& [hash, action] : actions) {
        target[hash] = archives.size() - 1;
        for (std::size_t a = archives.size(); a-- > 0;)
            if (opened[a].Find(hash)) {
                target[hash] = a;
                break;
            }
    }
    std::map<std::pair<std::int32_t, std::int32_t>, std::string> lines;

    std::error_code ec;
    fs::create_directories(outDir, ec);
    if (ec || !fs::is_directory(outDir))
        throw Error(ErrorCode::Write, "Cannot create folder \"" + FullPathText(outDir) + "\". " + (ec ? ec.message() : std::string("A file of that name is in the way")));

    for (std::size_t a = 0; a < archives.size(); ++a) {
        const ArchiveMap map = MapArchive(archives[a], limits);
        std::vector<Edit> edits;
        std::vector<std::uint8_t> tail;
        const std::uint64_t length = opened[a].FileLength();
        std::vector<const OverlayAction*> added;
        std::map<const OverlayAction*, std::pair<std::uint64_t, std::uint32_t>> stored;  // data offset, length
        for (const auto& [hash, action] : actions) {
            if (target[hash] != a) continue;
            const std::vector<std::uint8_t> bytes = ReadWhole(action.File, limits.MaxEntryLength);
            const std::uint64_t dataAt = length + tail.size();
            stored[&action] = {dataAt, std::uint32_t(bytes.size())};
            bool replaced = false;
            for (const auto& [recordAt, recordHash] : map.Used)
                if (recordHash == hash) {
                    edits.push_back({recordAt, Record(dataAt, std::uint32_t(bytes.size()), hash)});
                    replaced = true;
                }
            tail.insert(tail.end(), bytes.begin(), bytes.end());
            if (replaced)
                lines[{action.Body, action.Action}] = "Replaced " + action.Label() + " in " + ArchiveName(archives[a]);
            else
                added.push_back(&action);
        }
        // Added actions take the unused records first, then a new block at the end.
        auto recordOf = [&](const OverlayAction* action) {
            return Record(stored[action].first, stored[action].second, action->Hash);
        };
        std::size_t next = 0;
        for (; next < added.size() && next < map.Unused.size(); ++next) {
            const OverlayAction* action = added[next];
            edits.push_back({map.Unused[next], recordOf(action)});
        }
        if (next < added.size()) {
            const std::uint32_t count = std::uint32_t(added.size() - next);
            const std::uint64_t blockAt = length + tail.size();
            std::vector<std::uint8_t> block(kUopBlockHeaderSize, 0);
            WriteLe<std::uint32_t>(block.data(), count);
            for (; next < added.size(); ++next) {
                const std::vector<std::uint8_t> r = recordOf(added[next]);
                block.insert(block.end(), r.begin(), r.end());
            }
            tail.insert(tail.end(), block.begin(), block.end());
            std::vector<std::uint8_t> link(8);
            WriteLe<std::uint64_t>(link.data(), blockAt);
            if (map.LastBlock != 0) {
                edits.push_back({map.LastBlock + 4, link});
            } else {
                edits.push_back({12, link});  // an archive without blocks: the new one is the first
            }
            std::vector<std::uint8_t> entryCount(4);
            WriteLe<std::uint32_t>(entryCount.data(), map.EntryCount + count);
            edits.push_back({24, entryCount});
        }
        for (const OverlayAction* action : added)
            lines[{action->Body, action->Action}] = "Added " + action->Label() + " to " + ArchiveName(archives[a]);

        const fs::path written = outDir / archives[a].filename();
        WritePatched(archives[a], written, length, std::move(edits), tail);
        summary.Archives.push_back(written);
    }
    for (auto& [key, line] : lines) summary.Lines.push_back(std::move(line));
    return summary;
}

}  // namespace velmora
