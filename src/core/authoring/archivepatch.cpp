#include "core/authoring/archivepatch.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>

#include "core/base/actionlocation.h"
#include "core/base/filepair.h"
#include "core/base/filewrite.h"
#include "core/base/lebytes.h"
#include "core/base/outputguard.h"
#include "core/format/animdata.h"
#include "core/format/uophash.h"
#include "core/format/uopwriter.h"
#include "core/library/uopsource.h"

namespace velmora {

namespace fs = std::filesystem;

namespace {

struct OverlayAction {
    std::int32_t Body = 0;
    std::int32_t Action = 0;
    fs::path File;
    std::uint64_t Hash = 0;
    std::uint64_t Length = 0;  // as checked
    std::string Label() const {
        char text[32];
        std::snprintf(text, sizeof text, "%06d/%02d.bin", Body, Action);
        return text;
    }
};

// A number the scan would read from the name, within what the archives hold.
std::optional<std::int32_t> InRange(std::optional<std::int32_t> n, std::int32_t most) {
    return n && *n >= 0 && *n <= most ? n : std::nullopt;
}

// Two files naming one action (04.bin and 4.bin, or 000100/ and 100/) would leave the
// choice between them to the order of a listing: the user says which.
[[noreturn]] void ThrowTwoFilesForOne(const OverlayAction& first, const fs::path& second) {
    throw Error(ErrorCode::BadValue,
                "Cannot patch in \"" + FullPathText(second) + "\": \"" + FullPathText(first.File) +
                    "\" is the same action (" + first.Label() + "). Keep one of the two.",
                second);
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
        const auto body = InRange(BodyNumberOf(bodyPath.filename().string()), kUopMaxBodyId);
        std::vector<fs::path> files;
        for (fs::directory_iterator it(bodyPath, ec), end; !ec && it != end; it.increment(ec)) files.push_back(it->path());
        if (ec) throw Error(ErrorCode::Read, "Cannot read the folder \"" + FullPathText(bodyPath) + "\": " + ec.message() + ".");
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files) {
            std::string name = file.filename().string();
            if (!name.empty() && name[0] == '.') continue;
            for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
            const bool bin = name.size() > 4 && name.ends_with(".bin");
            const auto action = bin ? InRange(ActionNumberOf(name.substr(0, name.size() - 4)), kUopMaxAction) : std::nullopt;
            if (!body || !action || !fs::is_regular_file(file, typeError)) {
                notes.push_back("Left out " + FullPathText(file) + ": not <body 0-4095>/<action 0-99>.bin");
                continue;
            }
            const std::uint64_t hash = UopNameHash(UopAnimationName(*body, *action));
            const auto [at, added] = actions.try_emplace(hash, OverlayAction{*body, *action, file, hash});
            if (!added) ThrowTwoFilesForOne(at->second, file);
        }
    }
    return actions;
}

// Every overlay file is loaded as the game would read it, one at a time, before any
// archive is written: a text file or a cut-off BIN is refused, not patched in.
void CheckOverlayAction(OverlayAction& action, const UopLimits& limits) {
    std::error_code ec;
    const auto size = fs::file_size(action.File, ec);
    if (ec) throw Error(ErrorCode::Read, "Cannot read \"" + FullPathText(action.File) + "\": " + ec.message() + ".", action.File);
    if (size > limits.MaxEntryLength)
        throw Error(ErrorCode::TooLarge, "Cannot patch in \"" + FullPathText(action.File) + "\": larger than an archive entry may be.", action.File);
    LoadedAnimation checked;
    const LoadResult load = LoadAction(action.File, checked);
    if (load.Status != LoadStatus::Loaded)
        throw LoadFailure(load, "Cannot patch in \"" + FullPathText(action.File) + "\"", "there is no such file").Within("", action.File);
    action.Length = size;
}

// Reads `length` bytes of an open file from `at` in pieces, for the archive writer,
// which checks the count: a short count means the file changed since it was checked.
class PieceReader {
public:
    PieceReader(std::ifstream& in, std::uint64_t at, std::uint64_t length) : in_(in), left_(length) {
        in_.clear();
        in_.seekg(std::streamoff(at));
    }
    std::size_t operator()(std::span<std::uint8_t> into) {
        const std::size_t n = std::size_t(std::min<std::uint64_t>(into.size(), left_));
        if (n == 0 || !in_) return 0;
        in_.read(reinterpret_cast<char*>(into.data()), std::streamsize(n));
        const std::size_t got = std::size_t(in_.gcount());
        left_ -= got;
        return got;
    }

private:
    std::ifstream& in_;
    std::uint64_t left_;
};

