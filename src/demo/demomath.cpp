/*
 * Sine comes from range reduction and a power series, and the three rotations take both their sine
 * and cosine from it.
 */
#include "demo/demomath.h"

namespace velmora::demo {

double Sin(double x) {
    // Reduce to [-pi, pi], then fold onto [-pi/2, pi/2] with sin(pi - x) = sin(x).
    const double turns = std::floor(x / (2 * kPi) + 0.5);
    x -= turns * 2 * kPi;
    if (x > kPi / 2) x = kPi - x;
    if (x < -kPi / 2) x = -kPi - x;
    const double x2 = x * x;
    double term = x;
    double sum = x;
    // Eleven terms beyond x itself end at x to the 23rd over 23!, about 1e-18 at pi/2, too small
    // to change a double near 1.
    for (int n = 1; n <= 11; ++n) {
        term *= -x2 / double((2 * n) * (2 * n + 1));
        sum += term;
    }
    return sum;
}

Vec3 RotateX(Vec3 v, double angle) {
    const double c = Cos(angle), s = Sin(angle);
    return {v.X, v.Y * c - v.Z * s, v.Y * s + v.Z * c};
}

Vec3 RotateY(Vec3 v, double angle) {
    const double c = Cos(angle), s = Sin(angle);
    return {v.X * c + v.Z * s, v.Y, -v.X * s + v.Z * c};
}

Vec3 RotateZ(Vec3 v, double angle) {
    const double c = Cos(angle), s = Sin(angle);
    return {v.X * c - v.Y * s, v.X * s + v.Y * c, v.Z};
}

}  // namespace velmora::demo
