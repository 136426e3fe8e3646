/*
 * Solves the joints of two-bone limbs and moves whole scenes. The limb builder asks the joint
 * solver for the bend, then lays both bones as tapering limbs. The whole-body moves change what a
 * scene already holds, so they belong after the last part is added.
 */
#include "demo/demorig.h"

#include <algorithm>
#include <limits>

namespace velmora::demo {

// Law of cosines: `a` is the joint's distance along the line to the target, `h` its distance off
// that line. Bones of 8 and 9 with a reach of 15 give a = 6.93 and h = 3.99.
Vec3 MiddleJoint(Vec3 root, Vec3 target, double upper, double lower, Vec3 hint) {
    const Vec3 toTarget = target - root;
    const double reach = Clamp(Length(toTarget), std::abs(upper - lower) + 1e-3, upper + lower - 1e-3);
    Vec3 along = Normalize(toTarget);
    if (Length(along) == 0) along = {0, -1, 0};
    const double a = (upper * upper - lower * lower + reach * reach) / (2 * reach);
    const double h = std::sqrt(std::max(0.0, upper * upper - a * a));
    // Only the part of the hint square to the limb counts; a hint along the limb leaves nothing,
    // and +Z stands in.
    Vec3 side = hint - along * Dot(hint, along);
    side = Length(side) > 1e-9 ? Normalize(side) : Vec3{0, 0, 1};
    return root + along * a + side * h;
}

Vec3 AddTwoBoneLimb(Scene& scene, Vec3 root, Vec3 target, double upper, double lower, Vec3 hint,
                    double rootRadius, double jointRadius, double endRadius, int material) {
    const Vec3 joint = MiddleJoint(root, target, upper, lower, hint);
    const Vec3 toTarget = target - joint;
    // An out-of-reach target would stretch the lower bone, so it is cut to its length.
    const Vec3 end = Length(toTarget) > lower ? joint + Normalize(toTarget) * lower : target;
    AddLimb(scene, root, joint, rootRadius, jointRadius, material);
    AddLimb(scene, joint, end, jointRadius, endRadius, material);
    return end;
}

// Rings are left out. With neither balls nor sheets the result is the largest double, which
// RollOntoSide tests for.
double LowestPoint(const Scene& scene) {
    double lowest = std::numeric_limits<double>::max();
    for (const Ball& b : scene.Balls) lowest = std::min(lowest, b.Center.Y - b.Radius);
    for (const Sheet& s : scene.Sheets) lowest = std::min({lowest, s.A.Y, s.B.Y, s.C.Y});
    return lowest;
}

void ScaleScene(Scene& scene, double factor) {
    for (Ball& b : scene.Balls) {
        b.Center = b.Center * factor;
        b.Radius *= factor;
    }
    for (Sheet& s : scene.Sheets) {
        s.A = s.A * factor;
        s.B = s.B * factor;
        s.C = s.C * factor;
    }
    for (GroundRing& r : scene.Rings) {
        r.X *= factor;
        r.Z *= factor;
        r.Inner *= factor;
        r.Outer *= factor;
    }
}

void RollOntoSide(Scene& scene, double angle) {
    for (Ball& b : scene.Balls) b.Center = RotateX(b.Center, -angle);
    for (Sheet& s : scene.Sheets) {
        s.A = RotateX(s.A, -angle);
        s.B = RotateX(s.B, -angle);
        s.C = RotateX(s.C, -angle);
    }
    const double lowest = LowestPoint(scene);
    if (lowest == std::numeric_limits<double>::max()) return;
    const Vec3 up{0, -lowest, 0};
    for (Ball& b : scene.Balls) b.Center = b.Center + up;
    for (Sheet& s : scene.Sheets) {
        s.A = s.A + up;
        s.B = s.B + up;
        s.C = s.C + up;
    }
}

}  // namespace velmora::demo
