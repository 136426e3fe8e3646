/*
 * Builds a drake out of tapered limbs, balls and membrane sheets from one pose. BuildDrake sets up
 * a body frame from the pose's height, lift and pitch; the part functions work out points in it,
 * map them through ToWorld and append shapes to the shared scene. The head adds a second frame on
 * top of the turned neck, while standing feet are placed directly in scene coordinates, so the
 * body can move over them. Roll and scale act on the whole scene and therefore come last.
 */
#include "demo/demodrake.h"

#include <array>

#include "demo/demorig.h"

namespace velmora::demo {

namespace {

// Each spine segment is drawn twice: once in scales, once in belly colour 4.8 lower and 3 thinner,
// so the belly shows 4.8 - 3 = 1.8 below the scales. Breath changes only the two middle radii, by
// up to 0.7.
void AddTorso(Scene& scene, const BodyFrame& body, const DrakePose& pose) {
    const double swell = pose.Breath * 0.7;
    const std::array<Vec3, 6> spine = {{{-24, 3, 0}, {-15, 4.5, 0}, {-5, 5, 0}, {5, 5.5, 0}, {13, 5.5, 0}, {19, 4, 0}}};
    const std::array<double, 6> radii = {8.5, 11, 12.5 + swell, 12 + swell, 10.5, 8.5};
    for (std::size_t i = 0; i + 1 < spine.size(); ++i) {
        AddLimb(scene, body.ToWorld(spine[i]), body.ToWorld(spine[i + 1]), radii[i], radii[i + 1], kDrakeScales);
        const Vec3 down{0, -4.8, 0};
        AddLimb(scene, body.ToWorld(spine[i] + down), body.ToWorld(spine[i + 1] + down), radii[i] - 3,
                radii[i + 1] - 3, kDrakeBelly);
    }
    // A row of spikes along the back.
    for (int k = 0; k < 6; ++k) {
        const double x = -20 + 7 * k;
        const double top = 4.5 + 11.5 - 1.5 - (k == 0 || k == 5 ? 2.5 : 0);
        const Vec3 base{x, top, 0};
        AddLimb(scene, body.ToWorld(base), body.ToWorld(base + Vec3{-3.5, 5.5, 0}), 2.0, 0.3, kDrakeHorn);
    }
}

// Head parts in the head's own frame: x along the snout, y up, z to the left.
struct HeadFrame {
    const BodyFrame* Body;
    Vec3 Origin;  // body frame
    double Pitch, Yaw;
    // Pitch comes before yaw: the snout still lies along x then, so the tilt stays up and down
    // however far the head turns. Body is only borrowed and must outlive the frame.
    Vec3 ToWorld(Vec3 local) const { return Body->ToWorld(RotateY(RotateZ(local, Pitch), Yaw) + Origin); }
};

void AddHorns(Scene& scene, const HeadFrame& head) {
    for (double side : {1.0, -1.0}) {
        const std::array<Vec3, 4> horn = {{{-1, 4, 2.8 * side}, {-7, 7.5, 4.6 * side}, {-12.5, 8.5, 5.6 * side},
                                           {-16, 6, 5.6 * side}}};
        std::array<Vec3, 4> world;
        for (std::size_t i = 0; i < horn.size(); ++i) world[i] = head.ToWorld(horn[i]);
        const std::array<double, 2> radii = {2.6, 0.35};
        AddChain(scene, world, radii, kDrakeHorn);
        AddLimb(scene, head.ToWorld({-2, -1, 4.2 * side}), head.ToWorld({-7.5, -2.5, 6.5 * side}), 1.3, 0.3, kDrakeHorn);
        AddBall(scene, head.ToWorld({5.6, 2.5, 3.3 * side}), 1.5, kDrakeEye);
        AddBall(scene, head.ToWorld({4.2, 3.7, 2.7 * side}), 2.3, kDrakeScales);
    }
}

void AddJaws(Scene& scene, const HeadFrame& head, double jaw) {
    // The jaw rests 6 degrees open and reaches 44 at jaw 1; the negative angle below swings the
    // tip down around the pivot.
    const double open = Radians(6 + 38 * jaw);
    const Vec3 pivot{0, -2.5, 0};
    const Vec3 jawTip = pivot + Vec3{14 * Cos(-open), 14 * Sin(-open), 0};
    AddLimb(scene, head.ToWorld(pivot), head.ToWorld(jawTip), 3.6, 2.0, kDrakeBelly);
    if (jaw > 0.08) AddBall(scene, head.ToWorld({6.5, -3.2 - 2 * jaw, 0}), 2.2 + 1.3 * jaw, kDrakeMouth);
    for (double side : {1.0, -1.0}) {
        const Vec3 fang{12, -2.6, 1.8 * side};
        AddLimb(scene, head.ToWorld(fang), head.ToWorld(fang + Vec3{0.4, -2.2, 0}), 0.75, 0.25, kDrakeHorn);
        const Vec3 lower = Lerp(pivot, jawTip, 0.72) + Vec3{0, 1.5, 1.4 * side};
        const Vec3 up{2.0 * Sin(open), 2.0 * Cos(open), 0};
        AddLimb(scene, head.ToWorld(lower), head.ToWorld(lower + up), 0.65, 0.22, kDrakeHorn);
    }
}

// A plume of flame from between the jaws, widening and flickering as it goes.
void AddFlames(Scene& scene, const HeadFrame& head, double strength, unsigned seed) {
    DemoRandom random(seed * 2654435761u + 17u);
    const int count = int(4 + 10 * strength);
    for (int k = 0; k < count; ++k) {
        const double along = 15 + 2.6 * k;
        // Braces fix the order of the three draws from left to right. Adding or removing a draw
        // shifts the random values of the balls after it.
        const Vec3 wobble{random.Range(-1, 1), random.Range(-1.5, 1.5) - 0.12 * k, random.Range(-1.5, 1.5)};
        const double radius = (2.2 + 0.5 * k) * (0.8 + 0.4 * random.Range(0, 1)) * (0.6 + 0.4 * strength);
        // The wobble grows with k: the first ball sits exactly at (15, -3, 0) between the jaws,
        // and by k = 10 the offset is three times the wobble, whose own -0.12 * k then lowers the
        // plume by 3.6.
        const Vec3 at = Vec3{along, -3.0, 0} + wobble * (0.3 * k);
        AddBall(scene, head.ToWorld(at), radius, kDrakeFire);
        // White-hot tongues break through the plume's skin, most of them near the jaws.
        if (random.Range(0, 1) < 0.8 - 0.04 * k) {
            const Vec3 lick{random.Range(-0.7, 0.7), random.Range(-0.7, 0.7), random.Range(-0.7, 0.7)};
            AddBall(scene, head.ToWorld(at + lick * radius), radius * 0.6, kDrakeFlameCore);
        }
    }
}

void AddNeckAndHead(Scene& scene, const BodyFrame& body, const DrakePose& pose) {
    const double reach = 1 + 0.28 * pose.NeckReach;
    // In degrees, the three neck segments rest at 50, 38 and 14, a curve that flattens towards the
    // head. Reaching fully forward lengthens each segment by 28 percent and lowers the first angle
    // to 28 degrees.
    double angle = Radians(50) + pose.NeckRaise - Radians(22) * pose.NeckReach;
    Vec3 point{17, 9, 0};
    std::array<Vec3, 4> neck;
    neck[0] = point;
    for (int k = 0; k < 3; ++k) {
        point = point + Vec3{9 * reach * Cos(angle), 9 * reach * Sin(angle), 0};
        neck[std::size_t(k + 1)] = point;
        angle -= Radians(k == 0 ? 12 : 24);
    }
    // The neck turns more towards its top.
    std::array<Vec3, 4> world;
    // Turning is around the neck's root, so the root is subtracted first and added back. A
    // HeadTurn of 0.6 gives the four points 0, 0.2, 0.4 and 0.6.
    for (std::size_t k = 0; k < neck.size(); ++k)
        world[k] = body.ToWorld(RotateY(neck[k] - neck[0], pose.HeadTurn * double(k) / 3.0) + neck[0]);
    const std::array<double, 4> radii = {7.8, 6.6, 5.6, 5.0};
    AddChain(scene, world, radii, kDrakeScales);
    for (std::size_t k = 0; k + 1 < neck.size(); ++k) {
        const Vec3 under{1.2, -2.2, 0};
        // The underside must use the same share of the turn as the points above, or it would swing
        // out from under the neck.
        AddLimb(scene, body.ToWorld(RotateY(neck[k] + under - neck[0], pose.HeadTurn * double(k) / 3.0) + neck[0]),
                body.ToWorld(RotateY(neck[k + 1] + under - neck[0], pose.HeadTurn * double(k + 1) / 3.0) + neck[0]),
                radii[k] - 2.2, radii[k + 1] - 2.2, kDrakeBelly);
    }

    // Equals the last neck point before body.ToWorld; HeadFrame applies the body transform itself,
    // so passing world[3] would apply it twice.
    const Vec3 top = RotateY(neck[3] - neck[0], pose.HeadTurn) + neck[0];
    const HeadFrame head{&body, top, Radians(-14) + pose.HeadTilt + 0.45 * pose.NeckRaise, pose.HeadTurn};
    AddBall(scene, head.ToWorld({0, 1, 0}), 6.2, kDrakeScales);
    AddLimb(scene, head.ToWorld({3, 0.6, 0}), head.ToWorld({15, -0.6, 0}), 4.6, 2.8, kDrakeScales);
    AddLimb(scene, head.ToWorld({12, 1.8, 0}), head.ToWorld({14, 4.6, 0}), 1.2, 0.3, kDrakeHorn);
    AddHorns(scene, head);
    AddJaws(scene, head, pose.Jaw);
    if (pose.Fire > 0) AddFlames(scene, head, pose.Fire, pose.FireSeed);
}

void AddTail(Scene& scene, const BodyFrame& body, const DrakePose& pose) {
    constexpr int kSegments = 11;
    std::array<Vec3, kSegments + 1> points;
    points[0] = {-24, 2.5, 0};
    for (int k = 0; k < kSegments; ++k) {
        // Each angle is measured from straight back, not from the previous segment. It goes from
        // 16 degrees down at the root to 26 up at the tip, so the tail sags and then curls up;
        // TailRaise acts fully at the root and by 1/11 on the last segment.
        const double droop = Radians(16 - 4.2 * k) - pose.TailRaise * (1 - k / double(kSegments));
        // Each segment trails the one before by 0.55 radians and swings wider, from 1/11 of the
        // amplitude to all of it, which makes a wave rather than a stiff rod.
        const double swing = pose.TailSwing * Sin(pose.TailPhase - 0.55 * k) * (k + 1) / double(kSegments);
        const Vec3 dir = RotateY(RotateZ({-1, 0, 0}, droop), swing);
        points[std::size_t(k + 1)] = points[std::size_t(k)] + dir * 5.0;
    }
    std::array<Vec3, kSegments + 1> world;
    for (std::size_t k = 0; k < points.size(); ++k) world[k] = body.ToWorld(points[k]);
    const std::array<double, 3> radii = {8.0, 3.5, 1.2};
    AddChain(scene, world, radii, kDrakeScales);
    // A spade of membrane at the tip.
    const Vec3 tip = world.back();
    const Vec3 dir = Normalize(world.back() - world[world.size() - 2]);
    const Vec3 side = Normalize(Cross(dir, {0, 1, 0})) * 3.8;
    const Vec3 mid = tip + dir * 2.5;
    AddQuad(scene, tip, mid + side, tip + dir * 7.0, mid - side, kDrakeMembrane);
}

struct LegShape {
    Vec3 Root;   // body frame
    Vec3 Stand;  // where the foot stands, on the ground
    bool Hind;
};

// In DrakeLeg order, since the same index picks the leg's offset in pose.Feet. The left side has
// positive z.
constexpr std::array<LegShape, 4> kLegs = {{
    {{12, -3, 7.5}, {15, 2.4, 9.5}, false},
    {{12, -3, -7.5}, {15, 2.4, -9.5}, false},
    {{-15, -2, 8}, {-13, 2.4, 10}, true},
    {{-15, -2, -8}, {-13, 2.4, -10}, true},
}};

void AddToes(Scene& scene, Vec3 foot, double side) {
    for (double spread : {-0.55, 0.0, 0.55}) {
        const Vec3 dir = Normalize({1, -0.12, spread + 0.15 * side});
        const Vec3 knuckle = foot + dir * 3.4;
        AddLimb(scene, foot, knuckle, 2.1, 1.3, kDrakeScales);
        AddLimb(scene, knuckle, knuckle + Vec3{2.0, -0.9, 0.4 * spread}, 1.1, 0.2, kDrakeHorn);
    }
}

void AddLeg(Scene& scene, const BodyFrame& body, const DrakePose& pose, int leg) {
    const LegShape& shape = kLegs[std::size_t(leg)];
    const Vec3 root = body.ToWorld(shape.Root);
    const Vec3 tucked = body.ToWorld(shape.Root + (shape.Hind ? Vec3{-10, -11, 0} : Vec3{-3, -12, 0}));
    // The standing point ignores the body frame and the tucked one follows it, so LegTuck carries
    // the foot from the ground to the body; at 1 the pose's Feet offset has no effect.
    const Vec3 foot = Lerp(shape.Stand + pose.Feet[std::size_t(leg)], tucked, pose.LegTuck);
    const double side = shape.Root.Z > 0 ? 1 : -1;
    if (shape.Hind) {
        const Vec3 hock = foot + Vec3{-4, 5.5, 0};
        const Vec3 end = AddTwoBoneLimb(scene, root, hock, 13, 12, {1, 0, 0}, 7, 4.3, 2.9, kDrakeScales);
        AddLimb(scene, end, foot, 2.9, 2.4, kDrakeScales);
    } else {
        const Vec3 wrist = foot + Vec3{-1, 3.2, 0};
        const Vec3 end = AddTwoBoneLimb(scene, root, wrist, 12.5, 11, {-1, 0, 0}, 5.6, 3.8, 2.7, kDrakeScales);
        AddLimb(scene, end, foot, 2.7, 2.4, kDrakeScales);
    }
    AddToes(scene, foot, side);
}

// A wing laid out flat: u away from the body, v backwards.
struct WingPoint {
    double U, V;
};
constexpr WingPoint kShoulder{0, 0}, kElbow{13, -3}, kWrist{27, 1};
constexpr std::array<WingPoint, 4> kFingerTips = {{{42, 7}, {36, 20}, {25, 27}, {13, 29}}};
constexpr WingPoint kFlank{2, 25};

void AddWing(Scene& scene, const BodyFrame& body, const DrakePose& pose, int wing) {
    const double side = wing == 0 ? 1 : -1;
    const double spread = Clamp(pose.WingSpread[std::size_t(wing)], 0, 1);
    const double shrink = 0.24 + 0.76 * spread;
    // A folded wing ignores WingRaise and rests at 22 degrees; the pose's angle takes over as the
    // wing spreads.
    const double elevation = Lerp(Radians(22), pose.WingRaise[std::size_t(wing)], spread);
    const Vec3 out{0, Sin(elevation), side * Cos(elevation)};
    const Vec3 back = Normalize({-1, 0.25 * (1 - spread), 0});
    const Vec3 root{9, 11, 5.5 * side};
    auto place = [&](WingPoint p) {
        const double u = p.U * shrink;
        // Folding shortens u and trades it for v. Spread, the wrist lies at u 27, v 1; folded, at
        // u 6.48, v 1 + 24.3 = 25.3, back along the body.
        const double v = p.V + (1 - spread) * p.U * 0.9;
        return body.ToWorld(root + out * u + back * v);
    };
    const Vec3 shoulder = place(kShoulder), elbow = place(kElbow), wrist = place(kWrist), flank = place(kFlank);
    AddLimb(scene, shoulder, elbow, 2.6, 2.0, kDrakeScales);
    AddLimb(scene, elbow, wrist, 2.0, 1.5, kDrakeScales);
    AddLimb(scene, wrist, wrist + Normalize(wrist - elbow) * 3.0 + Vec3{0, 1.2, 0}, 1.0, 0.2, kDrakeHorn);
    std::array<Vec3, 4> tips;
    for (std::size_t i = 0; i < tips.size(); ++i) {
        tips[i] = place(kFingerTips[i]);
        AddLimb(scene, wrist, tips[i], 1.2, 0.35, kDrakeScales);
    }
    // The membrane's trailing edge dips between the fingers.
    scene.Sheets.push_back({shoulder, elbow, flank, kDrakeMembrane});
    scene.Sheets.push_back({elbow, wrist, flank, kDrakeMembrane});
    std::array<Vec3, 5> edge = {tips[0], tips[1], tips[2], tips[3], flank};
    for (std::size_t i = 0; i + 1 < edge.size(); ++i) {
        // The middle of each gap is pulled a fifth of the way to the wrist, and the gap's two
        // triangles meet there. The flank ends the edge, joining the membrane to the body.
        const Vec3 dip = Lerp(Lerp(edge[i], edge[i + 1], 0.5), wrist, 0.2);
        scene.Sheets.push_back({wrist, edge[i], dip, kDrakeMembrane});
        scene.Sheets.push_back({wrist, dip, edge[i + 1], kDrakeMembrane});
    }
}

}  // namespace

Scene BuildDrake(const DrakePose& pose) {
    Scene scene;
    scene.ShadowMaterial = kDrakeShadow;
    const BodyFrame body{{0, pose.BodyHeight + pose.Lift, 0}, pose.Pitch};
    AddTorso(scene, body, pose);
    AddNeckAndHead(scene, body, pose);
    AddTail(scene, body, pose);
    for (int leg = 0; leg < 4; ++leg) AddLeg(scene, body, pose, leg);
    for (int wing = 0; wing < 2; ++wing) AddWing(scene, body, pose, wing);
    if (pose.Roll != 0) RollOntoSide(scene, pose.Roll);
    // Drawn at full size the drake would fill the library's size budget by itself.
    ScaleScene(scene, 0.8);
    return scene;
}

}  // namespace velmora::demo
