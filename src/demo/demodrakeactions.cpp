// The drake's 22 actions, each a pose over the action's phase.
#include <array>

#include "demo/demodrake.h"
#include "demo/demofigures.h"
#include "demo/demomotion.h"

namespace velmora::demo {

namespace {

// Both wings get the same values. AddWing fades the raise out as the spread nears 0, so callers
// may pass a raise that is not zero at rest.
void SpreadWings(DrakePose& p, double spread, double raise) {
    p.WingSpread = {spread, spread};
    p.WingRaise = {raise, raise};
}

void LiftFrontFeet(DrakePose& p, double forward, double up) {
    p.Feet[kFrontLeft] = {forward, up, 0};
    p.Feet[kFrontRight] = {forward * 0.8, up * 0.85, 0};
}

DrakePose Walk(double t) {
    DrakePose p;
    // Front left and hind right step together, the other two half a cycle apart from them: a trot.
    // The sum with t can pass 1, so StepOffset is handed phases beyond one cycle.
    const std::array<double, 4> lag = {0.0, 0.5, 0.5, 0.0};
    for (int leg = 0; leg < 4; ++leg) p.Feet[std::size_t(leg)] = StepOffset(t + lag[std::size_t(leg)], 7, 5);
    // Two bobs per cycle, one for each diagonal pair. The multiple of t has to stay whole, or the
    // loop would jump where it restarts.
    p.BodyHeight = 26 + Cos(2 * kFullTurn * t);
    p.NeckRaise = 0.05 * Sin(2 * kFullTurn * t);
    p.TailSwing = 0.3;
    p.TailPhase = kFullTurn * t;
    return p;
}

DrakePose Idle(double t) {
    DrakePose p;
    p.Breath = Sin(kFullTurn * t);
    p.BodyHeight = 26 + 0.6 * Sin(kFullTurn * t);
    p.NeckRaise = 0.06 * Sin(kFullTurn * t - 0.6);
    p.TailSwing = 0.12;
    p.TailPhase = kFullTurn * t;
    return p;
}

DrakePose DieOnSide(double t) {
    DrakePose p;
    const double buckle = Rise(t, 0, 0.45);
    // The fall begins while the legs are still buckling, so the two motions overlap. With both at
    // 1 the body is at 26 - 12 = 14 and rolled by 80 degrees.
    const double fall = Rise(t, 0.3, 0.9);
    p.BodyHeight = 26 - 12 * buckle;
    LiftFrontFeet(p, 4 * buckle, 0);
    p.Roll = Radians(80) * fall;
    p.NeckRaise = -0.2 * buckle - 0.7 * Rise(t, 0.4, 1);
    p.HeadTilt = 0.35 * Bump(t, 0.3, 0.2);
    p.Jaw = 0.7 * Bump(t, 0.25, 0.25) + 0.3 * Rise(t, 0.7, 1);
    // The drake falls onto its right side, so the left wing, on top, opens further.
    p.WingSpread = {0.35 * fall, 0.15 * fall};
    return p;
}

DrakePose DieForward(double t) {
    DrakePose p;
    const double rear = Bump(t, 0.2, 0.2);
    const double slump = Rise(t, 0.35, 0.85);
    p.Pitch = 0.3 * rear - 0.1 * slump;
    p.BodyHeight = 26 + 4 * rear - 15 * slump;
    p.NeckRaise = 0.5 * rear - 1.05 * Rise(t, 0.4, 1);
    p.HeadTilt = 0.6 * rear;
    p.Jaw = rear;
    SpreadWings(p, Rise(t, 0.3, 0.8), Lerp(0.6, -0.3, Rise(t, 0.3, 1)));
    // Even legs are the left ones, with positive z, so the feet slide outwards on both sides as
    // the body sinks.
    for (int leg = 0; leg < 4; ++leg) p.Feet[std::size_t(leg)] = {0, 0, (leg % 2 == 0 ? 4 : -4) * slump};
    return p;
}

DrakePose Bite(double t) {
    DrakePose p;
    const double wind = Bump(t, 0.25, 0.25);
    const double strike = Bump(t, 0.6, 0.22);
    p.NeckRaise = 0.35 * wind - 0.45 * strike;
    p.NeckReach = -0.4 * wind + strike;
    // A rise times one minus a later rise opens the jaw and shuts it again; closing over 0.58 to
    // 0.7 puts the snap at the strike, whose bump is set at 0.6.
    p.Jaw = Rise(t, 0.15, 0.45) * (1 - Rise(t, 0.58, 0.7));
    p.HeadTilt = 0.25 * wind - 0.1 * strike;
    p.Pitch = 0.06 * wind - 0.08 * strike;
    p.BodyHeight = 26 - 2 * strike;
    LiftFrontFeet(p, 3 * strike, 0);
    p.TailSwing = 0.2;
    p.TailPhase = kFullTurn * t;
    return p;
}

DrakePose ClawSwipe(double t) {
    DrakePose p;
    const double rear = Bump(t, 0.45, 0.42);
    const double swipe = Rise(t, 0.35, 0.65);
    p.Pitch = 0.3 * rear;
    p.BodyHeight = 26 + 3 * rear;
    // The foot goes from 4 behind its stand to 12 in front as swipe runs from 0 to 1. Scaling by
    // rear brings it back to the ground when the body comes down.
    p.Feet[kFrontRight] = {(-4 + 16 * swipe) * rear, 14 * rear, -2 * rear};
    p.Feet[kFrontLeft] = {2 * rear, 3 * rear, 0};
    p.NeckRaise = 0.2 * rear;
    p.Jaw = 0.5 * rear;
    SpreadWings(p, 0.3 * rear, 0.8);
    return p;
}

DrakePose TailWhip(double t) {
    DrakePose p;
    const double whip = Bump(t, 0.5, 0.45);
    p.TailSwing = 1.1 * whip;
    // The phase need not close a full turn, as it must in the looping actions: TailSwing is scaled
    // by whip, so the wave fades with it.
    p.TailPhase = kPi * 1.5 - 6 * t;
    p.TailRaise = 0.4 * whip;
    p.HeadTurn = -0.6 * whip;
    p.Pitch = -0.05 * whip;
    p.Feet[kHindRight] = {0, 4 * Bump(t, 0.35, 0.15), 0};
    return p;
}

DrakePose RearAndBreatheFire(double t, unsigned seed) {
    DrakePose p;
    const double rear = Bump(t, 0.45, 0.45);
    p.Pitch = 0.4 * rear;
    p.BodyHeight = 26 + 6 * rear;
    p.NeckRaise = 0.45 * rear;
    p.HeadTilt = 0.1 * rear;
    p.Jaw = Rise(t, 0.25, 0.45) * (1 - Rise(t, 0.75, 0.95));
    // The fire's window lies inside the jaw's: it starts at 0.4, after the jaw at 0.25, and ends
    // at 0.9, before the jaw at 0.95. Shifting one without the other could send flame through
    // closed jaws.
    p.Fire = Rise(t, 0.4, 0.55) * (1 - Rise(t, 0.7, 0.9));
    p.FireSeed = seed;
    SpreadWings(p, 0.7 * rear, 0.9);
    LiftFrontFeet(p, 4 * rear, 8 * rear);
    return p;
}

DrakePose BreatheFireLow(double t, unsigned seed) {
    DrakePose p;
    const double lunge = Hold(t, 0.35, 0.8);
    p.NeckReach = 0.6 * lunge;
    p.NeckRaise = -0.25 * lunge;
    p.HeadTilt = -0.1 * lunge;
    p.Jaw = lunge;
    p.Fire = Rise(t, 0.3, 0.45) * (1 - Rise(t, 0.75, 0.95));
    p.FireSeed = seed;
    p.BodyHeight = 26 - 3 * lunge;
    SpreadWings(p, 0.25 * lunge, 0.6);
    return p;
}

DrakePose HeadToss(double t) {
    DrakePose p;
    const double low = Bump(t, 0.25, 0.25);
    const double toss = Bump(t, 0.62, 0.2);
    p.NeckRaise = -0.55 * low + 0.6 * toss;
    p.HeadTilt = 0.5 * toss;
    p.Jaw = 0.8 * toss;
    p.Pitch = 0.1 * toss;
    return p;
}

DrakePose GetHit(double t) {
    DrakePose p;
    const double hit = Bump(t, 0.3, 0.35);
    p.Pitch = 0.12 * hit;
    p.BodyHeight = 26 - 3 * hit;
    p.NeckRaise = 0.4 * hit;
    p.NeckReach = -0.5 * hit;
    p.HeadTilt = 0.3 * hit;
    p.HeadTurn = 0.2 * hit;
    p.Jaw = 0.6 * hit;
    SpreadWings(p, 0.35 * hit, 0.9);
    return p;
}

DrakePose Pillage(double t) {
    DrakePose p;
    const double dig = Hold(t, 0.25, 0.8);
    const double tear = Sin(3 * kFullTurn * t);
    p.NeckRaise = -1.0 * dig + 0.15 * tear * dig;
    p.NeckReach = 0.4 * dig;
    // 0.5 + 0.5 * tear runs from 0 to 1, so the jaw chews in time with the three shakes and never
    // goes below closed; dig scales the shaking away outside the hold.
    p.Jaw = dig * (0.5 + 0.5 * tear);
    p.HeadTurn = 0.2 * tear * dig;
    p.Pitch = -0.08 * dig;
    p.BodyHeight = 26 - 2 * dig;
    return p;
}

DrakePose Stomp(double t) {
    DrakePose p;
    const double rear = Bump(t, 0.35, 0.3);
    const double slam = Bump(t, 0.72, 0.12);
    p.Pitch = 0.55 * rear - 0.05 * slam;
    // The slam comes after the rear, so the body first rises by up to 7 and then dips up to 3
    // below standing height.
    p.BodyHeight = 26 + 7 * rear - 3 * slam;
    LiftFrontFeet(p, 3 * rear, 16 * rear);
    p.NeckRaise = 0.35 * rear;
    p.Jaw = 0.7 * rear;
    SpreadWings(p, 0.5 * rear, 1.0);
    return p;
}

DrakePose CastRaised(double t) {
    DrakePose p;
    const double cast = Hold(t, 0.35, 0.75);
    p.Pitch = 0.35 * cast;
    p.BodyHeight = 26 + 5 * cast;
    SpreadWings(p, cast, 0.9 * cast + 0.15 * Sin(2 * kFullTurn * t) * cast);
    p.NeckRaise = 0.5 * cast;
    p.HeadTilt = 0.4 * cast;
    p.Jaw = 0.9 * cast;
    LiftFrontFeet(p, 2 * cast, 10 * cast);
    return p;
}

DrakePose CastLow(double t) {
    DrakePose p;
    const double cast = Hold(t, 0.3, 0.75);
    SpreadWings(p, cast, -0.2 + 0.7 * Sin(2 * kFullTurn * t) * cast);
    p.NeckRaise = -0.3 * cast;
    p.NeckReach = 0.5 * cast;
    p.Jaw = 0.7 * cast;
    p.BodyHeight = 26 - 5 * cast;
    return p;
}

DrakePose Block(double t, int wing) {
    DrakePose p;
    const double guard = Hold(t, 0.4, 0.75);
    p.WingSpread[std::size_t(wing)] = 0.85 * guard;
    p.WingRaise[std::size_t(wing)] = 0.5;
    // Wing 0 is the left one and a positive turn is to the left, so the head turns away from the
    // guarding wing.
    p.HeadTurn = (wing == 1 ? 0.35 : -0.35) * guard;
    p.NeckRaise = -0.15 * guard;
    p.Pitch = -0.05 * guard;
    return p;
}

DrakePose LookAround(double t) {
    DrakePose p = Idle(t);
    p.HeadTurn = 0.7 * Sin(kFullTurn * t);
    p.NeckRaise = 0.12 * Sin(2 * kFullTurn * t);
    return p;
}

DrakePose Fidget(double t) {
    DrakePose p;
    const double stretch = Bump(t, 0.45, 0.45);
    SpreadWings(p, 0.8 * stretch, 0.7 + 0.2 * Sin(3 * kFullTurn * t));
    p.HeadTurn = 0.3 * Sin(3 * kFullTurn * t) * stretch;
    p.NeckRaise = 0.2 * stretch;
    p.Jaw = 0.4 * stretch;
    return p;
}

constexpr double kFlightHeight = 34;

DrakePose Fly(double t) {
    DrakePose p;
    // Lift and wings share one cosine: at t = 0 the wings are highest (raise 1.0) and the body
    // lowest (31); at 0.5 the wings are down at -0.7 and the body is up at 37.
    p.Lift = kFlightHeight - 3 * Cos(kFullTurn * t);
    p.LegTuck = 1;
    SpreadWings(p, 1, 0.15 + 0.85 * Cos(kFullTurn * t));
    p.Pitch = 0.05;
    p.NeckRaise = -0.15;
    p.TailRaise = -0.2;
    p.TailSwing = 0.15;
    p.TailPhase = kFullTurn * t;
    return p;
}

DrakePose TakeOff(double t) {
    DrakePose p;
    const double crouch = Bump(t, 0.15, 0.15);
    const double up = Rise(t, 0.25, 1);
    p.BodyHeight = 26 - 6 * crouch;
    p.Lift = kFlightHeight * up;
    p.LegTuck = Rise(t, 0.3, 0.8);
    SpreadWings(p, Rise(t, 0, 0.3), 0.15 + 0.85 * Cos(1.5 * kFullTurn * t));
    p.Pitch = 0.25 * Bump(t, 0.35, 0.3);
    p.NeckRaise = 0.2 * crouch - 0.15 * up;
    return p;
}

DrakePose GetHitInAir(double t) {
    // Of the flying pose, the tucked legs and the tail stay as they are; the rest is set again
    // below. With hit at 0 the lift is 34 - 3 = 31, the height of Fly(0).
    DrakePose p = Fly(0);
    const double hit = Bump(t, 0.35, 0.35);
    p.Lift = kFlightHeight - 3 - 6 * hit;
    p.Pitch = 0.2 * hit;
    SpreadWings(p, 1, 0.3 + hit);
    p.NeckRaise = 0.4 * hit;
    p.HeadTilt = 0.3 * hit;
    p.Jaw = 0.7 * hit;
    return p;
}

// The numbers are the action ids DrakeCreature registers, 0 to 21. A new action needs a case here,
// a higher count there and, if it repeats, an entry in Loops; a number without a case idles.
DrakePose DrakeActionPose(int action, double t, unsigned seed) {
    switch (action) {
        case 0: return Walk(t);
        case 1: return Idle(t);
        case 2: return DieOnSide(t);
        case 3: return DieForward(t);
        case 4: return Bite(t);
        case 5: return ClawSwipe(t);
        case 6: return TailWhip(t);
        case 7: return RearAndBreatheFire(t, seed);
        case 8: return BreatheFireLow(t, seed);
        case 9: return HeadToss(t);
        case 10: return GetHit(t);
        case 11: return Pillage(t);
        case 12: return Stomp(t);
        case 13: return CastRaised(t);
        case 14: return CastLow(t);
        case 15: return Block(t, 1);
        case 16: return Block(t, 0);
        case 17: return LookAround(t);
        case 18: return Fidget(t);
        case 19: return Fly(t);
        case 20: return TakeOff(t);
        case 21: return GetHitInAir(t);
        default: return Idle(t);
    }
}

// Walking, idling, flying and digging repeat; the rest run once from rest to rest.
bool Loops(int action) { return action == 0 || action == 1 || action == 17 || action == 19; }

Scene DrakeScene(int action, int frame, int frames) {
    const double t = Loops(action) ? LoopPhase(frame, frames) : OncePhase(frame, frames);
    // Each action and frame gets its own seed as long as no action has more than 64 frames: action
    // 7, frame 3 gives 448 + 3 + 1 = 452. The same frame gets the same seed each time it is built.
    return BuildDrake(DrakeActionPose(action, t, unsigned(action * 64 + frame + 1)));
}

int DrakeFrames(int action) {
    switch (action) {
        case 0: return 10;
        case 10: case 15: case 16: case 21: return 6;
        case 20: return 10;
        default: return 8;
    }
}

}  // namespace

DemoCreature DrakeCreature() {
    DemoCreature c;
    c.Body = 100;
    // Rows stand in DrakeMaterial order; a material added in the middle of the enum needs its row
    // at the same place.
    c.Looks = {
        {158, 42, 34, 40, 0.12, 12, false, 0, 0},     // scales
        {214, 168, 96, 28, 0.05, 8, false, 0, 0},     // belly
        {124, 38, 46, 28, 0.04, 8, false, 0, 0},      // membrane
        {226, 214, 186, 24, 0.35, 16, true, 0, 0},    // horn, claws and teeth
        {255, 214, 60, 10, 0.5, 20, true, 0, 0.55},   // eyes
        {90, 20, 30, 8, 0, 8, false, 0, 0},           // mouth
        {255, 118, 28, 16, 0.3, 6, false, 0, 0.6},    // fire
        {255, 224, 110, 12, 0.6, 4, true, 0, 0.7},    // the fire's white-hot core
        {30, 26, 40, 4, 0, 8, false, 128, 0},         // shadow
    };
    for (int action = 0; action < 22; ++action) c.Actions.push_back({action, DrakeFrames(action)});
    c.Pose = DrakeScene;
    return c;
}




}  // namespace velmora::demo
