// The drake's rig: a pose (a handful of numbers) turned into its body of balls and
// membranes. The actions (demodrakeactions.cpp) only choose poses.
#pragma once

#include <array>

#include "demo/demoscene.h"

namespace velmora::demo {

enum DrakeMaterial {
    kDrakeScales,
    kDrakeBelly,
    kDrakeMembrane,
    kDrakeHorn,
    kDrakeEye,
    kDrakeMouth,
    kDrakeFire,
    kDrakeFlameCore,
    kDrakeShadow,
};

enum DrakeLeg { kFrontLeft, kFrontRight, kHindLeft, kHindRight };

struct DrakePose {
    double BodyHeight = 26;  // of the body's middle above the ground
    double Lift = 0;         // the whole drake above the ground (flying)
    double Pitch = 0;        // body nose-up, radians
    double Roll = 0;         // the whole drake fallen onto its right side, radians
    double NeckRaise = 0;    // radians, up from the resting curve
    double NeckReach = 0;    // -1..1, pulled back or thrust forward
    double HeadTurn = 0;     // radians, to the drake's left
    double HeadTilt = 0;     // radians, snout up
    double Jaw = 0;          // 0 closed .. 1 wide open
    double TailSwing = 0;    // radians of sideways swing, travelling down the tail
    double TailPhase = 0;
    double TailRaise = 0;    // radians
    std::array<double, 2> WingSpread = {0, 0};  // left, right: 0 folded .. 1 spread
    std::array<double, 2> WingRaise = {0, 0};   // radians above level when spread
    std::array<Vec3, 4> Feet = {};              // each foot moved from where it stands
    double LegTuck = 0;      // 0 standing .. 1 legs drawn up in flight
    double Breath = 0;       // -1..1, the chest swelling
    double Fire = 0;         // 0 none .. 1 a full plume of flame from the jaws
    unsigned FireSeed = 1;   // varies the flames from frame to frame
};

Scene BuildDrake(const DrakePose& pose);

}  // namespace velmora::demo
