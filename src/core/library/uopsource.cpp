/*
 * Presents a list of UOP archives as one animation library. OpenContents opens them in the given
 * order and merges their entries by name hash, a later entry displacing an earlier one. Scan tries
 * the body and action names against that merge to build the tree and the index, while ReadAction,
 * LoadLength and Holds hash one given name and look it up. The merge is shared through contents_
 * under mutex_: a completed scan replaces it, and a look-up that finds none opens the archives
 * itself.
 */
#include "core/library/uopsource.h"

#include <algorithm>
#include <cstring>
#include <system_error>
#include "core/base/nametext.h"
#include "core/base/outputguard.h"
#include "core/format/uophashindex.h"
#include <utility>

#include "core/base/types.h"
#include "core/format/uophash.h"

namespace velmora {
namespace fs = std::filesystem;

// Entry points into the entry list of Archives[Archive], so Archives must stay unchanged while
// Winners is in use. OpenContents therefore opens the whole list before it takes the first
// pointer.
struct UopAnimationSource::Contents {
    struct Ref {
        std::uint32_t Archive = 0;
        const UopEntry* Entry = nullptr;
    };
    std::vector<UopArchive> Archives;
    std::vector<Ref> Winners;  // the entry that wins for each name
    UopHashIndex ByHash;       // name hash -> index into Winners

    // Null when no entry has this hash. The pointer lives as long as these Contents, so a caller
    // must hold its shared pointer while using it.
    const Ref* Find(std::uint64_t hash) const {
        const std::optional<std::uint32_t> at = ByHash.Find(hash);
        return at ? &Winners[*at] : nullptr;
    }
};

namespace {

// Changes only A to Z, whatever the locale; other bytes, such as those of UTF-8 letters, pass
// through unchanged.
std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& ch : lower)
        if (ch >= 'A' && ch <= 'Z') ch = char(ch - 'A' + 'a');
    return lower;
}

// The number N of "animationframeN.uop", or nothing for any other name.
std::optional<std::uint64_t> ArchiveNumber(const std::string& lowerName) {
    static constexpr std::string_view kPrefix = "animationframe";
    static constexpr std::string_view kSuffix = ".uop";
    // The size test demands at least one digit: "animationframe.uop" has exactly the 14 + 4
    // characters of prefix and suffix and is refused.
    if (lowerName.size() <= kPrefix.size() + kSuffix.size() || !lowerName.starts_with(kPrefix) ||
        !lowerName.ends_with(kSuffix))
        return std::nullopt;
    const std::string_view digits =
        std::string_view(lowerName).substr(kPrefix.size(), lowerName.size() - kPrefix.size() - kSuffix.size());
    std::uint64_t n = 0;
    for (char ch : digits) {
        // The bound is tested before the multiplication, so n reaches at most 1,000,000,000 * 10 +
        // 9, far inside 64 bits; a digit after that is refused instead of overflowing.
        if (ch < '0' || ch > '9' || n > 1'000'000'000) return std::nullopt;
        n = n * 10 + std::uint64_t(ch - '0');
    }
    return n;
}

// Fills the six body digits and two action digits of a name made by UopAnimationName.
class AnimationNames {
public:
    AnimationNames() : name_(UopAnimationName(0, 0)) {}
    // Overwrites the digits of one buffer, which spares building a string for each name tried. The
    // view returned is valid until the next call. Body must lie in 0 to 999999 and action in 0 to
    // 99, or characters other than the right digits come out.
    std::string_view Of(std::int32_t body, std::int32_t action) {
        // Writes from the last digit backwards: body 123 puts 3, 2, 1 at offsets 5, 4, 3 and then
        // zeros, giving "000123".
        for (int i = 0; i < 6; ++i, body /= 10) name_[kBodyAt + 5 - i] = char('0' + body % 10);
        name_[kActionAt] = char('0' + action / 10);
        name_[kActionAt + 1] = char('0' + action % 10);
        return name_;
    }

private:
    static constexpr std::size_t kBodyAt = std::char_traits<char>::length("build/animationframe/");
    // Skips the six body digits and the slash after them.
    static constexpr std::size_t kActionAt = kBodyAt + 7;
    std::string name_;
};

}  // namespace

bool IsUopFileName(const fs::path& path) { return Lower(path.extension().string()) == ".uop"; }

// Sorts by number and then by path, so archive 2 comes before archive 10, which text order would
// reverse. The order matters because OpenContents lets later archives win. A folder that cannot be
// listed gives an empty result, and a listing that fails part way gives what was found so far.
std::vector<fs::path> FindAnimationArchives(const fs::path& folder) {
    std::vector<std::pair<std::uint64_t, fs::path>> found;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        // Kept apart from ec, which the loop condition tests: failing to tell one entry's type
        // must not end the listing.
        std::error_code typeEc;
        if (it->is_directory(typeEc)) continue;
        const std::string name = it->path().filename().string();
        if (const auto n = ArchiveNumber(Lower(name))) found.emplace_back(*n, it->path());
    }
    std::sort(found.begin(), found.end());
    std::vector<fs::path> archives;
    for (auto& [n, path] : found) archives.push_back(std::move(path));
    return archives;
}

