#pragma once

#include "engine/DspPrimitives.h"

#include <algorithm>
#include <cmath>

// Small numeric helpers shared by the voice's tone stages (filters, shapers,
// multiband drive, modulation effect, post EQ). Kept in their own namespace so
// they never collide with the engine's general primitives.
namespace vantrel::dsp::tone
{
constexpr double pi = 3.14159265358979323846;
constexpr double twoPi = 2.0 * pi;

// log(cosh t) without overflow: |t| + log((1 + e^(-2|t|)) / 2). The antiderivative of tanh.
// Evaluated in double: anti-aliasing divides differences of it by input steps.
inline double logCosh (double t) noexcept
{
    constexpr double ln2 = 0.69314718055994530942;
    const double a = std::abs (t);
    // Beyond 20 the correction e^(-2|t|) is below 5e-18: nothing left to add.
    if (a > 20.0)
        return a - ln2;
    // log(1 + z) for z in (0, 1] is accurate in absolute terms, which is all that matters here,
    // and much cheaper than log1p.
    return a - ln2 + std::log (1.0 + std::exp (-2.0 * a));
}

// tanh as an odd rational function x P(x^2) / Q(x^2), within 3e-8 of tanh (relative) up to
// |x| = 9; beyond, tanh is within 3e-8 of 1 and the input is clamped there. No library call;
// tanh(0) is exactly 0. The polynomials are evaluated in Estrin's form, whose short dependency
// chains matter more than the operation count on the audio path. T is float or a float vector.
template <typename T>
inline void tanhRationalParts (T c, T& p, T& q) noexcept
{
    const T s = c * c;
    const T s2 = s * s;
    const T s4 = s2 * s2;
    p = c
        * ((0.99999997967f + 0.13381045595f * s) + s2 * (3.4956109187e-3f + 2.0609424693e-5f * s)
           + s4 * 1.3355078910e-8f);
    q = (1.0f + 0.46714361254f * s) + s2 * (2.5877071191e-2f + 3.2856706459e-4f * s) + s4 * 7.7767410004e-7f;
}

struct TanhRational
{
    float p, q; // tanh = p / q

    static TanhRational of (float x) noexcept
    {
        TanhRational r;
        tanhRationalParts (std::clamp (x, -9.0f, 9.0f), r.p, r.q);
        return r;
    }
};

inline float fastTanh (float x) noexcept
{
    const auto r = TanhRational::of (x);
    return std::clamp (r.p / r.q, -1.0f, 1.0f);
}

// Four floats, or two doubles, handled as one vector (the compiler's portable vector extension).
using Float4 = float __attribute__ ((vector_size (16)));
using Double2 = double __attribute__ ((vector_size (16)));

inline Float4 splat (float v) noexcept
{
    return Float4{ v, v, v, v };
}

inline Float4 clamp4 (Float4 x, float lo, float hi) noexcept
{
    const Float4 l = splat (lo), h = splat (hi);
    x = x < l ? l : x;
    return x > h ? h : x;
}

// Mean of tanh over the segment from u1 to u by the exact antiderivative difference.
inline float tanhSegmentMeanExact (float u1, float u) noexcept
{
    return static_cast<float> ((logCosh (u) - logCosh (u1)) / (static_cast<double> (u) - static_cast<double> (u1)));
}

// Means of tanh over four straight segments, from u1[i] to u[i]: the first-order anti-aliased
// tanh of four independent signals at once.
// Short segments (the usual case at the voice's oversampled rate) use three-point Gauss
// quadrature, which is exact for the curve's first six Taylor terms and so matches the exact
// antiderivative difference within about 1e-5, with no division by the step and no
// cancellation. Longer segments (jumps, very hard drive) take the exact difference.
inline Float4 tanhSegmentMean4 (Float4 u1, Float4 u) noexcept
{
    const Float4 d = u - u1;
    const Float4 m = 0.5f * (u + u1);
    const Float4 h = 0.38729833462f * d; // sqrt(3/5) / 2
    Float4 ap, aq, bp, bq, cp, cq;
    tanhRationalParts (clamp4 (m - h, -9.0f, 9.0f), ap, aq);
    tanhRationalParts (clamp4 (m, -9.0f, 9.0f), bp, bq);
    tanhRationalParts (clamp4 (m + h, -9.0f, 9.0f), cp, cq);
    // The three quotients over one common denominator: one division instead of three.
    const Float4 ac = aq * cq;
    const Float4 sides = (ap * cq + cp * aq) * bq;
    const Float4 centre = bp * ac;
    Float4 out = clamp4 ((centre + (5.0f / 18.0f) * (sides - 2.0f * centre)) / (ac * bq), -1.0f, 1.0f);
    const auto longStep = (d >= 1.0f) | (d <= -1.0f);
    if ((longStep[0] | longStep[1] | longStep[2] | longStep[3]) != 0)
        for (int i = 0; i < 4; ++i)
            if (longStep[i] != 0)
                out[i] = tanhSegmentMeanExact (u1[i], u[i]);
    return out;
}

// fastTanh of two doubles at once (the same arithmetic as fastTanh on each).
inline Double2 fastTanh2 (Double2 x) noexcept
{
    Float4 p, q;
    tanhRationalParts (clamp4 (Float4{ static_cast<float> (x[0]), static_cast<float> (x[1]), 0.0f, 0.0f }, -9.0f, 9.0f),
                       p, q);
    const Float4 t = clamp4 (p / q, -1.0f, 1.0f);
    return Double2{ static_cast<double> (t[0]), static_cast<double> (t[1]) };
}

// One segment mean, in scalar arithmetic (a lane of tanhSegmentMean4 may differ from it in the
// last bits).
inline float tanhSegmentMean (float u1, float u) noexcept
{
    const float d = u - u1;
    if (std::abs (d) >= 1.0f)
        return tanhSegmentMeanExact (u1, u);
    const float m = 0.5f * (u + u1);
    const float h = 0.38729833462f * d;
    const auto a = TanhRational::of (m - h);
    const auto b = TanhRational::of (m);
    const auto c = TanhRational::of (m + h);
    const float ac = a.q * c.q;
    const float sides = (a.p * c.q + c.p * a.q) * b.q;
    const float centre = b.p * ac;
    return std::clamp ((centre + (5.0f / 18.0f) * (sides - 2.0f * centre)) / (ac * b.q), -1.0f, 1.0f);
}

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

// sin x for any x, within about 1e-9.
inline double fastSin (double x) noexcept
{
    x -= twoPi * std::nearbyint (x / twoPi); // -pi..pi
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