std::ifstream OpenForReading(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw Error(ErrorCode::Read, "Cannot read \"" + FullPathText(path) + "\": the file cannot be opened.", path);
    return in;
}

// An archive's header fields and its table records in chain order, unused ones
// included (UopArchive has checked the chain; it is walked once more for the records).
struct ArchiveMap {
    UopWriteOptions Layout;
    struct Slot {
        std::array<std::uint8_t, kUopEntrySize> Record{};
        bool Used = false;
        std::uint64_t Hash = 0;
    };
    std::vector<Slot> Slots;
};

// Far past any real archive's padding; a header pointing further is not copied as such.
constexpr std::uint64_t kMostPadding = 1u << 16;

ArchiveMap MapArchive(const fs::path& path, const UopLimits& limits) {
    std::ifstream in(path, std::ios::binary);
    auto read = [&](std::uint64_t at, std::uint8_t* out, std::size_t n) {
        in.seekg(std::streamoff(at));
        in.read(reinterpret_cast<char*>(out), std::streamsize(n));
        if (!in) throw Error(ErrorCode::Damaged, "Cannot read \"" + FullPathText(path) + "\": it ends inside its table of entries.", path);
    };
    std::uint8_t header[kUopHeaderSize];
    read(0, header, sizeof header);
    ArchiveMap map;
    map.Layout.Version = ReadLe<std::uint32_t>(header + 4);
    map.Layout.Signature = ReadLe<std::uint32_t>(header + 8);
    std::uint64_t block = ReadLe<std::uint64_t>(header + 12);
    if (block >= kUopHeaderSize && block <= kMostPadding) map.Layout.FirstBlock = block;
    const std::uint32_t capacity = ReadLe<std::uint32_t>(header + 20);
    if (capacity >= 1 && capacity <= limits.MaxBlockCapacity) map.Layout.BlockCapacity = capacity;
    std::vector<std::uint8_t> records;
    std::uint64_t blocks = 0;
    while (block != 0) {
        if (++blocks > limits.MaxEntries) throw Error(ErrorCode::Damaged, "\"" + FullPathText(path) + "\": its chain of blocks does not end.", path);
        std::uint8_t blockHeader[kUopBlockHeaderSize];
        read(block, blockHeader, sizeof blockHeader);
        const std::uint32_t count = ReadLe<std::uint32_t>(blockHeader);
        if (count > limits.MaxBlockCapacity) throw Error(ErrorCode::Damaged, "\"" + FullPathText(path) + "\": a block lists too many entries.", path);
        if (map.Slots.size() + count > limits.MaxEntries) throw Error(ErrorCode::Damaged, "\"" + FullPathText(path) + "\": it lists too many entries.", path);
        records.resize(std::size_t(count) * kUopEntrySize);
        read(block + kUopBlockHeaderSize, records.data(), records.size());
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint8_t* r = records.data() + std::size_t(i) * kUopEntrySize;
            ArchiveMap::Slot slot;
            std::copy_n(r, kUopEntrySize, slot.Record.begin());
            slot.Used = ReadLe<std::uint64_t>(r) != 0;
            slot.Hash = ReadLe<std::uint64_t>(r + 20);
            map.Slots.push_back(slot);
        }
        block = ReadLe<std::uint64_t>(blockHeader + 4);
    }
    return map;
}

// What one table slot of the written archive holds.
struct OutSlot {
    const ArchiveMap::Slot* Copied = nullptr;  // an entry kept as stored
    const OverlayAction* Built = nullptr;      // an overlay action
};

std::string ArchiveName(const fs::path& archive) { return archive.filename().string(); }