// Lowering the whole name makes any letter case of body and action give the same hash. Digits are
// not padded, so "100" and "000100" are different names here.
std::string UopEntryName(std::string_view bodyName, std::string_view actionName) {
    std::string name = "build/animationframe/";
    name += bodyName;
    name += '/';
    name += actionName;
    return Lower(name);
}

UopAnimationSource::UopAnimationSource(fs::path root, std::vector<fs::path> archives, UopLimits limits)
    : root_(std::move(root)), archives_(std::move(archives)), limits_(limits) {}

// Returns null only when the observer asks to stop; an archive that fails to open ends the call
// with the exception. Both pointers may be null, as CurrentContents passes them.
std::shared_ptr<const UopAnimationSource::Contents> UopAnimationSource::OpenContents(std::vector<std::string>* log,
                                                                                     const WorkObserver* observer) const {
    auto contents = std::make_shared<Contents>();
    contents->Archives.reserve(archives_.size());
    std::size_t total = 0;
    for (const fs::path& path : archives_) {
        if (observer && observer->StopRequested()) return nullptr;
        contents->Archives.push_back(UopArchive::Open(path, limits_));
        total += contents->Archives.back().Entries().size();
        if (observer)
            observer->Report(std::int64_t(contents->Archives.size()), std::int64_t(archives_.size()), path.filename().string());
    }
    // The total over the archives is an upper bound, since a name seen again reuses its slot in
    // Winners.
    contents->ByHash = UopHashIndex(total);
    contents->Winners.reserve(total);
    for (std::uint32_t a = 0; a < contents->Archives.size(); ++a) {
        const UopArchive& archive = contents->Archives[a];
        std::size_t replaced = 0;
        std::size_t repeated = 0;
        for (const UopEntry& entry : archive.Entries()) {
            const std::optional<std::uint32_t> at = contents->ByHash.Find(entry.Hash);
            if (!at) {
                // The size is taken before the push, so it is the index the new element gets.
                contents->ByHash.Set(entry.Hash, std::uint32_t(contents->Winners.size()));
                contents->Winners.push_back({a, &entry});
                continue;
            }
            Contents::Ref& winner = contents->Winners[*at];
            // Must run before winner is overwritten. If archives 0 and 1 both hold a hash, archive
            // 1 finds winner.Archive 0 and counts a replacement; if archive 1 lists it again, it
            // now finds 1 and counts a repeat.
            ++(winner.Archive != a ? replaced : repeated);
            winner = {a, &entry};
        }
        if (!log) continue;
        const std::string name = EscapeControlCharacters(archive.Path().filename().string());
        // A name listed twice in one archive hides its earlier entry: one line per
        // archive, however many repeats it holds.
        if (repeated > 0)
            log->push_back(name + ": " + std::to_string(repeated) + (repeated == 1 ? " entry repeats" : " entries repeat") +
                           " the name of an earlier entry of the same archive; the last listed is used");
        if (replaced > 0)
            log->push_back(name + ": " + std::to_string(replaced) +
                           (replaced == 1 ? " entry replaces" : " entries replace") + " that of an earlier archive");
    }
    return contents;
}

// The archives are opened with the mutex released, so slow disk work does not hold up other
// threads. Two threads may then both open them; the first to store wins and the other drops its
// copy. A failed open stores nothing, so the next call tries again.
std::shared_ptr<const UopAnimationSource::Contents> UopAnimationSource::CurrentContents() const {
    {
        std::lock_guard lock(mutex_);
        if (contents_) return contents_;
    }
    auto opened = OpenContents(nullptr, nullptr);
    std::lock_guard lock(mutex_);
    if (!contents_) contents_ = std::move(opened);
    return contents_;
}

namespace {

// For the output guard of a command that writes: the archives, their folder and the
// folders inside it (a second mount of one leads into the game's folder from outside).
void GuardArchives(const fs::path& root, const std::vector<fs::path>& archives) {
    if (!OutputSessionOpen() || archives.empty()) return;
    OutputGuard read;
    for (const fs::path& archive : archives) read.AddArchive(archive);
    std::error_code ec;
    if (fs::is_directory(root, ec)) {
        read.AddArchiveFolder(root, archives.front());
        std::vector<fs::path> inside;
        for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
            std::error_code typeEc;
            if (it->is_directory(typeEc)) inside.push_back(it->path());
        }
        read.AddReadFolders(archives.front(), inside, true);
    }
    AddToOutputSession(read);
}

}  // namespace

