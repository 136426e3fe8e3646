#include "demo/demolibrary.h"

#include <algorithm>
#include <system_error>

#include "core/base/filewrite.h"
#include "core/base/types.h"
#include "core/format/binwriter.h"
#include "core/format/uophash.h"
#include "core/format/uopwriter.h"
#include "core/format/palettefiles.h"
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
        throw Error("Cannot write \"" + path.string() + "\": it is a link, and the demo library is written only "
                    "into its own folder");
}

void CreateFolder(const std::filesystem::path& path) {
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    if (ec) throw Error("Cannot create folder \"" + path.string() + "\". " + ec.message());
    if (!std::filesystem::is_directory(path, ec))
        throw Error("Cannot create folder \"" + path.string() + "\". A file of that name is in the way.");
}

}  // namespace

namespace demo {

std::vector<std::uint8_t> BuildDemoActionFile(const DemoCreature& creature, const DemoAction& action) {
    return BuildActionFile(creature, BuildDemoPalette(creature.Looks), action);
}

}  // namespace demo

void ForEachDemoFile(const std::function<void(const DemoFile&)>& sink) {
    for (const DemoCreature& creature : {DrakeCreature(), RoosterCreature(), SerpentCreature()}) {
        const DemoPalette palette = BuildDemoPalette(creature.Looks);
        for (const DemoAction& action : creature.Actions) {
            DemoFile file;
            file.BodyFolder = BodyFolderName(creature.Body);
            file.FileName = ActionFileName(action.Action);
            file.Bytes = BuildActionFile(creature, palette, action);
            sink(file);
        }
    }
}

std::size_t WriteDemoLibrary(const std::filesystem::path& dir) {
    CreateFolder(dir);
    std::size_t written = 0;
    ForEachDemoFile([&](const DemoFile& file) {
        const std::filesystem::path folder = dir / file.BodyFolder;
        RefuseLink(folder);
        CreateFolder(folder);
        const std::filesystem::path path = folder / file.FileName;
        RefuseLink(path);
        WriteFileBytes(path, std::string(file.Bytes.begin(), file.Bytes.end()));
        ++written;
    });
    return written;
}

std::size_t WriteDemoArchive(const std::filesystem::path& dir) {
    CreateFolder(dir);
    std::vector<UopInput> entries;
    ForEachDemoFile([&](const DemoFile& file) {
        const std::string name = "build/animationframe/" + file.BodyFolder + "/" + file.FileName;
        entries.push_back({UopNameHash(name), file.Bytes, UopCompression::Zlib, 0, false});
    });
    const std::filesystem::path path = dir / kDemoArchiveName;
    RefuseLink(path);
    WriteUopArchive(path, entries);
    return entries.size();
}

}  // namespace velmora
