#include "demo/demolibrary.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <system_error>

#include "core/base/filewrite.h"
#include "core/base/outputguard.h"
#include "core/base/types.h"
#include "core/format/binwriter.h"
#include "core/format/uoparchive.h"
#include "core/format/uophash.h"
#include "core/format/uopwriter.h"
#include "core/format/palettefiles.h"
#include "core/library/libraryinputs.h"
#include "core/library/libraryscan.h"
#include "demo/demofigures.h"
#include "demo/demoraster.h"

namespace velmora {

namespace {

using namespace demo;

// Five directions: towards the viewer, then turning by eighths of a circle through
// the right-hand profile until the creature faces away.
constexpr int kDirections = 5;
double DirectionFacing(int direction) { return direction * (kPi / 4); }

// A 4 x 4 ordered dither keeps the shade ramps from showing bands.
double DitherAt(int x, int y) {
    static constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    return (kBayer[y & 3][x & 3] + 0.5) / 16.0 - 0.5;
}

// A row's covered pixels form runs; only a run's first and last pixel can carry an
// edge weight in the file, and they carry it where the figure covers them partly.
std::vector<BinCell> ToCells(const DemoImage& image, const DemoPalette& palette) {
    std::vector<BinCell> cells(image.Pixels.size());
    for (int y = 0; y < image.Height; ++y) {
        for (int x = 0; x < image.Width; ++x) {
            const DemoPixel& p = image.At(x, y);
            if (p.Coverage == 0) continue;
            BinCell& cell = cells[std::size_t(y) * std::size_t(image.Width) + std::size_t(x)];
            cell.Index = ShadeIndex(palette, p.Material, p.Shade, 0.9 * DitherAt(image.Left + x, image.Top + y));
            const bool runStart = x == 0 || image.At(x - 1, y).Coverage == 0;
            const bool runEnd = x + 1 == image.Width || image.At(x + 1, y).Coverage == 0;
            if ((runStart || runEnd) && p.Coverage < kSamplesPerPixel) cell.Weight = std::uint8_t(p.Coverage);
        }
    }
    return cells;
}

BinFrameContents ToFrameSpec(const DemoImage& image, const DemoPalette& palette, int frameId) {
    BinFrameContents frame;
    frame.FrameId = std::uint16_t(frameId);
    frame.InitX = std::int16_t(image.Left);
    frame.InitY = std::int16_t(image.Top);
    frame.Width = image.Width;
    frame.Height = image.Height;
    frame.Cells = ToCells(image, palette);
    return frame;
}

// The bounding box holds every frame, so no frame is ever refused its canvas.
void FitBoundingBox(BinFileContents& layout) {
    if (layout.Frames.empty()) return;
    int minX = layout.Frames[0].InitX, minY = layout.Frames[0].InitY;
    int maxX = minX + layout.Frames[0].Width, maxY = minY + layout.Frames[0].Height;
    for (const BinFrameContents& f : layout.Frames) {
        minX = std::min(minX, int(f.InitX));
        minY = std::min(minY, int(f.InitY));
        maxX = std::max(maxX, f.InitX + f.Width);
        maxY = std::max(maxY, f.InitY + f.Height);
    }
    layout.MainInitX = std::int16_t(minX);
    layout.MainInitY = std::int16_t(minY);
    layout.MainEndX = std::int16_t(maxX);
    layout.MainEndY = std::int16_t(maxY);
}

std::vector<std::uint8_t> BuildActionFile(const DemoCreature& creature, const DemoPalette& palette,
                                          const DemoAction& action) {
    BinFileContents layout;
    layout.Palette = palette.Colors;
    for (int direction = 0; direction < kDirections; ++direction) {
        for (int frame = 0; frame < action.FramesPerDirection; ++frame) {
            const Scene scene = creature.Pose(action.Action, frame, action.FramesPerDirection);
            const DemoImage image = CropToFigure(RasterizeScene(scene, palette, DirectionFacing(direction)));
            layout.Frames.push_back(ToFrameSpec(image, palette, int(layout.Frames.size())));
        }
    }
    FitBoundingBox(layout);
    return BuildBinFile(layout);
}


// A link where a folder or file is to be written could lead out of the target folder.
void RefuseLink(const std::filesystem::path& path) {
    std::error_code ec;
    if (std::filesystem::is_symlink(std::filesystem::symlink_status(path, ec)))
        throw Error(ErrorCode::GuardRefused, "Cannot write \"" + path.string() + "\": it is a link, and the demo library is written only "
                    "into its own folder");
}

void CreateFolder(const std::filesystem::path& path) {
    std::error_code ec;
    CreateOutputFolders(path, ec);
    if (ec) throw Error(ErrorCode::Write, "Cannot create folder \"" + path.string() + "\". " + ec.message());
    if (!std::filesystem::is_directory(path, ec))
        throw Error(ErrorCode::Write, "Cannot create folder \"" + path.string() + "\". A file of that name is in the way.");
}

}  // namespace

namespace demo {

std::vector<std::uint8_t> BuildDemoActionFile(const DemoCreature& creature, const DemoAction& action) {
    return BuildActionFile(creature, BuildDemoPalette(creature.Looks), action);
}

}  // namespace demo

namespace {

// The demo's files by name, each drawn when it is first asked for: deciding that a
// folder holds someone else's library should not cost drawing the whole demo.
class DemoFileSet {
public:
    DemoFileSet() : creatures_{DrakeCreature(), RoosterCreature(), SerpentCreature()} {
        for (const DemoCreature& creature : creatures_)
            for (const DemoAction& action : creature.Actions)
                slots_.push_back({BodyFolderName(creature.Body), ActionFileName(action.Action), &creature, &action, {}});
    }

