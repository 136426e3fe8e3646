// The creatures of the demo library: their looks, their actions, and their pose in
// every frame of every action.
#pragma once

#include <cstdint>
#include <vector>

#include "demo/demopalette.h"
#include "demo/demoscene.h"

namespace velmora::demo {

struct DemoAction {
    int Action = 0;              // the file's action number
    int FramesPerDirection = 8;  // the file holds five directions of this many frames
};

struct DemoCreature {
    int Body = 0;
    std::vector<MaterialLook> Looks;  // by material number
    std::vector<DemoAction> Actions;  // ascending by action number
    // The scene of frame `frame` of `frames` (one direction) of an action.
    Scene (*Pose)(int action, int frame, int frames) = nullptr;
};

// A winged, horned drake: a monster with all 22 actions.
DemoCreature DrakeCreature();
// A rooster: an animal whose walk, run and idle are the substitutes 22, 24 and 26.
DemoCreature RoosterCreature();
// A sea serpent: a sea creature whose idles are the substitutes 25 and 26.
DemoCreature SerpentCreature();

// The BIN file of one action of a creature: five directions, each frame cut to the
// figure, the bounding box around them all.
std::vector<std::uint8_t> BuildDemoActionFile(const DemoCreature& creature, const DemoAction& action);

// The phase of a frame in a looping action (0 up to 1, never reaching it) and in an
// action that runs once (0 up to 1 inclusive).
inline double LoopPhase(int frame, int frames) { return frames > 0 ? double(frame) / frames : 0; }
inline double OncePhase(int frame, int frames) { return frames > 1 ? double(frame) / (frames - 1) : 0; }

}  // namespace velmora::demo
