#pragma once

#include "engine/DspPrimitives.h"

#include <algorithm>
#include <cmath>

// Small numeric helpers of the voice's tone stages (filters, shapers, multiband drive,
// modulation effect, post EQ) in double precision; the float ones they share with the rest of
// the engine (tanh, its segment means, the vector types) are in DspPrimitives.h.
namespace vantrel::dsp::tone
{
constexpr double pi = 3.14159265358979323846;
constexpr double twoPi = 2.0 * pi;

// sin and cos of |x| <= pi/2 by their Taylor series (errors below 1e-9 there).
inline double sinQuarter (double x) noexcept
{
    constexpr double c3 = -1.0 / 6.0, c5 = 1.0 / 120.0, c7 = -1.0 / 5040.0, c9 = 1.0 / 362880.0;
    constexpr double c11 = -1.0 / 39916800.0, c13 = 1.0 / 6227020800.0;
    const double z = x * x;
    return x * (1.0 + z * (c3 + z * (c5 + z * (c7 + z * (c9 + z * (c11 + z * c13))))));
}

inline double cosQuarter (double x) noexcept
{
    constexpr double c2 = -0.5, c4 = 1.0 / 24.0, c6 = -1.0 / 720.0, c8 = 1.0 / 40320.0;
    constexpr double c10 = -1.0 / 3628800.0, c12 = 1.0 / 479001600.0, c14 = -1.0 / 87178291200.0;
    const double z = x * x;
    return 1.0 + z * (c2 + z * (c4 + z * (c6 + z * (c8 + z * (c10 + z * (c12 + z * c14))))));
}

// tan x for 0 <= x < pi/2 (the prewarped corners of filters clamped below half the rate), within
// about 2e-13 relative: a [9/8] Pade form on 0..pi/4, and 1 / tan (pi/2 - x) above. No library
// call: cutoffs move every sample.
inline double tanHalfTurn (double x) noexcept
{
    const bool upper = x > 0.25 * pi;
    const double t = upper ? 0.5 * pi - x : x;
    const double z = t * t;
    const double p = t * (135135.0 + z * (-17325.0 + z * (378.0 - z)));
    const double q = 135135.0 + z * (-62370.0 + z * (3150.0 - 28.0 * z));
    return upper ? q / p : p / q;
}

// sin x for any x, within about 1e-9.
inline double fastSin (double x) noexcept
{
    // -pi..pi; rounding by a cast, as the library's rounding is a call on the default target.
    const double turns = x * (1.0 / twoPi);
    x -= twoPi * static_cast<double> (static_cast<long long> (turns + (turns >= 0.0 ? 0.5 : -0.5)));
    if (x > 0.5 * pi)
        x = pi - x;
    else if (x < -0.5 * pi)
        x = -pi - x;
    return sinQuarter (x);
}

// Coefficient of the first-order all-pass (z^-1 - a) / (1 - a z^-1) whose phase passes -90
// degrees at hz: a = (1 - tan w) / (1 + tan w), w = pi hz / rate, with hz up to 0.5 x rate.
inline double allPassCoefficient (double hz, double rate) noexcept
{
    const double w = pi * hz / rate;
    const double s = sinQuarter (w);
    const double c = cosQuarter (w);
    return (c - s) / (c + s);
}

inline double dbToGain (double db) noexcept
{
    return std::pow (10.0, db / 20.0);
}

// Second-order section in transposed direct form II, double precision: the crossovers and
// shelves sit at a few hundred hertz while the voice runs at up to 768 kHz, where
// single-precision coefficients can no longer place the poles. The transposed form passes the
// input to the output through a single multiply-add, which keeps cascades short.
struct Biquad
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    double z1 = 0.0, z2 = 0.0;

    void clear() noexcept { z1 = z2 = 0.0; }

    double process (double x) noexcept
    {
        const double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }

    // One step of two sections side by side (a left and right pair), the same arithmetic as
    // process on each.
    static Double2 processPair (Biquad& l, Biquad& r, Double2 x) noexcept
    {
        const Double2 b0{ l.b0, r.b0 }, b1{ l.b1, r.b1 }, b2{ l.b2, r.b2 };
        const Double2 a1{ l.a1, r.a1 }, a2{ l.a2, r.a2 };
        const Double2 z1{ l.z1, r.z1 }, z2{ l.z2, r.z2 };
        const Double2 y = b0 * x + z1;
        const Double2 n1 = b1 * x - a1 * y + z2;
        const Double2 n2 = b2 * x - a2 * y;
        l.z1 = n1[0];
        r.z1 = n1[1];
        l.z2 = n2[0];
        r.z2 = n2[1];
        return y;
    }
};
} // namespace vantrel::dsp::tone
