/*
 * Draws a scene of balls, triangular sheets and ground rings by projecting it through a tilted
 * parallel camera onto a grid finer than the pixels. Balls and sheets compete in a depth buffer
 * that records only which primitive won; shading waits until the samples are gathered into pixels.
 * Shadows go into a mask of their own, which counts only where no surface was hit. The grid is
 * sized from the projected scene, so projection and bounding box come before any drawing. Cropping
 * is a separate last step that drops the empty border.
 */
#include "demo/demoraster.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace velmora::demo {

namespace {

// The camera looks down at the ground at this angle.
const double kPitch = Radians(34);
// These constants are set at start-up in the order they stand here. ToCamera reads the pitch
// values, so the camera-space light vectors further down must stay below them.
const double kPitchSin = Sin(kPitch);
const double kPitchCos = Cos(kPitch);

// Towards the light, in world coordinates: above, from the left and a little in front.
const Vec3 kLight = Normalize({-0.55, 0.8, 0.45});
// Shadows fall straight down, pushed a little to the right and back.
const Vec3 kShadowSlant = {-0.25, 1.0, 0.12};

// Camera space: x to the right, y up on the screen, z towards the viewer.
Vec3 ToCamera(Vec3 world) {
    // A turn about the x axis by the pitch. A ground point at z = 10 gets y = -5.59 and depth
    // 8.29, so ground nearer the viewer lies lower on the screen.
    return {world.X, world.Y * kPitchCos - world.Z * kPitchSin, world.Y * kPitchSin + world.Z * kPitchCos};
}

struct Projected {
    double X = 0;      // screen x
    double Y = 0;      // screen y, downwards
    double Depth = 0;  // towards the viewer
};

// There is no division by depth, so size does not change with distance and the world origin lands
// on screen point (0, 0).
Projected Project(Vec3 world) {
    const Vec3 c = ToCamera(world);
    return {c.X, -c.Y, c.Z};
}

// The radius is carried over unchanged, since a sphere seen in parallel projection is a circle of
// its own radius.
struct ProjectedBall {
    Projected Center;
    double Radius;
    int Material;
};

struct ProjectedSheet {
    Projected A, B, C;
    Vec3 Normal;  // camera space, turned towards the viewer
    int Material;
};

// Rings stay in ground coordinates because GroundSample works back from the screen to the ground
// to test them.
struct ProjectedRing {
    double X, Z;  // world ground position
    double Inner, Outer;
    int Material;
};

struct ShadowDisc {
    double X, Y, Radius;  // screen centre; an ellipse of Radius by Radius x sin(pitch)
};

struct ProjectedScene {
    std::vector<ProjectedBall> Balls;
    std::vector<ProjectedSheet> Sheets;
    std::vector<ProjectedRing> Rings;
    std::vector<ShadowDisc> Shadows;
};

// Things that give light of their own (flames, eyes) cast no shadow.
ProjectedScene ProjectScene(const Scene& scene, const DemoPalette& palette, double facing) {
    // Figures are modelled along +x. Facing 0 gives a turn of -pi/2, which carries +x to +z,
    // towards the viewer; facing pi/2 gives no turn and leaves +x pointing right.
    const double turn = facing - kPi / 2;
    ProjectedScene out;
    for (const Ball& ball : scene.Balls) {
        const Vec3 world = RotateY(ball.Center, turn);
        out.Balls.push_back({Project(world), ball.Radius, ball.Material});
        const bool glows = palette.Looks[std::size_t(ball.Material)].Glow > 0;
        // A negative ShadowMaterial turns shadows off. A ball sunk by half its radius or more
        // casts none: with radius 4, that is a centre at or below -2.
        if (scene.ShadowMaterial >= 0 && !glows && world.Y > -ball.Radius * 0.5) {
            // Slides the centre along the slant down to the ground: from height 10 the shadow
            // moves 2.5 to the right and 1.2 back. A centre already below ground is not slid.
            const Vec3 ground = world - kShadowSlant * (std::max(0.0, world.Y) / kShadowSlant.Y);
            const Projected g = Project({ground.X, 0, ground.Z});
            out.Shadows.push_back({g.X, g.Y, ball.Radius * 0.95});
        }
    }
    for (const Sheet& sheet : scene.Sheets) {
        const Vec3 a = RotateY(sheet.A, turn), b = RotateY(sheet.B, turn), c = RotateY(sheet.C, turn);
        Vec3 normal = Normalize(Cross(ToCamera(b) - ToCamera(a), ToCamera(c) - ToCamera(a)));
        // Either side of a sheet may face the viewer, so the normal is flipped to point out of the
        // screen; the order of A, B and C therefore does not affect the shading.
        if (normal.Z < 0) normal = normal * -1.0;
        out.Sheets.push_back({Project(a), Project(b), Project(c), normal, sheet.Material});
    }
    for (const GroundRing& ring : scene.Rings) {
        const Vec3 at = RotateY({ring.X, 0, ring.Z}, turn);
        out.Rings.push_back({at.X, at.Z, ring.Inner, ring.Outer, ring.Material});
    }
    return out;
}

// Starts inside out, so the first Add sets all four limits and Empty holds until then.
struct Box {
    double MinX = std::numeric_limits<double>::max();
    double MinY = std::numeric_limits<double>::max();
    double MaxX = std::numeric_limits<double>::lowest();
    double MaxY = std::numeric_limits<double>::lowest();

