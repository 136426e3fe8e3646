// Joints and whole-body moves shared by the demo creatures' rigs.
#pragma once

#include "demo/demoscene.h"

namespace velmora::demo {

// A creature body's own frame: its middle above the ground, tipped by the pitch.
struct BodyFrame {
    Vec3 Origin;
    double Pitch = 0;
    Vec3 ToWorld(Vec3 local) const { return RotateZ(local, Pitch) + Origin; }
};

// Where the middle joint of a two-bone limb from `root` towards `target` lies, bent
// towards `hint` (knees forward, elbows back).
Vec3 MiddleJoint(Vec3 root, Vec3 target, double upper, double lower, Vec3 hint);

// A limb of two bones from root to target, bent at the middle joint; returns where the
// lower bone ends (the target, or as near as the bones reach).
Vec3 AddTwoBoneLimb(Scene& scene, Vec3 root, Vec3 target, double upper, double lower, Vec3 hint,
                    double rootRadius, double jointRadius, double endRadius, int material);

// Turns the whole figure about the length axis (X) and sets it back onto the ground,
// as a creature that falls onto its side.
void RollOntoSide(Scene& scene, double angle);

// Makes the whole figure `factor` times as large about the ground origin.
void ScaleScene(Scene& scene, double factor);

// The lowest point of the figure's balls and sheets.
double LowestPoint(const Scene& scene);

}  // namespace velmora::demo
