#include "demo/demoscene.h"

#include <algorithm>

namespace velmora::demo {

void AddBall(Scene& scene, Vec3 center, double radius, int material) {
    scene.Balls.push_back({center, radius, material});
}

void AddLimb(Scene& scene, Vec3 a, Vec3 b, double radiusA, double radiusB, int material) {
    const double length = Length(b - a);
    // A step of a third of the smaller radius keeps the bumps between balls below a
    // twentieth of a pixel on the silhouette.
    const double step = std::max(0.25, std::min(radiusA, radiusB) / 3.0);
    const int count = std::max(1, int(std::ceil(length / step)));
    for (int i = 0; i <= count; ++i) {
        const double t = double(i) / count;
        AddBall(scene, Lerp(a, b, t), Lerp(radiusA, radiusB, t), material);
    }
}

void AddChain(Scene& scene, std::span<const Vec3> points, std::span<const double> radii, int material) {
    if (points.size() < 2 || radii.empty()) return;
    // The radius is spread over the chain by its length, not by its point count.
    std::vector<double> along(points.size(), 0.0);
    for (std::size_t i = 1; i < points.size(); ++i) along[i] = along[i - 1] + Length(points[i] - points[i - 1]);
    const double total = along.back() > 0 ? along.back() : 1.0;
    auto radiusAt = [&](double t) {
        if (radii.size() == 1) return radii[0];
        const double at = t * double(radii.size() - 1);
        const std::size_t k = std::min(radii.size() - 2, std::size_t(at));
        return Lerp(radii[k], radii[k + 1], at - double(k));
    };
    for (std::size_t i = 1; i < points.size(); ++i)
        AddLimb(scene, points[i - 1], points[i], radiusAt(along[i - 1] / total), radiusAt(along[i] / total), material);
}

void AddQuad(Scene& scene, Vec3 a, Vec3 b, Vec3 c, Vec3 d, int material) {
    scene.Sheets.push_back({a, b, c, material});
    scene.Sheets.push_back({a, c, d, material});
}

}  // namespace velmora::demo
