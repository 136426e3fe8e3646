// The sea serpent's rig: a body that rolls through the water in humps, and a neck
// that rises from it to a horned, frilled head.
#pragma once

#include "demo/demoscene.h"

namespace velmora::demo {

enum SerpentMaterial {
    kSerpentSkin,
    kSerpentBelly,
    kSerpentFin,
    kSerpentHorn,  // horns and teeth
    kSerpentEye,
    kSerpentMouth,
    kSerpentFoam,
    kSerpentRipple,
};

struct SerpentPose {
    double WavePhase = 0;    // radians; the humps travel towards the tail as it grows
    double WaveHeight = 9;   // of the humps
    double Sink = 3;         // how deep the body's middle line lies below the surface
    double SideWave = 3;     // sideways sway of the body
    Vec3 HeadShift;          // the head moved from its resting place
    double HeadPitch = 0;    // radians, snout up
    double HeadTurn = 0;     // radians, to the serpent's left
    double Jaw = 0;          // 0 closed .. 1 wide open
    double Foam = 1;         // width of the foam where the body breaks the surface
    double RipplePhase = 0;  // radians; the ripples spread as it grows
};

Scene BuildSerpent(const SerpentPose& pose);

}  // namespace velmora::demo