    void Add(double x, double y, double rx, double ry) {
        MinX = std::min(MinX, x - rx);
        MinY = std::min(MinY, y - ry);
        MaxX = std::max(MaxX, x + rx);
        MaxY = std::max(MaxY, y + ry);
    }
    bool Empty() const { return MinX > MaxX; }
};

Box SceneBox(const ProjectedScene& scene) {
    Box box;
    for (const ProjectedBall& b : scene.Balls) box.Add(b.Center.X, b.Center.Y, b.Radius, b.Radius);
    for (const ProjectedSheet& s : scene.Sheets)
        for (const Projected& p : {s.A, s.B, s.C}) box.Add(p.X, p.Y, 0, 0);
    for (const ShadowDisc& d : scene.Shadows) box.Add(d.X, d.Y, d.Radius, d.Radius * kPitchSin);
    // A ground point's screen y is its z times the sine of the pitch, which also flattens the ring
    // into an ellipse.
    for (const ProjectedRing& r : scene.Rings) box.Add(r.X, r.Z * kPitchSin, r.Outer, r.Outer * kPitchSin);
    return box;
}

// What each sample sees: the nearest surface's depth and which primitive it is.
struct SampleGrid {
    int Left = 0, Top = 0, Width = 0, Height = 0;  // in pixels
    int SampleWidth = 0, SampleHeight = 0;
    std::vector<float> Depth;
    // Sheet 0 is stored as -2 and sheet 3 as -5, which keeps them apart from ball indices and from
    // -1. Applying -2 - hit again gives the sheet index back.
    std::vector<std::int32_t> Hit;  // ball index, -2 - sheet index, or kNoHit
    std::vector<std::uint8_t> Shadow;

    static constexpr std::int32_t kNoHit = -1;

