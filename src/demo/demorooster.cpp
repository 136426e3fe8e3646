/*
 * Builds one rooster scene from a pose by adding balls and feather sheets part by part. Body,
 * tail, wings, hips and the root of the neck are placed in the body's frame, so they follow its
 * height and pitch. The feet and the pecking point are given in ground coordinates instead, which
 * lets the body bob over planted feet. A roll comes last, because it has to turn the finished
 * figure.
 */
#include "demo/demorooster.h"

#include "demo/demorig.h"

namespace velmora::demo {

namespace {

void AddBody(Scene& scene, const BodyFrame& body, const RoosterPose& pose) {
    const double puff = 1 + 0.12 * pose.Fluff;
    const std::array<Vec3, 4> spine = {{{-9, 1.5, 0}, {-2, 0, 0}, {5, 1.5, 0}, {8.5, 4.5, 0}}};
    const std::array<double, 4> radii = {8 * puff, 10 * puff, 9 * puff, 7 * puff};
    for (std::size_t i = 0; i + 1 < spine.size(); ++i)
        AddLimb(scene, body.ToWorld(spine[i]), body.ToWorld(spine[i + 1]), radii[i], radii[i + 1], kRoosterPlumage);
    // The saddle's long hackles over the back.
    AddLimb(scene, body.ToWorld({-4, 5, 0}), body.ToWorld({-11, 6, 0}), 5.5 * puff, 3.5, kRoosterHackles);
}

// The tail's sickle feathers arch up and back and fall at the tips.
void AddTail(Scene& scene, const BodyFrame& body, const RoosterPose& pose) {
    // Seven feathers side by side, the middle one longest; the spread grows from root to tip
    // because each later point takes a larger share of `sideways`.
    const std::array<double, 7> sideways = {-3.3, -2.2, -1.1, 0, 1.1, 2.2, 3.3};
    const std::array<double, 7> length = {0.78, 0.9, 1.0, 1.1, 1.0, 0.9, 0.78};
    for (std::size_t f = 0; f < sideways.size(); ++f) {
        const double k = length[f];
        const Vec3 root{-10, 5, sideways[f] * 0.6};
        std::array<Vec3, 5> points = {{root, root + Vec3{-3 * k, 9 * k, sideways[f] * 0.5},
                                       root + Vec3{-8 * k, 14 * k, sideways[f]},
                                       root + Vec3{-14 * k, 12 * k, sideways[f] * 1.3},
                                       root + Vec3{-17 * k, 6 * k, sideways[f] * 1.5}}};
        // Each feather turns about its own root, so the roots stay fixed in the body whatever the
        // tail does.
        for (Vec3& p : points) p = body.ToWorld(RotateZ(p - root, pose.TailRaise) + root);
        const std::array<double, 3> radii = {2.6, 2.0, 0.6};
        AddChain(scene, points, radii, kRoosterTail);
    }
}

// Pitch is applied before yaw, so a turned head still nods in its own plane. The body's pitch is
// not part of it: the head keeps its angle when the body tips.
struct HeadFrame {
    Vec3 Origin;  // world
    double Pitch, Yaw;
    Vec3 ToWorld(Vec3 local) const { return RotateY(RotateZ(local, Pitch), Yaw) + Origin; }
};

void AddHead(Scene& scene, const HeadFrame& head, double beak) {
    AddBall(scene, head.ToWorld({0, 0, 0}), 4.0, kRoosterHackles);
    // The lower beak swings down from its hinge by 4 degrees when closed and 30 when fully open;
    // the upper beak stays fixed to the head.
    const double open = Radians(4 + 26 * beak);
    AddLimb(scene, head.ToWorld({3.2, 0, 0}), head.ToWorld({7.6, -1.2, 0}), 1.6, 0.35, kRoosterHorn);
    AddLimb(scene, head.ToWorld({3.0, -1.0, 0}), head.ToWorld(Vec3{3.0, -1.0, 0} + Vec3{4 * Cos(-open), 4 * Sin(-open), 0}),
            1.1, 0.3, kRoosterHorn);
    // The comb's points and the wattles.
    const std::array<Vec3, 5> comb = {{{-2.8, 3.2, 0}, {-1.2, 4.4, 0}, {0.6, 4.8, 0}, {2.2, 4.3, 0}, {3.4, 3.0, 0}}};
    for (std::size_t i = 0; i < comb.size(); ++i)
        AddBall(scene, head.ToWorld(comb[i]), i % 2 == 0 ? 1.5 : 1.9, kRoosterComb);
    AddBall(scene, head.ToWorld({3.0, -3.2, 0.6}), 1.5, kRoosterComb);
    AddBall(scene, head.ToWorld({2.6, -4.8, 0.4}), 1.2, kRoosterComb);
    for (double side : {1.0, -1.0}) AddBall(scene, head.ToWorld({1.8, 0.9, 3.0 * side}), 0.95, kRoosterEye);
}

void AddNeckAndHead(Scene& scene, const BodyFrame& body, const RoosterPose& pose) {
    const Vec3 base = body.ToWorld({7, 6, 0});
    const Vec3 upright = body.ToWorld({10 + pose.HeadForward, 21, 0});
    // A point near the ground that ignores the body's height and pitch, so a full peck ends there
    // in any stance. With the default body, Peck 0.5 puts the head halfway between (10, 36) and
    // (19, 5.5), at (14.5, 20.75).
    const Vec3 down{19, 5.5, 0};
    // The turn goes about the neck's base, so it swings the head sideways without changing its
    // height.
    const Vec3 top = RotateY(Lerp(upright, down, pose.Peck) - base, pose.HeadTurn) + base;
    // The neck's backward bow fades as the head goes down.
    const Vec3 mid = Lerp(base, top, 0.5) + Vec3{-1.5 * (1 - pose.Peck), 1.0, 0};
    const std::array<Vec3, 3> neck = {base, mid, top};
    const std::array<double, 2> radii = {5.8 * (1 + 0.15 * pose.Fluff), 3.4};
    AddChain(scene, neck, radii, kRoosterHackles);
    const HeadFrame head{top, pose.HeadTilt - Radians(70) * pose.Peck, pose.HeadTurn};
    AddHead(scene, head, pose.Beak);
}

// A wing: a tuck of feathers against the side, opening into a fan of flight feathers.
void AddWing(Scene& scene, const BodyFrame& body, const RoosterPose& pose, int wing) {
    const double side = wing == 0 ? 1 : -1;
    // Tuck and fan overlap while the wing opens: at 0.55 the tuck is drawn at 0.45 of its
    // thickness beside the fan. Below 0.05 either one is left out.
    const double open = Clamp(pose.WingOpen[std::size_t(wing)], 0, 1);
    const double folded = 1 - open;
    if (folded > 0.05) {
        const std::array<Vec3, 3> tuck = {{{6, 3.5, 7.5 * side}, {-3, 2.5, 8.2 * side}, {-12, 3.5, 5 * side}}};
        std::array<Vec3, 3> world;
        for (std::size_t i = 0; i < tuck.size(); ++i) world[i] = body.ToWorld(tuck[i]);
        const std::array<double, 3> radii = {4.6 * folded, 4.2 * folded, 1.6 * folded};
        AddChain(scene, world, radii, kRoosterWing);
    }
    if (open < 0.05) return;
    // The raise takes hold only as the wing opens; a barely open wing hangs near 30 degrees below
    // level.
    const double elevation = Lerp(Radians(-30), pose.WingRaise[std::size_t(wing)], open);
    const Vec3 out{0, Sin(elevation), side * Cos(elevation)};
    const Vec3 back{-1, 0, 0};
    const Vec3 root{4, 6, 6 * side};
    // Feather tips as {outwards, backwards} from the shoulder; a negative second value lies ahead
    // of it. Neighbouring tips form triangles with the shoulder, so their order has to follow the
    // wing's edge.
    const std::array<std::array<double, 2>, 7> tips = {
        {{{0, -3}}, {{12, -3}}, {{19, 1}}, {{21, 7}}, {{18, 13}}, {{11, 17}}, {{3, 15}}}};
    auto place = [&](const std::array<double, 2>& uv) {
        // The span grows from nothing with `open`, but the depth starts at half, so a half-open
        // wing is narrow rather than small all over.
        return body.ToWorld(root + out * (uv[0] * open) + back * (uv[1] * (0.5 + 0.5 * open)));
    };
    const Vec3 shoulder = body.ToWorld(root);
    for (std::size_t i = 0; i + 1 < tips.size(); ++i)
        scene.Sheets.push_back({shoulder, place(tips[i]), place(tips[i + 1]), kRoosterWing});
    AddLimb(scene, shoulder, place(tips[1]), 2.2, 1.2, kRoosterWing);
}

// The hip moves with the body, while the foot is set from the ground, so BodyHeight changes the
// bend of the leg. Lift does not reach the feet: a pose that leaves the ground has to raise Feet
// by the same amount, or the legs stretch.
void AddLeg(Scene& scene, const BodyFrame& body, const RoosterPose& pose, int leg) {
    const double side = leg == 0 ? 1 : -1;
    const Vec3 hip = body.ToWorld({-1, -4, 4 * side});
    const Vec3 foot = Vec3{0, 0.8, 3.6 * side} + pose.Feet[std::size_t(leg)];
    const Vec3 ankle = foot + Vec3{0, 1.2, 0};
    // The visible joint of a bird's leg is its ankle, bent backwards.
    const Vec3 joint = MiddleJoint(hip, ankle, 8, 9, {-1, 0, 0});
    AddLimb(scene, hip, joint, 3.6, 2.0, kRoosterPlumage);
    const Vec3 shank = ankle - joint;
    // The shank is cut at its bone length, and the toes hang from `end`, so they stay attached
    // when the foot is out of reach.
    const Vec3 end = Length(shank) > 9 ? joint + Normalize(shank) * 9 : ankle;
    AddLimb(scene, joint, end, 1.2, 1.0, kRoosterHorn);
    for (double spread : {-0.6, 0.0, 0.6}) {
        const Vec3 dir = Normalize({1, -0.2, spread});
        AddLimb(scene, end, end + dir * 4.5, 0.8, 0.4, kRoosterHorn);
    }
    AddLimb(scene, end, end + Vec3{-3, -0.6, 0}, 0.7, 0.35, kRoosterHorn);
}

}  // namespace

Scene BuildRooster(const RoosterPose& pose) {
    Scene scene;
    scene.ShadowMaterial = kRoosterShadow;
    const BodyFrame body{{0, pose.BodyHeight + pose.Lift, 0}, pose.Pitch};
    AddBody(scene, body, pose);
    AddTail(scene, body, pose);
    AddNeckAndHead(scene, body, pose);
    for (int wing = 0; wing < 2; ++wing) AddWing(scene, body, pose, wing);
    for (int leg = 0; leg < 2; ++leg) AddLeg(scene, body, pose, leg);
    // Rolling puts the lowest point back at Y = 0, so Lift no longer holds the bird off the ground
    // once Roll is non-zero.
    if (pose.Roll != 0) RollOntoSide(scene, pose.Roll);
    return scene;
}

}  // namespace velmora::demo
