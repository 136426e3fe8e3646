// The rooster's rig: a pose turned into its body of balls and feathers.
#pragma once

#include <array>

#include "demo/demoscene.h"

namespace velmora::demo {

enum RoosterMaterial {
    kRoosterPlumage,
    kRoosterHackles,
    kRoosterWing,
    kRoosterTail,
    kRoosterComb,
    kRoosterHorn,  // beak, legs and toes
    kRoosterEye,
    kRoosterShadow,
};

struct RoosterPose {
    double BodyHeight = 15;  // of the body's middle above the ground
    double Lift = 0;         // the whole bird above the ground (a leap)
    double Pitch = 0;        // body nose-up, radians
    double Roll = 0;         // fallen onto its side, radians
    double HeadForward = 0;  // the head thrust forward, pixels
    double Peck = 0;         // 0 head up .. 1 beak at the ground
    double HeadTurn = 0;     // radians, to the bird's left
    double HeadTilt = 0;     // radians, beak up
    double Beak = 0;         // 0 closed .. 1 open
    std::array<double, 2> WingOpen = {0, 0};  // left, right: 0 folded .. 1 spread
    std::array<double, 2> WingRaise = {0, 0}; // radians above level when open
    std::array<Vec3, 2> Feet = {};            // left, right: moved from where they stand
    double TailRaise = 0;    // radians
    double Fluff = 0;        // 0..1, feathers puffed up
};

Scene BuildRooster(const RoosterPose& pose);

}  // namespace velmora::demo