// Writes the archive afresh: every kept entry's stored bytes and record, each built
// action stored in the place of the entry it replaces (a second record of the same name
// goes), added ones in unused slots and then at the end. Nothing of a replaced entry is
// left, so patching an action twice gives the size patching it once gives.
void WriteArchive(const fs::path& source, const ArchiveMap& map, const std::vector<OutSlot>& slots,
                  AtomicFileWriter& file) {
    UopFileSink sink(file);
    UopStreamWriter writer(sink, slots.size(), map.Layout);
    std::ifstream archive = OpenForReading(source);
    for (const OutSlot& slot : slots) {
        if (slot.Built) {
            const OverlayAction& action = *slot.Built;
            std::ifstream in = OpenForReading(action.File);
            PieceReader read(in, 0, action.Length);
            const std::string name = FullPathText(action.File);
            std::uint64_t length = 0;
            writer.Add(action.Hash, UopCompression::Stored, 0, [&](std::span<std::uint8_t> into) {
                const std::size_t got = read(into);
                length += got;
                if (got == 0 && length != action.Length)
                    throw Error(ErrorCode::Read, "Cannot read \"" + name + "\": it changed while being patched in.", action.File);
                return got;
            }, name);
        } else if (slot.Copied) {
            const std::uint8_t* r = slot.Copied->Record.data();
            const std::uint64_t at = ReadLe<std::uint64_t>(r);
            const std::uint64_t length = std::uint64_t(ReadLe<std::uint32_t>(r + 8)) + ReadLe<std::uint32_t>(r + 12);
            PieceReader read(archive, at, length);
            writer.AddCopy(slot.Copied->Record, std::ref(read), FullPathText(source));
        } else {
            writer.AddUnused();
        }
    }
    writer.Finish();
}

}  // namespace

PatchSummary PatchArchives(const fs::path& archiveFolder, const fs::path& overlay, const fs::path& outDir,
                           const UopLimits& limits, const WriteOptions& write) {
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
    // Each overlay file is checked before the first archive is written, and then read
    // again as it is written: only one is ever held in memory.
    for (auto& [hash, action] : actions) CheckOverlayAction(action, limits);
    std::map<std::pair<std::int32_t, std::int32_t>, std::string> lines;

    std::error_code ec;
    CreateOutputFolders(outDir, ec);
    if (ec || !fs::is_directory(outDir))
        throw Error(ErrorCode::Write, "Cannot create folder \"" + FullPathText(outDir) + "\". " + (ec ? ec.message() : std::string("A file of that name is in the way")));

    // The archives are one set for the game: every new archive takes its name together
    // at the end, so a patch stopped on the way leaves the old set or the new one.
    std::vector<std::unique_ptr<AtomicFileWriter>> written;
    for (std::size_t a = 0; a < archives.size(); ++a) {
        const ArchiveMap map = MapArchive(archives[a], limits);
        std::vector<OutSlot> slots;
        std::vector<const OverlayAction*> added;
        for (const auto& [hash, action] : actions)
            if (target[hash] == a && !opened[a].Find(hash)) added.push_back(&action);
        std::set<std::uint64_t> placed;
        std::size_t nextAdded = 0;
        for (const ArchiveMap::Slot& slot : map.Slots) {
            if (!slot.Used) {
                // Added actions take the unused records first.
                if (nextAdded < added.size())
                    slots.push_back({nullptr, added[nextAdded++]});
                else
                    slots.push_back({});
                continue;
            }
            const auto replacing = actions.find(slot.Hash);
            if (replacing == actions.end() || target[slot.Hash] != a) {
                slots.push_back({&slot, nullptr});
                continue;
            }
            if (!placed.insert(slot.Hash).second) continue;  // a second record of a replaced name
            const OverlayAction& action = replacing->second;
            slots.push_back({nullptr, &action});
            lines[{action.Body, action.Action}] = "Replaced " + action.Label() + " in " + ArchiveName(archives[a]);
        }
        for (; nextAdded < added.size(); ++nextAdded) slots.push_back({nullptr, added[nextAdded]});
        for (const OverlayAction* action : added)
            lines[{action->Body, action->Action}] = "Added " + action->Label() + " to " + ArchiveName(archives[a]);

        auto file = std::make_unique<AtomicFileWriter>(outDir / archives[a].filename(), write);
        WriteArchive(archives[a], map, slots, *file);
        file->Flush();  // closed until the set is put in place
        summary.Archives.push_back(outDir / archives[a].filename());
        written.push_back(std::move(file));
    }
    std::vector<AtomicFileWriter*> set;
    for (const auto& file : written) set.push_back(file.get());
    CommitTogether(set);
    for (auto& [key, line] : lines) summary.Lines.push_back(std::move(line));
    return summary;
}

}  // namespace velmora
