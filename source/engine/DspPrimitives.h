#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

// Small building blocks shared by the voice, its oscillators, filters and effects. Everything
// here is allocation-free and safe on the audio thread.
namespace vantrel::dsp
{
constexpr float pi = 3.14159265358979323846f;
constexpr float twoPi = 6.28318530717958647692f;

/** Number of samples of a crossfade or fade of the given length at a rate, at least 1. */
inline int fadeLengthSamples (double rate, double seconds) noexcept
{
    return std::max (1, (int) (rate * seconds + 0.5));
}

/** Decibels to linear gain; at or below floorDb the gain is exactly 0 (a fader at its bottom). */
inline float decibelsToGain (float dB, float floorDb = -90.0f) noexcept
{
    return dB <= floorDb ? 0.0f : std::exp2 (dB * 0.16609640474f); // 10^(dB/20) = 2^(dB * log2(10) / 20)
}

/** The smooth crossfade weight x^2 (3 - 2x) for x in 0..1. */
inline float smoothStep (float x) noexcept { return x * x * (3.0f - 2.0f * x); }

/** Stores value and reports true when it differs from the stored one by at least tolerance, so
    coefficients are recomputed only when their inputs really move. */
template <typename T>
inline bool setIfChanged (T& stored, T value, T tolerance) noexcept
{
    if (std::abs (value - stored) < tolerance)
        return false;

    stored = value;
    return true;
}

inline float fractionalPart (float x) noexcept { return x - std::floor (x); }

//==============================================================================
/** sin (2 pi x) for any x, accurate to about 1e-7: reduced to a quarter wave and evaluated with
    an odd polynomial. Cheaper than the library sine where the oscillators call it at 4x rate. */
inline float sin2Pi (float x) noexcept
{
    x -= std::nearbyint (x);               // -0.5 .. 0.5
    const float ax = std::abs (x);
    const float folded = ax > 0.25f ? 0.5f - ax : ax; // sin (2 pi x) is symmetric about 0.25
    const float s = x < 0.0f ? -folded : folded;
    const float z = s * s;
    // Taylor series of sin (2 pi s) up to s^13; the error at s = 0.25 is below 1e-8.
    constexpr float c1 = 6.28318530717958648f;
    constexpr float c3 = -41.3417022403997f;
    constexpr float c5 = 81.6052492760750f;
    constexpr float c7 = -76.7058597530613f;
    constexpr float c9 = 42.0587738265572f;
    constexpr float c11 = -15.0946425768937f;
    constexpr float c13 = 3.81995258484828f;
    return s * (c1 + z * (c3 + z * (c5 + z * (c7 + z * (c9 + z * (c11 + z * c13))))));
}

/** cos (2 pi x) for any x. */
inline float cos2Pi (float x) noexcept { return sin2Pi (x + 0.25f); }

/** 2^x with a relative error of about 2e-7 for |x| < 126. */
inline float exp2Fast (float x) noexcept
{
    x = std::clamp (x, -126.0f, 126.0f);
    const float n = std::nearbyint (x);
    const float f = x - n; // -0.5 .. 0.5
    // Taylor series of 2^f = e^(f ln 2) to f^7.
    constexpr float k1 = 0.693147180559945f;
    constexpr float k2 = 0.240226506959101f;
    constexpr float k3 = 0.0555041086648216f;
    constexpr float k4 = 0.00961812910762848f;
    constexpr float k5 = 0.00133335581464284f;
    constexpr float k6 = 0.000154035303933816f;
    constexpr float k7 = 0.0000152527338040598f;
    const float p = 1.0f + f * (k1 + f * (k2 + f * (k3 + f * (k4 + f * (k5 + f * (k6 + f * k7))))));
    const auto bits = (std::uint32_t) ((int) n + 127) << 23;
    float scale;
    std::memcpy (&scale, &bits, sizeof (scale));
    return p * scale;
}

//==============================================================================
/** A linear ramp toward a target over a fixed number of samples (the framework's linear
    smoothed value, without its allocation-free but branchy extras). */
class LinearRamp
{
public:
    void setLength (int samples) noexcept
    {
        length = std::max (0, samples);
        jumpToTarget();
    }

    int getLength() const noexcept { return length; }

    void setCurrentAndTarget (float value) noexcept
    {
        current = target = value;
        remaining = 0;
    }

    void setTarget (float newTarget) noexcept
    {
        if (newTarget == target)
            return;

        target = newTarget;

        if (length <= 0)
        {
            current = target;
            remaining = 0;
            return;
        }

        remaining = length;
        step = (target - current) / (float) length;
    }

    /** Advances one sample and returns the new value. */
    float next() noexcept
    {
        if (remaining > 0 && --remaining > 0)
            current += step;
        else
            current = target;

        return current;
    }

    /** Advances n samples at once. */
    void skip (int n) noexcept
    {
        if (remaining <= 0 || n <= 0)
            return;

        if (n >= remaining)
        {
            current = target;
            remaining = 0;
        }
        else
        {
            current += step * (float) n;
            remaining -= n;
        }
    }

    void jumpToTarget() noexcept
    {
        current = target;
        remaining = 0;
    }

    float getCurrent() const noexcept { return current; }
    float getTarget() const noexcept { return target; }
    bool isRamping() const noexcept { return remaining > 0; }

private:
    float current = 0.0f, target = 0.0f, step = 0.0f;
    int length = 0, remaining = 0;
};

/** A ramp that moves by equal ratios per sample (for frequencies); values must stay positive. */
class MultiplicativeRamp
{
public:
    void setLength (int samples) noexcept
    {
        length = std::max (0, samples);
        jumpToTarget();
    }

