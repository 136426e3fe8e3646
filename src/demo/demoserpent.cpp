/*
 * Builds a swimming serpent whose body waves through the water surface at Y = 0. The body's centre
 * line is computed first, since the neck grows from its last point and in turn tells where the
 * head sits. Skin, belly, fins and foam are then laid along these lines, so a change to a line
 * carries over to all of them. What lies below the surface stays in the scene and is marked to be
 * hidden.
 */
#include "demo/demoserpent.h"

#include <array>
#include <vector>

namespace velmora::demo {

namespace {

struct SpinePoint {
    Vec3 At;
    double Radius;
};

// The body from the tail tip (first) to where the neck begins (last).
std::vector<SpinePoint> BodyLine(const SerpentPose& pose) {
    constexpr int kPoints = 48;
    std::vector<SpinePoint> line;
    for (int i = 0; i <= kPoints; ++i) {
        const double s = double(i) / kPoints;
        const double wave = Sin((2 * kPi * 1.7) * (1 - s) + pose.WavePhase);
        // Towards the neck the humps calm down, so the neck rises from a steady base.
        const double calm = 1 - Smooth((s - 0.8) / 0.2);
        // As `calm` falls to 0 the wave and Sink both fade out, and the line settles at 3 below
        // the surface, whatever the pose.
        const double y = (pose.WaveHeight * wave - pose.Sink) * calm - 3 * (1 - calm);
        // The sideways wave moves at half the rate of WavePhase, so it repeats after 4 pi, while
        // the humps repeat after 2 pi.
        const double z = pose.SideWave * Sin((2 * kPi * 0.8) * s + 0.5 * pose.WavePhase) * calm;
        line.push_back({{-50 + 78 * s, y, z}, 2.2 + 5.8 * std::sqrt(s)});
    }
    return line;
}

Vec3 Bezier(Vec3 a, Vec3 b, Vec3 c, Vec3 d, double t) {
    const double u = 1 - t;
    return a * (u * u * u) + b * (3 * u * u * t) + c * (3 * u * t * t) + d * (t * t * t);
}

// The neck: an S rising from the end of the body to the head.
std::vector<SpinePoint> NeckLine(const SerpentPose& pose, Vec3 base, Vec3& head) {
    head = Vec3{38, 31, 0} + pose.HeadShift;
    // The control points make the neck leave the body forwards and reach the head from behind and
    // below, which gives the S. With no HeadShift and a base at (28, -3), the middle of the curve
    // lies at (32.25, 11).
    const Vec3 c1 = base + Vec3{12, 2, 0};
    const Vec3 c2 = head + Vec3{-14, -10, 0};
    std::vector<SpinePoint> line;
    constexpr int kPoints = 16;
    for (int i = 0; i <= kPoints; ++i) {
        const double t = double(i) / kPoints;
        // The first radius equals the body's last one, 2.2 + 5.8, so no step shows at the joint;
        // change both together.
        line.push_back({Bezier(base, c1, c2, head, t), Lerp(8.0, 4.8, t)});
    }
    return line;
}

void AddSpine(Scene& scene, const std::vector<SpinePoint>& line) {
    for (std::size_t i = 0; i + 1 < line.size(); ++i) {
        AddLimb(scene, line[i].At, line[i + 1].At, line[i].Radius, line[i + 1].Radius, kSerpentSkin);
        // The belly runs along the underside, which on the rising neck is its front.
        const Vec3 along = Normalize(line[i + 1].At - line[i].At);
        // The direction of the spine turned a quarter clockwise in the X-Y plane: a level stretch
        // gives straight down, a vertical one gives forwards.
        const Vec3 underside = Normalize({along.Y, -along.X, 0});
        // The belly is thinner than the skin but set off centre, so it shows only below: at radius
        // 8 it reaches 3.6 + 5.76 = 9.36 from the centre line.
        AddLimb(scene, line[i].At + underside * (0.45 * line[i].Radius),
                line[i + 1].At + underside * (0.45 * line[i + 1].Radius), line[i].Radius * 0.72,
                line[i + 1].Radius * 0.72, kSerpentBelly);
    }
}

// A saw of fin along the top of the body and the neck.
void AddDorsalFin(Scene& scene, const std::vector<SpinePoint>& line, std::size_t every) {
    // Each tooth spans `every` points, which has to be at least 1 for the loop to advance. Points
    // left over at the end that can't fill a tooth get none.
    for (std::size_t i = 0; i + every < line.size(); i += every) {
        const SpinePoint& a = line[i];
        const SpinePoint& b = line[i + every];
        const Vec3 up{0, 1, 0};
        // A quarter of the way from the rear point, so the teeth lean towards the tail. Their feet
        // sit at 0.8 of the radius, inside the skin, which leaves no gap.
        const Vec3 tip = Lerp(a.At, b.At, 0.25) + up * (Lerp(a.Radius, b.Radius, 0.25) + 3 + 0.35 * a.Radius);
        scene.Sheets.push_back({a.At + up * (a.Radius * 0.8), b.At + up * (b.Radius * 0.8), tip, kSerpentFin});
    }
}

// Foam and a ripple wherever the body breaks the surface.
void AddFoam(Scene& scene, const std::vector<SpinePoint>& line, const SerpentPose& pose) {
    for (std::size_t i = 0; i + 1 < line.size(); ++i) {
        const double y0 = line[i].At.Y, y1 = line[i + 1].At.Y;
        // Zero counts as above the water, so the two heights differ whenever this passes and the
        // division below is never by zero. Heights of -1 and 3 give t = 0.25.
        if ((y0 < 0) == (y1 < 0)) continue;
        const double t = y0 / (y0 - y1);
        const Vec3 at = Lerp(line[i].At, line[i + 1].At, t);
        const double r = Lerp(line[i].Radius, line[i + 1].Radius, t);
        // The position enters the phase, so rings at different crossings swell out of step.
        const double ripple = 0.5 + 0.5 * Sin(pose.RipplePhase + at.X * 0.2);
        // The foam starts inside the body's radius, so no water shows between them. The ripple
        // keeps a width of 1.3 and only moves outwards and back.
        scene.Rings.push_back({at.X, at.Z, r * 0.9, r + 1.6 + 1.6 * pose.Foam, kSerpentFoam});
        scene.Rings.push_back({at.X, at.Z, r + 4 + 2.5 * ripple, r + 5.3 + 2.5 * ripple, kSerpentRipple});
    }
}

struct HeadFrame {
    Vec3 Origin;
    double Pitch, Yaw;
    Vec3 ToWorld(Vec3 local) const { return RotateY(RotateZ(local, Pitch), Yaw) + Origin; }
};

void AddHead(Scene& scene, const HeadFrame& head, double jaw) {
    AddBall(scene, head.ToWorld({0, 1, 0}), 5.4, kSerpentSkin);
    AddLimb(scene, head.ToWorld({3, 0.5, 0}), head.ToWorld({13, -0.5, 0}), 4.1, 2.4, kSerpentSkin);
    // The jaw swings about `pivot` by 5 degrees when closed and 45 when fully open. The fangs are
    // placed in the head's frame and don't move with it.
    const double open = Radians(5 + 40 * jaw);
    const Vec3 pivot{0, -2.2, 0};
    const Vec3 jawTip = pivot + Vec3{12.5 * Cos(-open), 12.5 * Sin(-open), 0};
    AddLimb(scene, head.ToWorld(pivot), head.ToWorld(jawTip), 3.4, 1.8, kSerpentBelly);
    // The inside of the mouth is left out of a nearly closed jaw, where it would bulge through.
    if (jaw > 0.08) AddBall(scene, head.ToWorld({6, -2.8 - 2 * jaw, 0}), 2 + 1.2 * jaw, kSerpentMouth);
    for (double side : {1.0, -1.0}) {
        AddBall(scene, head.ToWorld({5, 2.5, 3.1 * side}), 1.35, kSerpentEye);
        AddBall(scene, head.ToWorld({4, 3.4, 2.5 * side}), 2.0, kSerpentSkin);
        AddLimb(scene, head.ToWorld({-1, 4, 2.4 * side}), head.ToWorld({-8, 6.5, 3.6 * side}), 1.7, 0.3, kSerpentHorn);
        AddLimb(scene, head.ToWorld({11, -2.2, 1.5 * side}), head.ToWorld({11.3, -4.2, 1.5 * side}), 0.7, 0.2,
                kSerpentHorn);
        // The frill behind the jaw, three spines of webbing.
        const Vec3 root = head.ToWorld({-2, 0, 3.2 * side});
        // Listed from top to bottom around the edge, as neighbouring points share a triangle with
        // the root.
        const std::array<Vec3, 4> rim = {{head.ToWorld({-6, 8, 5.5 * side}), head.ToWorld({-11, 4, 8 * side}),
                                          head.ToWorld({-11, -2, 8 * side}), head.ToWorld({-6, -6, 5.5 * side})}};
        for (std::size_t i = 0; i + 1 < rim.size(); ++i) scene.Sheets.push_back({root, rim[i], rim[i + 1], kSerpentFin});
    }
}

}  // namespace

Scene BuildSerpent(const SerpentPose& pose) {
    Scene scene;
    scene.HideBelowGround = true;
    const std::vector<SpinePoint> body = BodyLine(pose);
    Vec3 headAt;
    // NeckLine also fills headAt, so it has to run before the head is added.
    const std::vector<SpinePoint> neck = NeckLine(pose, body.back().At, headAt);
    AddSpine(scene, body);
    AddSpine(scene, neck);
    AddDorsalFin(scene, body, 2);
    AddDorsalFin(scene, neck, 2);
    // Body and neck are joined so that foam also forms where the neck leaves the water. Their
    // shared point appears twice, but equal heights never count as a crossing.
    std::vector<SpinePoint> whole = body;
    whole.insert(whole.end(), neck.begin(), neck.end());
    AddFoam(scene, whole, pose);
    // The head points 10 degrees downwards when HeadPitch is 0.
    AddHead(scene, {headAt, pose.HeadPitch - Radians(10), pose.HeadTurn}, pose.Jaw);
    return scene;
}

}  // namespace velmora::demo