// The index is emptied before the archives are opened, so a failed open leaves it and Roots empty.
// A failed or stopped scan leaves contents_ as it was.
ScanResult UopAnimationSource::Scan(AnimIndex& index, const WorkObserver& observer) const {
    GuardArchives(root_, archives_);
    ScanResult result;
    InitAnimIndex(index, result.Log);
    result.Log.push_back("Loading animations ...");
    std::shared_ptr<const Contents> contents;
    try {
        contents = OpenContents(&result.Log, &observer);
    } catch (const Error& e) {
        result.Failure = e;
        return result;
    }
    // Null means a stop, not an error; ScanStopped asks the observer again and records the
    // cancellation.
    if (!contents) {
        ScanStopped(observer, result);
        return result;
    }
    // Names are not stored, so every name an animation can have is tried; what matches
    // is the library. Ascending ids give the sorted tree of an extracted library.
    std::size_t matched = 0;
    AnimationNames names;
    for (std::int32_t body = 0; body <= kUopMaxBodyId; ++body) {
        if (ScanStopped(observer, result)) return result;
        // Points into result.Roots, which may move its nodes when it grows. That is harmless
        // because at most one node is added per body and the pointer starts afresh with the next.
        // A body without a match gets no node.
        TreeNode* bodyNode = nullptr;
        for (std::int32_t action = 0; action <= kUopMaxAction; ++action) {
            if (!contents->Find(UopNameHash(names.Of(body, action)))) continue;
            if (!bodyNode) bodyNode = &result.Roots.emplace_back(TreeNode{BodyFolderName(body), {}});
            bodyNode->Children.push_back({ActionFileName(action), {}});
            index.Mark(body, action);
            ++matched;
        }
        if (bodyNode) observer.Report(std::int64_t(result.Roots.size()), 0, bodyNode->Text);
    }
    // Winners holds one entry per distinct hash, so replaced and repeated entries are not counted:
    // 10 winners with 8 matched report 2 left out.
    if (matched < contents->Winners.size()) {
        const std::size_t others = contents->Winners.size() - matched;
        result.Log.push_back(std::to_string(others) + (others == 1 ? " entry is" : " entries are") +
                             " not an animation of bodies 0 to " + std::to_string(kUopMaxBodyId) +
                             ", actions 0 to " + std::to_string(kUopMaxAction) + ", and left out");
    }
    {
        // Later reads use the same opened archives this tree came from. A reader still holding the
        // former contents keeps them alive through its own shared pointer.
        std::lock_guard lock(mutex_);
        contents_ = contents;
    }
    result.Log.push_back("Done.");
    result.Completed = true;
    return result;
}

std::optional<std::vector<std::uint8_t>> UopAnimationSource::ReadAction(std::string_view bodyName,
                                                                       std::string_view actionName) const {
    // This local pointer keeps the archives and the winner valid during the read, even if a scan
    // on another thread replaces contents_.
    const std::shared_ptr<const Contents> contents = CurrentContents();
    const Contents::Ref* winner = contents->Find(UopNameHash(UopEntryName(bodyName, actionName)));
    if (!winner) return std::nullopt;
    return contents->Archives[winner->Archive].Read(*winner->Entry);
}

// An Error from opening or reading becomes a ReadError result, and a name the archives do not hold
// gives a default LoadResult.
LoadResult UopAnimationSource::Load(std::string_view bodyName, std::string_view actionName,
                                    LoadedAnimation& anim) const {
    std::optional<std::vector<std::uint8_t>> bytes;
    try {
        bytes = ReadAction(bodyName, actionName);
    } catch (const Error& e) {
        return {LoadStatus::ReadError, e};
    }
    if (!bytes) return {};
    return ParseBinFile(*bytes, anim);
}

// Takes the length from the entry's record without unpacking it. Zero also stands for a name that
// is not held.
std::uint64_t UopAnimationSource::LoadLength(std::string_view bodyName, std::string_view actionName) const {
    try {
        const std::shared_ptr<const Contents> contents = CurrentContents();
        const Contents::Ref* winner = contents->Find(UopNameHash(UopEntryName(bodyName, actionName)));
        return winner ? winner->Entry->DecompressedLength : 0;
    } catch (const Error&) {
        return 0;  // the load that follows reports the damage
    }
}

bool UopAnimationSource::Holds(std::string_view bodyName, std::string_view actionName) const {
    try {
        return CurrentContents()->Find(UopNameHash(UopEntryName(bodyName, actionName))) != nullptr;
    } catch (const Error&) {
        return true;  // the load that follows reports the damage
    }
}

// Builds a path in the shape of an extracted library; no file need exist there, since the bytes
// come from an archive.
std::string UopAnimationSource::Describe(std::string_view bodyName, std::string_view actionName) const {
    return (root_ / std::string(bodyName) / std::string(actionName)).string();
}

}  // namespace velmora
