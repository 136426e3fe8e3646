// Small vector arithmetic for the demo creatures. Sine and cosine are computed here
// rather than taken from the C library, whose last bits may differ between systems:
// the demo library must come out byte for byte the same everywhere.
#pragma once

#include <cmath>

namespace velmora::demo {

constexpr double kPi = 3.14159265358979323846;

struct Vec3 {
    double X = 0;
    double Y = 0;
    double Z = 0;
};

inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.X + b.X, a.Y + b.Y, a.Z + b.Z}; }
inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.X - b.X, a.Y - b.Y, a.Z - b.Z}; }
inline Vec3 operator*(Vec3 a, double k) { return {a.X * k, a.Y * k, a.Z * k}; }
inline double Dot(Vec3 a, Vec3 b) { return a.X * b.X + a.Y * b.Y + a.Z * b.Z; }
inline Vec3 Cross(Vec3 a, Vec3 b) {
    return {a.Y * b.Z - a.Z * b.Y, a.Z * b.X - a.X * b.Z, a.X * b.Y - a.Y * b.X};
}
inline double Length(Vec3 a) { return std::sqrt(Dot(a, a)); }
inline Vec3 Normalize(Vec3 a) {
    const double length = Length(a);
    return length > 0 ? a * (1.0 / length) : Vec3{0, 0, 0};
}
inline Vec3 Lerp(Vec3 a, Vec3 b, double t) { return a + (b - a) * t; }
inline double Lerp(double a, double b, double t) { return a + (b - a) * t; }
inline double Clamp(double v, double lo, double hi) { return v < lo ? lo : (v > hi ? hi : v); }
// Eases 0..1 into 0..1 with flat ends.
inline double Smooth(double t) {
    t = Clamp(t, 0, 1);
    return t * t * (3 - 2 * t);
}

// Sine by reduction to [-pi/2, pi/2] and a Taylor series good to double precision.
double Sin(double x);
inline double Cos(double x) { return Sin(x + kPi / 2); }
inline double Radians(double degrees) { return degrees * (kPi / 180.0); }

// Rotations by the right-hand rule about the axes.
Vec3 RotateX(Vec3 v, double angle);
Vec3 RotateY(Vec3 v, double angle);
Vec3 RotateZ(Vec3 v, double angle);

// A small deterministic generator (xorshift) for the few places that want variety.
class DemoRandom {
public:
    explicit DemoRandom(unsigned seed) : state_(seed ? seed : 0x9E3779B9u) {}
    unsigned Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    // An even spread over [lo, hi), from the top 24 bits.
    double Range(double lo, double hi) { return lo + (hi - lo) * double(Next() >> 8) / double(1u << 24); }

private:
    unsigned state_;
};

}  // namespace velmora::demo
