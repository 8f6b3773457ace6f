#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

// Small smoothing helpers used by the master effect rack. They live in their own
// namespace so they never collide with the voice's own copies.
namespace vantrel::dsp::masterfx
{

// Ramp length used by every switch and continuous parameter of the master rack: 5 ms.
inline int rampLengthSamples (double sampleRate) noexcept
{
    return std::max (1, static_cast<int> (sampleRate * 0.005 + 0.5));
}

// A linear ramp that reaches its target exactly after a fixed number of samples.
// The first target after construction or markUninitialised() is taken at once, so a
// freshly prepared effect starts at its stored setting instead of sweeping toward it.
class LinearRamp
{
public:
    void setLength (int samples) noexcept { length = std::max (1, samples); }

    void markUninitialised() noexcept { initialised = false; }

    void setTarget (float value) noexcept
    {
        if (! initialised)
        {
            jumpTo (value);
            return;
        }

        if (std::abs (value - target) <= 1.0e-7f)
            return;

        target = value;
        remaining = length;
        increment = (value - current) / static_cast<float> (length);
    }

    void jumpTo (float value) noexcept
    {
        current = target = value;
        remaining = 0;
        increment = 0.0f;
        initialised = true;
    }

    // Finishes a running ramp at once. An uninitialised ramp stays so, so that the first
    // target after a preparation is still taken without a sweep.
    void settle() noexcept
    {
        if (! initialised)
            return;
        current = target;
        remaining = 0;
    }

    float next() noexcept
    {
        if (remaining > 0)
        {
            current += increment;
            if (--remaining == 0)
                current = target;
        }
        return current;
    }

    // Advances the ramp as if n samples had been processed.
    void skip (int n) noexcept
    {
        if (remaining <= 0 || n <= 0)
            return;

        if (n >= remaining)
        {
            current = target;
            remaining = 0;
            return;
        }

        current += increment * static_cast<float> (n);
        remaining -= n;
    }

    bool isRamping() const noexcept { return remaining > 0; }
    float getCurrent() const noexcept { return current; }
    float getTarget() const noexcept { return target; }

    // True when the ramp rests at exactly zero, so its stage contributes nothing.
    bool isSettledAtZero() const noexcept { return remaining == 0 && current == 0.0f; }

private:
    bool initialised = false;
    int length = 1;
    int remaining = 0;
    float current = 0.0f;
    float target = 0.0f;
    float increment = 0.0f;
};

// Clamps value to lo..hi and stores it in cached when it moved by at least tolerance.
// Returns true when the caller has to recompute whatever depends on it.
inline bool setIfChanged (float& cached, float value, float lo, float hi, float tolerance) noexcept
{
    const auto clamped = std::clamp (value, lo, hi);
    if (std::abs (clamped - cached) >= tolerance)
    {
        cached = clamped;
        return true;
    }
    return false;
}

inline int nextPowerOfTwo (int minimum) noexcept
{
    int size = 1;
    while (size < minimum)
        size <<= 1;
    return size;
}

// 32-bit xorshift step shared by the crusher's jitter and dither.
inline std::uint32_t xorshift32 (std::uint32_t& state) noexcept
{
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

} // namespace vantrel::dsp::masterfx
