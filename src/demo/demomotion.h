// Timing curves for the demo creatures' actions; t is the action's phase, 0..1.
#pragma once

#include "demo/demomath.h"

namespace velmora::demo {

constexpr double kFullTurn = 2 * kPi;

// 0 before a, rising smoothly to 1 at b.
inline double Rise(double t, double a, double b) { return Smooth((t - a) / (b - a)); }

// A smooth bump: 1 at `center`, 0 from `halfWidth` away on either side.
inline double Bump(double t, double center, double halfWidth) {
    const double u = Clamp(1 - ((t - center) / halfWidth) * ((t - center) / halfWidth), 0, 1);
    return u * u;
}

// Up from 0 to 1 over [0, a], held, and down again over [b, 1].
inline double Hold(double t, double a, double b) { return Rise(t, 0, a) * (1 - Rise(t, b, 1)); }

// A foot's offset in a walking cycle: on the ground moving back for the first half of
// the cycle, lifted and swung forward for the second.
inline Vec3 StepOffset(double phase, double stride, double lift) {
    phase -= std::floor(phase);
    if (phase < 0.5) return {stride * (1 - 4 * phase), 0, 0};
    const double q = (phase - 0.5) * 2;
    return {-stride + 2 * stride * Smooth(q), lift * Sin(kPi * q), 0};
}

}  // namespace velmora::demo
