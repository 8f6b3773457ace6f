#pragma once

#include <algorithm>
#include <cmath>

// Small numeric helpers shared by the voice's tone stages (filters, shapers,
// multiband drive, modulation effect, post EQ). Kept in their own namespace so
// they never collide with the engine's general primitives.
namespace vantrel::dsp::tone
{
constexpr double pi = 3.14159265358979323846;
constexpr double twoPi = 2.0 * pi;
constexpr float pif = 3.14159265358979323846f;
constexpr float twoPif = 2.0f * pif;

// log(cosh t) without overflow: |t| + log((1 + e^(-2|t|)) / 2).
// The antiderivative of tanh, used by the anti-aliased shapers. Evaluated in
// double: first-order anti-aliasing divides differences of this function by
// input steps as small as 1e-3, which single precision would turn into noise.
inline double logCosh (double t) noexcept
{
    const double a = std::abs (t);
    return a + std::log1p (std::exp (-2.0 * a)) - 0.69314718055994530942;
}

// tanh through one exponential; accurate to float precision and cheaper than
// std::tanh on the audio path.
inline float fastTanh (float x) noexcept
{
    const float c = std::clamp (x, -15.0f, 15.0f);
    const float e = std::exp (2.0f * c);
    return (e - 1.0f) / (e + 1.0f);
}

// Length of a 5 ms crossfade or fade at the given rate, at least one step.
inline int fadeLength (double rate) noexcept
{
    return std::max (1, static_cast<int> (std::floor (0.005 * rate + 0.5)));
}

inline double dbToGain (double db) noexcept
{
    return std::pow (10.0, db / 20.0);
}

// Linear ramp toward a target over a fixed number of steps; lands exactly on
// the target at its last step.
struct LinearFade
{
    int length = 1;
    int remaining = 0;
    float current = 0.0f;
    float target = 0.0f;
    float increment = 0.0f;

    void setLength (int steps) noexcept { length = std::max (1, steps); }

    void jumpTo (float value) noexcept
    {
        current = target = value;
        remaining = 0;
        increment = 0.0f;
    }

    // Restarts the ramp when the target moved by more than 1e-7.
    void setTarget (float value) noexcept
    {
        if (std::abs (value - target) <= 1.0e-7f)
            return;
        target = value;
        remaining = length;
        increment = (target - current) / static_cast<float> (length);
    }

    float next() noexcept
    {
        if (remaining > 0)
        {
            --remaining;
            current = remaining == 0 ? target : current + increment;
        }
        return current;
    }

    bool finished() const noexcept { return remaining == 0; }
};

// Second-order section in direct form I, double precision: the crossovers and
// shelves sit at a few hundred hertz while the voice runs at up to 768 kHz,
// where single-precision coefficients can no longer place the poles.
struct Biquad
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;

    void clear() noexcept { x1 = x2 = y1 = y2 = 0.0; }

    double process (double x) noexcept
    {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};
} // namespace vantrel::dsp::tone