    double SampleX(int i) const { return Left + (i + 0.5) / kSamplesPerSide; }
    double SampleY(int j) const { return Top + (j + 0.5) / kSamplesPerSide; }
    // The samples whose centres lie within [lo, hi] on one axis.
    static void SampleRange(double lo, double hi, int origin, int count, int& first, int& last) {
        // Solves SampleX or SampleY for the index. With 2 samples a side and lo one pixel past the
        // origin, the bound is 1.5, so first is 2, whose centre lies at 1.25. When no centre falls
        // inside, last comes out below first.
        first = std::max(0, int(std::ceil((lo - origin) * kSamplesPerSide - 0.5)));
        last = std::min(count - 1, int(std::floor((hi - origin) * kSamplesPerSide - 0.5)));
    }
};

SampleGrid MakeGrid(const Box& box) {
    SampleGrid grid;
    // Leaves a margin of one pixel on each side. For x from -3.2 to 5.1, Left is -5 and Width is
    // 12, covering pixels -5 to 6.
    grid.Left = int(std::floor(box.MinX)) - 1;
    grid.Top = int(std::floor(box.MinY)) - 1;
    grid.Width = int(std::ceil(box.MaxX)) + 1 - grid.Left;
    grid.Height = int(std::ceil(box.MaxY)) + 1 - grid.Top;
    grid.SampleWidth = grid.Width * kSamplesPerSide;
    grid.SampleHeight = grid.Height * kSamplesPerSide;
    const std::size_t samples = std::size_t(grid.SampleWidth) * std::size_t(grid.SampleHeight);
    // Greater depth means nearer to the viewer, so the lowest float lets the first surface
    // through.
    grid.Depth.assign(samples, std::numeric_limits<float>::lowest());
    grid.Hit.assign(samples, SampleGrid::kNoHit);
    grid.Shadow.assign(samples, 0);
    return grid;
}

// Height above the ground of the point seen at screen y with this depth.
double WorldHeight(double screenY, double depth) { return -screenY * kPitchCos + depth * kPitchSin; }

// Finds the front of each ball row by row: the row cuts the ball in a chord, and the depth at a
// sample is the centre's plus the root of what remains of the squared radius. The ball's index is
// stored for FigureSample to shade later.
void DrawBalls(const ProjectedScene& scene, bool hideBelowGround, SampleGrid& grid) {
    for (std::size_t k = 0; k < scene.Balls.size(); ++k) {
        const ProjectedBall& ball = scene.Balls[k];
        const Projected& c = ball.Center;
        const double r2 = ball.Radius * ball.Radius;
        int j0, j1;
        SampleGrid::SampleRange(c.Y - ball.Radius, c.Y + ball.Radius, grid.Top, grid.SampleHeight, j0, j1);
        for (int j = j0; j <= j1; ++j) {
            const double y = grid.SampleY(j);
            const double chord2 = r2 - (y - c.Y) * (y - c.Y);
            if (chord2 <= 0) continue;
            // Only the samples inside the ball's chord on this row are visited.
            const double chord = std::sqrt(chord2);
            int i0, i1;
            SampleGrid::SampleRange(c.X - chord, c.X + chord, grid.Left, grid.SampleWidth, i0, i1);
            if (i0 > i1) continue;
            // Raw row pointers: this loop is where the demo library spends its time.
            const std::size_t row = std::size_t(j) * std::size_t(grid.SampleWidth);
            float* depthRow = grid.Depth.data() + row;
            std::int32_t* hitRow = grid.Hit.data() + row;
            // The offset is stepped along rather than recomputed for each sample. Rounding can
            // leave an end sample just outside the chord, so q is tested before its root is taken.
            double dx = grid.SampleX(i0) - c.X;
            for (int i = i0; i <= i1; ++i, dx += 1.0 / kSamplesPerSide) {
                const double q = chord2 - dx * dx;
                if (q <= 0) continue;
                const double depth = c.Depth + std::sqrt(q);
                if (depth <= depthRow[i]) continue;
                // Tested before anything is stored, so a point below the ground neither shows nor
                // blocks a surface behind it. The cut is made sample by sample, which lets a ball
                // stand partly out of the ground.
                if (hideBelowGround && WorldHeight(y, depth) < 0) continue;
                depthRow[i] = float(depth);
                hitRow[i] = std::int32_t(k);
            }
        }
    }
}

// Twice the signed area of the triangle a, b, (x, y); the sign tells on which side of the line
// from a to b the point lies.
double EdgeFunction(const Projected& a, const Projected& b, double x, double y) {
    return (b.X - a.X) * (y - a.Y) - (b.Y - a.Y) * (x - a.X);
}

void DrawSheets(const ProjectedScene& scene, bool hideBelowGround, SampleGrid& grid) {
    for (std::size_t k = 0; k < scene.Sheets.size(); ++k) {
        const ProjectedSheet& s = scene.Sheets[k];
        const double area = EdgeFunction(s.A, s.B, s.C.X, s.C.Y);
        // A sheet seen edge-on or with its corners in line covers no area, and the weights below
        // divide by that area.
        if (std::abs(area) < 1e-9) continue;
        int i0, i1, j0, j1;
        SampleGrid::SampleRange(std::min({s.A.X, s.B.X, s.C.X}), std::max({s.A.X, s.B.X, s.C.X}), grid.Left,
                                grid.SampleWidth, i0, i1);
        SampleGrid::SampleRange(std::min({s.A.Y, s.B.Y, s.C.Y}), std::max({s.A.Y, s.B.Y, s.C.Y}), grid.Top,
                                grid.SampleHeight, j0, j1);
        for (int j = j0; j <= j1; ++j) {
            const double y = grid.SampleY(j);
            for (int i = i0; i <= i1; ++i) {
                const double x = grid.SampleX(i);
                // The weights are 1 at their own corner and 0 along the opposite edge. Dividing by
                // the signed area makes them positive inside the triangle whichever way its
                // corners run.
                const double wa = EdgeFunction(s.B, s.C, x, y) / area;
                const double wb = EdgeFunction(s.C, s.A, x, y) / area;
                const double wc = 1 - wa - wb;
                if (wa < 0 || wb < 0 || wc < 0) continue;
                // Parallel projection keeps depth linear across the triangle, so the plain
                // weighted mean is exact.
                const double depth = wa * s.A.Depth + wb * s.B.Depth + wc * s.C.Depth;
                const std::size_t at = std::size_t(j) * std::size_t(grid.SampleWidth) + std::size_t(i);
                if (depth <= grid.Depth[at]) continue;
                if (hideBelowGround && WorldHeight(y, depth) < 0) continue;
                grid.Depth[at] = float(depth);
                grid.Hit[at] = -2 - std::int32_t(k);
            }
        }
    }
}

// Marks the ellipses in the mask without touching depth. Overlapping discs write the same 1, so a
// shadow gets no darker where several balls cast it.
void DrawShadows(const ProjectedScene& scene, SampleGrid& grid) {
    for (const ShadowDisc& d : scene.Shadows) {
        const double ry = d.Radius * kPitchSin;
        int j0, j1;
        SampleGrid::SampleRange(d.Y - ry, d.Y + ry, grid.Top, grid.SampleHeight, j0, j1);
        for (int j = j0; j <= j1; ++j) {
            const double v = (grid.SampleY(j) - d.Y) / ry;
            if (v * v >= 1) continue;
            const double half = d.Radius * std::sqrt(1 - v * v);
            int i0, i1;
            SampleGrid::SampleRange(d.X - half, d.X + half, grid.Left, grid.SampleWidth, i0, i1);
            // std::fill needs its start not to lie past its end, so a row with no sample centre
            // inside the ellipse is skipped here.
            if (i0 > i1) continue;
            std::uint8_t* shadowRow = grid.Shadow.data() + std::size_t(j) * std::size_t(grid.SampleWidth);
            std::fill(shadowRow + i0, shadowRow + i1 + 1, std::uint8_t(1));
        }
    }
}

// The light, the sky and the highlight's halfway vector in camera space.
const Vec3 kCameraLight = ToCamera(kLight);
// Surface normals are in camera space, so the upward direction has to be brought there as well.
const Vec3 kCameraUp = ToCamera({0, 1, 0});
// The direction to the viewer is (0, 0, 1) at every point under parallel projection, so one
// halfway vector serves the whole picture.
const Vec3 kCameraHalfway = Normalize(kCameraLight + Vec3{0, 0, 1});

// The weights 0.2, 0.62 and 0.18 add up to 1, so a matte surface without glow goes no higher than
// kPlainShade. The upper part of a ramp is reached only through Shine or Glow, and Glow acts as a
// floor rather than an addition.
double SurfaceShade(const MaterialLook& look, Vec3 normal) {
    const double diffuse = std::max(0.0, Dot(normal, kCameraLight));
    const double sky = 0.5 + 0.5 * Dot(normal, kCameraUp);
    const double lit = 0.2 + 0.62 * diffuse + 0.18 * sky;
    double layout = 0;
    if (look.Shine > 0) {
        const double h = std::max(0.0, Dot(normal, kCameraHalfway));
        // h to the power Gloss by squaring.
        layout = 1;
        double base = h;
        // Each set bit of Gloss multiplies in the matching power. For 6, binary 110, layout takes
        // h squared and then h to the fourth, giving h to the sixth.
        for (int e = look.Gloss; e > 0; e >>= 1) {
            if (e & 1) layout *= base;
            base *= base;
        }
    }
    const double shade = kPlainShade * lit + look.Shine * layout;
    return Clamp(std::max(shade, look.Glow), 0, 1);
}

struct SampleLook {
    int Material = -1;
    double Shade = 0;
    bool Figure = false;  // the creature itself, not its shadow or the water
};

// Decides what shows where no surface was hit. A shadow comes before the rings and has one flat
// shade; outside both, the result keeps Material -1, which ResolvePixel does not count.
SampleLook GroundSample(const ProjectedScene& scene, const Scene& source, const SampleGrid& grid, int i, int j,
                        std::size_t at) {
    if (grid.Shadow[at]) return {source.ShadowMaterial, 0.5, false};
    if (scene.Rings.empty()) return {};
    // The ground point behind this sample.
    const double x = grid.SampleX(i);
    // Undoes the projection for a point at height 0: screen y 5.59 is ground z = 10.
    const double z = grid.SampleY(j) / kPitchSin;
    SampleLook look;
    const ProjectedRing* ring = scene.Rings.data();
    for (std::size_t k = 0; k < scene.Rings.size(); ++k, ++ring) {
        const double dx = x - ring->X, dz = z - ring->Z;
        // A cheap test against the ring's enclosing square avoids most square roots.
        if (std::abs(dx) > ring->Outer || std::abs(dz) > ring->Outer) continue;
        const double d = std::sqrt(dx * dx + dz * dz);
        if (d < ring->Inner || d > ring->Outer) continue;
        const double mid = 0.5 * (ring->Inner + ring->Outer);
        // The lower limit keeps a ring of no width from dividing by zero.
        const double half = std::max(1e-6, 0.5 * (ring->Outer - ring->Inner));
        // Brightest along the middle of the band, fading to 0.35 at its rims: for a ring from 4 to
        // 6, distance 5 gives 1 and 5.5 gives 0.675. Where rings overlap, the later one replaces
        // the earlier.
        look = {ring->Material, 0.35 + 0.65 * (1 - std::abs(d - mid) / half), false};
    }
    return look;
}

SampleLook FigureSample(const ProjectedScene& scene, const DemoPalette& palette, const SampleGrid& grid, int i, int j,
                        std::int32_t hit) {
    if (hit >= 0) {
        const ProjectedBall& ball = scene.Balls[std::size_t(hit)];
        // Offsets measured in radii are the x and y of the unit normal, and h completes it towards
        // the viewer. Screen y runs downwards, so dy changes sign for camera space.
        const double dx = (grid.SampleX(i) - ball.Center.X) / ball.Radius;
        const double dy = (grid.SampleY(j) - ball.Center.Y) / ball.Radius;
        const double h = std::sqrt(std::max(0.0, 1 - dx * dx - dy * dy));
        const MaterialLook& look = palette.Looks[std::size_t(ball.Material)];
        return {ball.Material, SurfaceShade(look, {dx, -dy, h}), true};
    }
    const ProjectedSheet& sheet = scene.Sheets[std::size_t(-2 - hit)];
    return {sheet.Material, SurfaceShade(palette.Looks[std::size_t(sheet.Material)], sheet.Normal), true};
}

// A pixel takes the material most of its samples show, shaded by their mean; a tie
// goes to the creature over the ground, then to the material seen first.
DemoPixel ResolvePixel(const ProjectedScene& scene, const Scene& source, const DemoPalette& palette,
                       const SampleGrid& grid, int px, int py) {
    struct Tally {
        int Material = -1;
        int Count = 0;
        double ShadeSum = 0;
        bool Figure = false;
    };
    // Each sample could show a different material, so there is room for one tally per sample.
    Tally tallies[kSamplesPerPixel];
    const bool hasGround = !scene.Rings.empty();
    int kinds = 0;
    int covered = 0;
    for (int sj = 0; sj < kSamplesPerSide; ++sj) {
        const int j = py * kSamplesPerSide + sj;
        const std::size_t row = std::size_t(j) * std::size_t(grid.SampleWidth);
        const std::int32_t* hitRow = grid.Hit.data() + row;
        const std::uint8_t* shadowRow = grid.Shadow.data() + row;
        for (int si = 0; si < kSamplesPerSide; ++si) {
            const int i = px * kSamplesPerSide + si;
            const std::int32_t hit = hitRow[i];
            // Skips empty samples early; with rings in the scene, GroundSample has to be asked.
            if (hit == SampleGrid::kNoHit && !shadowRow[i] && !hasGround) continue;
            const SampleLook look = hit != SampleGrid::kNoHit ? FigureSample(scene, palette, grid, i, j, hit)
                                                              : GroundSample(scene, source, grid, i, j, row + std::size_t(i));
            if (look.Material < 0) continue;
            ++covered;
            int k = 0;
            while (k < kinds && tallies[k].Material != look.Material) ++k;
            if (k == kinds) tallies[kinds++] = {look.Material, 0, 0, look.Figure};
            ++tallies[k].Count;
            tallies[k].ShadeSum += look.Shade;
        }
    }
    DemoPixel pixel;
    // Counts the samples of every material, not just the winner's: three of a wing and two of
    // shadow give a wing pixel with coverage 5.
    pixel.Coverage = covered;
    const Tally* best = nullptr;
    for (int k = 0; k < kinds; ++k) {
        const Tally& t = tallies[k];
        if (!best || t.Count > best->Count || (t.Count == best->Count && t.Figure && !best->Figure)) best = &t;
    }
    if (best) {
        pixel.Material = best->Material;
        // Only the winner's own samples enter the mean, so a neighbouring material does not shift
        // its shade.
        pixel.Shade = best->ShadeSum / best->Count;
    }
    return pixel;
}

}  // namespace