    DemoFileSet(const DemoFileSet&) = delete;  // the slots point into this one's creatures
    DemoFileSet& operator=(const DemoFileSet&) = delete;

    std::size_t Size() const { return slots_.size(); }

    // Where the file at `index` goes below the library's folder, known without drawing it.
    std::filesystem::path RelativePath(std::size_t index) const {
        return std::filesystem::path(slots_[index].BodyFolder) / slots_[index].FileName;
    }

    // The file at `index`, bodies in ascending order and each body's actions in ascending order.
    const DemoFile& At(std::size_t index) {
        Slot& slot = slots_[index];
        if (!slot.Drawn) {
            slot.File = {slot.BodyFolder, slot.FileName, BuildDemoActionFile(*slot.Creature, *slot.Action)};
            slot.Drawn = true;
        }
        return slot.File;
    }

    // The file named "<body folder>/<file name>", or nothing when the demo has none of that name.
    const DemoFile* Find(const std::string& relative) {
        for (std::size_t i = 0; i < slots_.size(); ++i)
            if (slots_[i].BodyFolder + "/" + slots_[i].FileName == relative) return &At(i);
        return nullptr;
    }

    static std::uint64_t EntryHash(const std::string& bodyFolder, const std::string& fileName) {
        return UopNameHash("build/animationframe/" + bodyFolder + "/" + fileName);
    }

    // True when an archive lists exactly the demo's entries, which is read from its tables alone.
    bool ListsTheDemosEntries(const UopArchive& archive) const {
        std::size_t used = 0;
        for (const UopEntry& entry : archive.Entries()) {
            if (entry.DataOffset == 0) continue;
            bool known = false;
            for (const Slot& slot : slots_) known = known || entry.Hash == EntryHash(slot.BodyFolder, slot.FileName);
            if (!known) return false;
            ++used;
        }
        return used == slots_.size();
    }

    std::vector<UopInput> ArchiveEntries() {
        std::vector<UopInput> entries;
        for (std::size_t i = 0; i < Size(); ++i) {
            const DemoFile& file = At(i);
            entries.push_back({EntryHash(file.BodyFolder, file.FileName), file.Bytes, UopCompression::Zlib, 0, false});
        }
        return entries;
    }

private:
    struct Slot {
        std::string BodyFolder;
        std::string FileName;
        const DemoCreature* Creature;
        const DemoAction* Action;
        DemoFile File;
        bool Drawn = false;
    };
    std::array<DemoCreature, 3> creatures_;
    std::vector<Slot> slots_;
};

// True when the file holds exactly `bytes`; a file that cannot be read does not.
bool HoldsBytes(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
    std::error_code ec;
    if (std::filesystem::file_size(file, ec) != bytes.size() || ec) return false;
    std::ifstream in(file, std::ios::binary);
    std::vector<std::uint8_t> held((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return held == bytes;
}

bool IsDemoArchive(const std::filesystem::path& file, DemoFileSet& demo) {
    try {
        if (!demo.ListsTheDemosEntries(UopArchive::Open(file))) return false;
    } catch (const Error&) {
        return false;  // not an archive that Velmora reads, so not the demo's
    }
    return HoldsBytes(file, BuildUopArchive(demo.ArchiveEntries()));
}

// The demo writes only where nothing is read: not into a library or the game's
// archives, nor inside one. What a demo wrote before (the same bytes, in either form)
// is no one else's, so running the demo again into its folder replaces its own files.
void GuardDemoFolder(const std::filesystem::path& dir, DemoFileSet& demo) {
    const EarlierOutput earlier = [&](const std::filesystem::path& relative, const std::filesystem::path& path) {
        if (relative == kDemoArchiveName) return IsDemoArchive(path, demo);
        const DemoFile* own = demo.Find(relative.generic_string());
        return own && HoldsBytes(path, own->Bytes);
    };
    OutputGuard guard;
    GuardLibrariesAround(dir, earlier, guard);
    guard.CheckFolder(dir);
}

}  // namespace

void ForEachDemoFile(const std::function<void(const DemoFile&)>& sink) {
    DemoFileSet demo;
    for (std::size_t i = 0; i < demo.Size(); ++i) sink(demo.At(i));
}

std::size_t WriteDemoLibrary(const std::filesystem::path& dir, const WriteOptions& write) {
    DemoFileSet demo;
    for (std::size_t i = 0; i < demo.Size(); ++i) {
        RefuseLink(dir / demo.RelativePath(i).parent_path());
        RefuseLink(dir / demo.RelativePath(i));
    }
    GuardDemoFolder(dir, demo);
    CreateFolder(dir);
    for (std::size_t i = 0; i < demo.Size(); ++i) {
        const DemoFile& file = demo.At(i);
        const std::filesystem::path folder = dir / file.BodyFolder;
        RefuseLink(folder);
        CreateFolder(folder);
        const std::filesystem::path path = folder / file.FileName;
        RefuseLink(path);
        WriteFileBytes(path, std::string(file.Bytes.begin(), file.Bytes.end()), write);
    }
    return demo.Size();
}

std::size_t WriteDemoArchive(const std::filesystem::path& dir, const WriteOptions& write) {
    DemoFileSet demo;
    const std::filesystem::path path = dir / kDemoArchiveName;
    RefuseLink(path);
    GuardDemoFolder(dir, demo);
    CreateFolder(dir);
    WriteUopArchive(path, demo.ArchiveEntries(), {}, write);
    return demo.Size();
}

}  // namespace velmora
