// The rooster's actions: walk, run and idle as the substitutes 22, 24 and 26, with
// dying, eating, attacking and being hit under their own numbers.
#include "demo/demofigures.h"
#include "demo/demomotion.h"
#include "demo/demorooster.h"

namespace velmora::demo {

namespace {

void OpenWings(RoosterPose& p, double open, double raise) {
    p.WingOpen = {open, open};
    p.WingRaise = {raise, raise};
}

// The feet are half a cycle apart, and the body bobs twice per cycle, once for each step, between
// 14.2 and 15.8.
RoosterPose Walk(double t) {
    RoosterPose p;
    p.Feet[0] = StepOffset(t, 5, 4);
    p.Feet[1] = StepOffset(t + 0.5, 5, 4);
    p.BodyHeight = 15 + 0.8 * Cos(2 * kFullTurn * t);
    // A walking hen's head holds still while the body passes under it, then darts ahead.
    const double s = 2 * t - std::floor(2 * t);
    // Over the first 0.7 of each step the head slides from 3 to -3 relative to the body, then
    // returns in the remaining 0.3. Both pieces meet at -3, and the end meets the next start at 3,
    // so there is no jump: s = 0.35 and s = 0.85 both give 0.
    p.HeadForward = s < 0.7 ? 3 - 6 * s / 0.7 : -3 + 6 * (s - 0.7) / 0.3;
    p.TailRaise = 0.05 * Sin(2 * kFullTurn * t);
    return p;
}

RoosterPose Run(double t) {
    RoosterPose p;
    p.Feet[0] = StepOffset(t, 8, 6);
    p.Feet[1] = StepOffset(t + 0.5, 8, 6);
    p.BodyHeight = 14 + 1.5 * Cos(2 * kFullTurn * t);
    p.Pitch = -0.25;
    p.HeadForward = 5;
    // The wings stay 0.55 open and beat twice per cycle, with the raise running from -0.3 to 0.7
    // radians.
    OpenWings(p, 0.55, 0.2 + 0.5 * Sin(2 * kFullTurn * t));
    p.TailRaise = -0.15;
    return p;
}

// The sines make whole turns as t goes from 0 to 1, so the last frame leads back into the first.
RoosterPose Idle(double t) {
    RoosterPose p;
    p.BodyHeight = 15 + 0.4 * Sin(kFullTurn * t);
    p.HeadTurn = 0.45 * Sin(kFullTurn * t);
    p.HeadTilt = 0.1 * Sin(2 * kFullTurn * t);
    return p;
}

// Two overlapping phases: `flap` drives a last flutter off the ground, `fall` the roll onto the
// side. With flap at 0 and fall at 1 the wings remain 0.4 open and the body has sunk from 15 to
// 10.
RoosterPose Die(double t) {
    RoosterPose p;
    const double flap = Bump(t, 0.25, 0.25);
    const double fall = Rise(t, 0.3, 0.85);
    OpenWings(p, flap + 0.4 * fall, 0.6 * flap * Sin(3 * kFullTurn * t));
    p.Pitch = 0.3 * flap;
    p.Lift = 3 * flap;
    // Raised by the same amount as Lift, so the legs keep their bend during the flutter.
    p.Feet = {Vec3{0, 3 * flap, 0}, Vec3{0, 3 * flap, 0}};
    p.Roll = Radians(85) * fall;
    p.BodyHeight = 15 - 5 * fall;
    p.Peck = 0.5 * Rise(t, 0.6, 1);
    p.HeadTurn = -0.5 * fall;
    p.Beak = flap + 0.5 * fall;
    return p;
}

RoosterPose Eat(double t) {
    RoosterPose p;
    const double down = Hold(t, 0.25, 0.8);
    // Starts at 0 and peaks three times, at t = 1/6, 1/2 and 5/6. While `down` is 1 the head moves
    // only between three quarters and fully down, and the beak opens widest at the lowest point.
    const double peck = 0.5 + 0.5 * Sin(3 * kFullTurn * t - kPi / 2);
    p.Peck = down * (0.75 + 0.25 * peck);
    p.Pitch = -0.3 * down;
    p.TailRaise = 0.25 * down;
    p.Beak = 0.3 * down * peck;
    return p;
}

RoosterPose Attack(double t) {
    RoosterPose p;
    const double leap = Bump(t, 0.5, 0.35);
    const double kick = Bump(t, 0.55, 0.18);
    p.Lift = 9 * leap;
    // The 9 * leap matches Lift; the kick comes on top, with slightly different values so that the
    // legs don't move as one.
    p.Feet = {Vec3{6 * kick, 9 * leap + 5 * kick, 0}, Vec3{7 * kick, 9 * leap + 4 * kick, 0}};
    OpenWings(p, Hold(t, 0.2, 0.8), 0.9 * Sin(2 * kFullTurn * t));
    p.Pitch = 0.35 * leap;
    p.Fluff = Hold(t, 0.15, 0.85);
    p.HeadForward = 3 * leap;
    p.Beak = kick;
    p.TailRaise = 0.2 * leap;
    return p;
}

RoosterPose GetHit(double t) {
    RoosterPose p;
    const double hit = Bump(t, 0.3, 0.35);
    p.Pitch = 0.25 * hit;
    p.HeadForward = -4 * hit;
    p.HeadTilt = 0.4 * hit;
    p.Beak = hit;
    OpenWings(p, 0.6 * hit, 0.8);
    p.Fluff = hit;
    // Only the right foot steps back; the left stays planted and takes the recoil in its bend.
    p.Feet[1] = {-3 * hit, 2 * hit, 0};
    return p;
}

// Walk, run and idle take a looping phase, the other actions a phase that plays once. An unknown
// action number falls back to idle.
Scene RoosterScene(int action, int frame, int frames) {
    switch (action) {
        case 22: return BuildRooster(Walk(LoopPhase(frame, frames)));
        case 24: return BuildRooster(Run(LoopPhase(frame, frames)));
        case 26: return BuildRooster(Idle(LoopPhase(frame, frames)));
        case 2: return BuildRooster(Die(OncePhase(frame, frames)));
        case 3: return BuildRooster(Eat(OncePhase(frame, frames)));
        case 5: return BuildRooster(Attack(OncePhase(frame, frames)));
        case 12: return BuildRooster(GetHit(OncePhase(frame, frames)));
        default: return BuildRooster(Idle(LoopPhase(frame, frames)));
    }
}

}  // namespace

DemoCreature RoosterCreature() {
    DemoCreature c;
    c.Body = 250;
    // The order has to follow RoosterMaterial, whose values the rig stores in its balls and
    // sheets.
    c.Looks = {
        {196, 92, 38, 28, 0.05, 8, false, 0, 0},     // plumage
        {236, 168, 64, 28, 0.1, 10, false, 0, 0},    // neck and saddle hackles
        {132, 52, 34, 24, 0.05, 8, false, 0, 0},     // wing feathers
        {34, 72, 62, 28, 0.55, 14, true, 0, 0},      // glossy tail
        {222, 34, 34, 20, 0.2, 10, false, 0, 0},     // comb and wattles
        {236, 196, 70, 20, 0.3, 12, false, 0, 0},    // beak and legs
        {24, 18, 14, 8, 0.9, 30, true, 0, 0},        // eye
        {30, 26, 40, 4, 0, 8, false, 128, 0},        // shadow
    };
    // Every action number listed here needs its own case in RoosterScene, or it would show the
    // idle pose.
    c.Actions = {{2, 8}, {3, 8}, {5, 8}, {12, 6}, {22, 8}, {24, 8}, {26, 6}};
    c.Pose = RoosterScene;
    return c;
}

}  // namespace velmora::demo
