// The sea serpent's actions: swimming (22, 24), idling (25, 26), striking, being hit
// and sinking dead.
#include "demo/demofigures.h"
#include "demo/demomotion.h"
#include "demo/demoserpent.h"

namespace velmora::demo {

namespace {

// Each pose function turns a phase t into a complete SerpentPose, starting from the defaults or
// from Idle and overriding what the action moves. SerpentScene picks the function by action
// number, feeds it a looping or a one-shot phase and hands the pose to BuildSerpent.
// SerpentCreature registers SerpentScene beside the colours and the action list. A frame depends
// on its arguments alone, so no state passes from one frame to the next.
SerpentPose Swim(double t) {
    SerpentPose p;
    p.WavePhase = kFullTurn * t;
    p.RipplePhase = kFullTurn * t;
    p.HeadShift = {0, 1.5 * Sin(kFullTurn * t), 0};
    p.HeadPitch = 0.08 * Sin(kFullTurn * t - 1);
    return p;
}

SerpentPose SwimFast(double t) {
    SerpentPose p;
    p.WavePhase = kFullTurn * t;
    p.RipplePhase = kFullTurn * t;
    p.WaveHeight = 12;
    p.Sink = 4;
    p.SideWave = 4.5;
    p.Foam = 2;
    p.HeadShift = {5, -7 + 2 * Sin(kFullTurn * t), 0};
    p.HeadPitch = -0.15;
    p.Jaw = 0.15;
    return p;
}

SerpentPose Idle(double t) {
    SerpentPose p;
    // The phase swings between -0.5 and 0.5 instead of growing, so the humps rock in place and do
    // not travel.
    p.WavePhase = 0.5 * Sin(kFullTurn * t);
    p.RipplePhase = kFullTurn * t;
    p.WaveHeight = 7;
    p.Foam = 0.6;
    p.HeadShift = {0, Sin(kFullTurn * t), 2 * Sin(kFullTurn * t)};
    p.HeadTurn = 0.2 * Sin(kFullTurn * t);
    return p;
}

SerpentPose LookAround(double t) {
    SerpentPose p = Idle(t);
    p.HeadTurn = 0.7 * Sin(kFullTurn * t);
    // The head draws back as it looks round: x is 0 at t = 0 and -4 half a turn later.
    p.HeadShift = {-2 + 2 * Cos(kFullTurn * t), 3, 4 * Sin(kFullTurn * t)};
    p.HeadPitch = 0.15 * Sin(2 * kFullTurn * t);
    p.Jaw = 0.3 * Bump(t, 0.5, 0.15);
    return p;
}

SerpentPose Strike(double t) {
    // Idle(0) supplies a still base with the head at rest; fields not set below keep its values,
    // such as the wave height of 7.
    SerpentPose p = Idle(0);
    const double coil = Bump(t, 0.3, 0.3);
    const double strike = Bump(t, 0.62, 0.2);
    p.HeadShift = {-10 * coil + 16 * strike, 6 * coil - 14 * strike, 0};
    p.HeadPitch = 0.35 * coil - 0.4 * strike;
    // The first factor opens the jaw and the second shuts it; once both Rise terms reach 1 the
    // product is 0 and only 0.2 * strike remains.
    p.Jaw = Rise(t, 0.2, 0.45) * (1 - Rise(t, 0.62, 0.75)) + 0.2 * strike;
    p.Foam = 1 + strike;
    p.RipplePhase = kFullTurn * t;
    return p;
}

SerpentPose GetHit(double t) {
    SerpentPose p = Idle(0);
    const double hit = Bump(t, 0.3, 0.35);
    p.HeadShift = {-7 * hit, 3 * hit, 3 * hit};
    p.HeadPitch = 0.45 * hit;
    p.HeadTurn = 0.3 * hit;
    p.Jaw = 0.8 * hit;
    p.WavePhase = 1.2 * hit;
    // The 7 here and the 0.6 for the foam repeat Idle's values, so that at hit = 0 the body
    // matches the idle pose; change them together.
    p.WaveHeight = 7 + 4 * hit;
    p.Foam = 0.6 + 1.4 * hit;
    p.RipplePhase = kFullTurn * t;
    return p;
}

SerpentPose Die(double t) {
    SerpentPose p = Idle(0);
    const double throes = Bump(t, 0.2, 0.2);
    const double sink = Rise(t, 0.25, 1);
    p.HeadShift = {4 * sink, 6 * throes - 30 * sink, 0};
    p.HeadPitch = 0.5 * throes - 0.35 * sink;
    p.HeadTurn = -0.4 * sink;
    p.Jaw = throes + 0.4 * sink;
    // The 3 is SerpentPose's default depth, so the body leaves from its usual level and lies at 12
    // when sink is 1.
    p.Sink = 3 + 9 * sink;
    p.WaveHeight = 7 + 3 * throes;
    p.Foam = 0.6 + 1.2 * throes;
    p.RipplePhase = kFullTurn * t;
    return p;
}

Scene SerpentScene(int action, int frame, int frames) {
    switch (action) {
        case 22: return BuildSerpent(Swim(LoopPhase(frame, frames)));
        case 24: return BuildSerpent(SwimFast(LoopPhase(frame, frames)));
        case 25: return BuildSerpent(Idle(LoopPhase(frame, frames)));
        case 26: return BuildSerpent(LookAround(LoopPhase(frame, frames)));
        case 4: return BuildSerpent(Strike(OncePhase(frame, frames)));
        case 10: return BuildSerpent(GetHit(OncePhase(frame, frames)));
        case 2: return BuildSerpent(Die(OncePhase(frame, frames)));
        // An action number without a case of its own idles.
        default: return BuildSerpent(Idle(LoopPhase(frame, frames)));
    }
}

}  // namespace

DemoCreature SerpentCreature() {
    DemoCreature c;
    c.Body = 420;
    // The rows stand in the order of SerpentMaterial; a new material needs its row at the same
    // position.
    c.Looks = {
        {44, 104, 118, 40, 0.3, 14, false, 0, 0},      // skin
        {222, 204, 138, 24, 0.1, 10, false, 0, 0},     // belly
        {226, 92, 44, 24, 0.05, 8, false, 0, 0},       // fins and frill
        {232, 226, 206, 16, 0.35, 16, true, 0, 0},     // horns and teeth
        {250, 232, 72, 10, 0.5, 20, true, 0, 0.55},    // eyes
        {110, 30, 40, 8, 0, 8, false, 0, 0},           // mouth
        {206, 226, 236, 12, 0, 8, true, 96, 0},        // foam
        {116, 164, 192, 10, 0, 8, false, 160, 0},      // ripples
    };
    c.Actions = {{2, 8}, {4, 8}, {10, 6}, {22, 8}, {24, 8}, {25, 8}, {26, 8}};
    c.Pose = SerpentScene;
    return c;
}

}  // namespace velmora::demo
