// A demo creature's body for one frame: balls (limbs are chains of overlapping balls),
// flat triangles (wing membranes, fins, feathers) and rings on the ground plane (foam).
// Coordinates are the creature's own, in pixels: X forward, Y up, Z to its left,
// origin on the ground under its middle.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "demo/demomath.h"

namespace velmora::demo {

struct Ball {
    Vec3 Center;
    double Radius = 1;
    int Material = 0;
};

struct Sheet {
    Vec3 A, B, C;
    int Material = 0;
};

// A ring on the ground plane (Y = 0), seen where nothing stands in front of it.
struct GroundRing {
    double X = 0;
    double Z = 0;
    double Inner = 0;
    double Outer = 1;
    int Material = 0;
};

struct Scene {
    std::vector<Ball> Balls;
    std::vector<Sheet> Sheets;
    std::vector<GroundRing> Rings;
    int ShadowMaterial = -1;         // the ground shadow's material, or -1 for none
    bool HideBelowGround = false;    // water: what lies below Y = 0 is not seen
};

// A tapering limb from a to b: balls close enough that the surface reads as smooth.
void AddLimb(Scene& scene, Vec3 a, Vec3 b, double radiusA, double radiusB, int material);

// A chain of limbs through the points, the radius going from the first to the last value.
void AddChain(Scene& scene, std::span<const Vec3> points, std::span<const double> radii, int material);

void AddBall(Scene& scene, Vec3 center, double radius, int material);

// A flat quad as two triangles (a, b, c) and (a, c, d).
void AddQuad(Scene& scene, Vec3 a, Vec3 b, Vec3 c, Vec3 d, int material);

}  // namespace velmora::demo