    void setCurrentAndTarget (float value) noexcept
    {
        current = target = value;
        remaining = 0;
    }

    void setTarget (float newTarget) noexcept
    {
        if (newTarget == target)
            return;

        target = newTarget;

        if (length <= 0 || current <= 0.0f || target <= 0.0f)
        {
            current = target;
            remaining = 0;
            return;
        }

        remaining = length;
        ratio = (float) std::exp ((std::log ((double) target) - std::log ((double) current)) / (double) length);
    }

    float next() noexcept
    {
        if (remaining > 0 && --remaining > 0)
            current *= ratio;
        else
            current = target;

        return current;
    }

    void jumpToTarget() noexcept
    {
        current = target;
        remaining = 0;
    }

    float getCurrent() const noexcept { return current; }
    float getTarget() const noexcept { return target; }
    bool isRamping() const noexcept { return remaining > 0; }

private:
    float current = 1.0f, target = 1.0f, ratio = 1.0f;
    int length = 0, remaining = 0;
};

//==============================================================================
/** One-pole low-pass: y += (x - y) (1 - a), a = exp (-2 pi f / rate). */
class OnePoleLowpass
{
public:
    void setRate (double newRate) noexcept
    {
        rate = newRate > 0.0 ? newRate : 44100.0;
        frequency = -1.0f;
    }

    /** Frequency clamped to 0..0.45 of the rate; the coefficient is recomputed only on a change. */
    void setFrequency (float hz) noexcept
    {
        hz = std::clamp (hz, 0.0f, (float) (0.45 * rate));

        if (hz == frequency)
            return;

        frequency = hz;
        gain = 1.0f - (float) std::exp (-2.0 * 3.14159265358979323846 * (double) hz / rate);
    }

    float process (float x) noexcept
    {
        state += (x - state) * gain;
        return state;
    }

    void reset() noexcept { state = 0.0f; }
    float getFrequency() const noexcept { return frequency; }

private:
    double rate = 44100.0;
    float frequency = -1.0f, gain = 1.0f, state = 0.0f;
};

/** One-pole high-pass: the input minus its one-pole low-pass. At 0 Hz it passes its input. */
class OnePoleHighpass
{
public:
    void setRate (double newRate) noexcept { lowpass.setRate (newRate); }
    void setFrequency (float hz) noexcept { lowpass.setFrequency (hz); }
    float process (float x) noexcept { return x - lowpass.process (x); }
    void reset() noexcept { lowpass.reset(); }
    float getFrequency() const noexcept { return lowpass.getFrequency(); }

private:
    OnePoleLowpass lowpass;
};

//==============================================================================
/** log (cosh t), exact in double precision for small t as well as large. */
inline double logCosh (double t) noexcept
{
    const double a = std::abs (t);

    if (a < 0.125)
    {
        // Series t^2/2 - t^4/12 + t^6/45 - 17 t^8/2520 + 31 t^10/14175: no cancellation near 0.
        const double z = a * a;
        return z * (0.5 + z * (-1.0 / 12.0 + z * (1.0 / 45.0 + z * (-17.0 / 2520.0 + z * (31.0 / 14175.0)))));
    }

    return a + std::log1p (std::exp (-2.0 * a)) - 0.69314718055994530942;
}

/** Character saturator: a biased tanh with unity slope and zero output at 0, anti-aliased with its
    first antiderivative. The transfer is (tanh ((b + x) g) - tanh (b g)) cosh^2 (b g) / g, which
    becomes the identity as g goes to 0; the arithmetic is done in double with a series form of
    log cosh near 0, so tiny gains (a character ramp leaving 0) stay exact instead of drowning in
    rounding noise that the 1/g scale would amplify. */
class AdaaTanhStage
{
public:
    void configure (float gain, float bias) noexcept
    {
        const double newGain = std::max ((double) gain, 0.0);
        const double newBias = std::max ((double) bias, 0.0);

        if (newGain == g && newBias == b)
            return;

        g = newGain;
        b = newBias;
        enabled = g > 1.0e-4;

        if (enabled)
        {
            const double bg = b * g;
            d = std::tanh (bg);
            const double c = std::cosh (bg);
            e = c * c / g;
        }

        previousValid = false; // the cached log cosh of the previous input used the old gain
    }

    float process (float input) noexcept
    {
        const double x = input;

        if (! enabled)
        {
            x1 = x;
            previousValid = false;
            return input;
        }

        const double f = (b + x) * g;
        const double dx = x - x1;
        double y;

        if (std::abs (dx) < 0.001)
        {
            y = (std::tanh (f) - d) * e;
            previousValid = false;
        }
        else
        {
            if (! previousValid)
                previousLogCosh = logCosh ((b + x1) * g);

            const double lf = logCosh (f);
            y = e * ((lf - previousLogCosh) / (g * dx) - d);
            previousLogCosh = lf;
            previousValid = true;
        }

        x1 = x;
        return (float) y;
    }

    void reset() noexcept
    {
        x1 = 0.0;
        previousValid = false;
    }

    bool isEnabled() const noexcept { return enabled; }

private:
    double g = 0.0, b = 0.0, d = 0.0, e = 0.0, x1 = 0.0, previousLogCosh = 0.0;
    bool enabled = false, previousValid = false;
};

//==============================================================================
/** The 32-bit xorshift generator behind the noise sources. */
struct XorShift32
{
    std::uint32_t state = 0xC0FFEE13u;

    float nextBipolar() noexcept
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return (float) (std::int32_t) state * 4.656612873077392578125e-10f; // 2^-31
    }
};
} // namespace vantrel::dsp