// The palette needs a look for each material number the scene uses, since looks are indexed
// without a check. A scene with nothing to draw gives a default image. Left and Top are measured
// from the projected world origin, which keeps the frames of an action aligned.
DemoImage RasterizeScene(const Scene& scene, const DemoPalette& palette, double facing) {
    const ProjectedScene projected = ProjectScene(scene, palette, facing);
    const Box box = SceneBox(projected);
    if (box.Empty()) return {};
    SampleGrid grid = MakeGrid(box);
    // Balls and sheets share one depth buffer, so a sheet replaces a ball only where it is
    // strictly nearer than the stored depth.
    DrawBalls(projected, scene.HideBelowGround, grid);
    DrawSheets(projected, scene.HideBelowGround, grid);
    DrawShadows(projected, grid);

    DemoImage image;
    image.Left = grid.Left;
    image.Top = grid.Top;
    image.Width = grid.Width;
    image.Height = grid.Height;
    image.Pixels.resize(std::size_t(grid.Width) * std::size_t(grid.Height));
    for (int py = 0; py < grid.Height; ++py)
        for (int px = 0; px < grid.Width; ++px)
            image.Pixels[std::size_t(py) * std::size_t(grid.Width) + std::size_t(px)] =
                ResolvePixel(projected, scene, palette, grid, px, py);
    return image;
}

// Goes by coverage, so shadows and rings are kept along with the creature.
DemoImage CropToFigure(const DemoImage& image) {
    int minX = image.Width, minY = image.Height, maxX = -1, maxY = -1;
    for (int y = 0; y < image.Height; ++y)
        for (int x = 0; x < image.Width; ++x)
            if (image.At(x, y).Coverage > 0) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
    DemoImage out;
    // maxX is still -1 when no pixel is covered, and the result is then an empty image.
    if (maxX < 0) return out;
    // Moving the corner by the columns cut off keeps each pixel in its place: Left -5 with two
    // empty columns becomes -3.
    out.Left = image.Left + minX;
    out.Top = image.Top + minY;
    out.Width = maxX - minX + 1;
    out.Height = maxY - minY + 1;
    for (int y = minY; y <= maxY; ++y)
        for (int x = minX; x <= maxX; ++x) out.Pixels.push_back(image.At(x, y));
    return out;
}

}  // namespace velmora::demo
