#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
 #include <emmintrin.h>
 #define VANTREL_DSP_SSE2 1
#else
 #define VANTREL_DSP_SSE2 0
#endif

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
    coefficients are recomputed only when their inputs really move. A value that is not a number
    is ignored (the stored one stays). */
template <typename T>
inline bool setIfChanged (T& stored, T value, T tolerance) noexcept
{
    if (! (std::abs (value - stored) >= tolerance))
        return false;

    stored = value;
    return true;
}

/** The smallest power of two at or above minimum (1 for minimum <= 1). */
inline int nextPowerOfTwo (int minimum) noexcept
{
    int size = 1;
    while (size < minimum)
        size <<= 1;
    return size;
}

/** floor (x) for |x| < 2^31 without a library call (the default x86-64 target has no rounding
    instruction, and these run several times per oversampled step). */
inline float floorFast (float x) noexcept
{
    const float truncated = (float) (int) x;
    return truncated - (truncated > x ? 1.0f : 0.0f);
}

inline float fractionalPart (float x) noexcept { return x - floorFast (x); }

//==============================================================================
/** sin (2 pi x) for any |x| < 2^31, accurate to about 4e-9 plus rounding: reduced to a quarter
    wave and evaluated with a near-minimax odd polynomial (grouped to keep the dependency chain
    short). Cheaper than the library sine where the oscillators call it at 4x rate. */
inline float sin2Pi (float x) noexcept
{
    x -= floorFast (x + 0.5f);                                 // -0.5 .. 0.5
    const float ax = std::abs (x);
    const float s = std::copysign (std::min (ax, 0.5f - ax), x); // sin (2 pi x) is symmetric about 0.25
    const float z = s * s;
    const float z2 = z * z;
    constexpr float c1 = 6.283185160130781f;
    constexpr float c3 = -41.3416550388212f;
    constexpr float c5 = 81.60100446186564f;
    constexpr float c7 = -76.5497901083029f;
    constexpr float c9 = 39.53675939855148f;
    return s * ((c1 + c3 * z) + z2 * ((c5 + c7 * z) + z2 * c9));
}

/** cos (2 pi x) for any x. */
inline float cos2Pi (float x) noexcept { return sin2Pi (x + 0.25f); }

/** 2^x with a relative error of about 2e-7 for |x| < 126. */
inline float exp2Fast (float x) noexcept
{
    x = std::clamp (x, -126.0f, 126.0f);
    const float n = floorFast (x + 0.5f);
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

/** The effects' linear ramp (switches, mixes and continuous settings of the per-voice and master
    effects): it reaches its target exactly after a fixed number of samples (at least 1), ignores
    target moves of 1e-7 or less, and takes the first target after construction or
    markUninitialised() at once, so a freshly prepared effect starts at its stored setting instead
    of sweeping toward it. */
class EffectRamp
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

    /** Finishes a running ramp at once. An uninitialised ramp stays so, so that the first target
        after a preparation is still taken without a sweep. */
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

    /** Advances the ramp as if n samples had been processed. */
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

    /** True when the ramp rests at exactly zero, so its stage contributes nothing. */
    bool isSettledAtZero() const noexcept { return remaining == 0 && current == 0.0f; }

private:
    bool initialised = false;
    int length = 1;
    int remaining = 0;
    float current = 0.0f;
    float target = 0.0f;
    float increment = 0.0f;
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
/** e^x - 1 with a relative error of about 2e-7 everywhere, also near 0. */
inline float expm1Fast (float x) noexcept
{
    if (std::abs (x) < 0.5f)
    {
        // Taylor series to x^8; its error below 0.5 is under 1e-8 relative.
        const float x2 = x * x;
        const float p = 1.0f / 2.0f + x * (1.0f / 6.0f) + x2 * (1.0f / 24.0f + x * (1.0f / 120.0f))
                        + x2 * x2 * (1.0f / 720.0f + x * (1.0f / 5040.0f) + x2 * (1.0f / 40320.0f));
        return x + x2 * p;
    }

    return exp2Fast (x * 1.44269504089f) - 1.0f;
}

/** tanh x with a relative error of about 3e-7, also near 0. */
inline float tanhFast (float x) noexcept
{
    const float e = expm1Fast (2.0f * std::min (std::abs (x), 9.0f));
    return std::copysign (e / (e + 2.0f), x);
}

/** Natural logarithm of a positive normal number, relative error about 2e-7. */
inline float logFast (float x) noexcept
{
    std::uint32_t bits;
    std::memcpy (&bits, &x, sizeof (bits));
    int exponent = (int) ((bits >> 23) & 0xff) - 127;
    bits = (bits & 0x007fffffu) | 0x3f800000u; // mantissa in [1, 2)
    float m;
    std::memcpy (&m, &bits, sizeof (m));

    if (m > 1.41421356f)
    {
        m *= 0.5f;
        ++exponent;
    }

    // log m = 2 atanh ((m - 1) / (m + 1)), |z| < 0.172.
    const float z = (m - 1.0f) / (m + 1.0f);
    const float z2 = z * z;
    const float series = z * (2.0f + z2 * (2.0f / 3.0f + z2 * (2.0f / 5.0f + z2 * (2.0f / 7.0f + z2 * (2.0f / 9.0f)))));
    return series + (float) exponent * 0.69314718056f;
}

/** atanh u for |u| < 1, relative error about 3e-7, also near 0. */
inline float atanhFast (float u) noexcept
{
    const float au = std::abs (u);

    if (au < 0.25f)
    {
        const float z = u * u;
        return u * (1.0f + z * (1.0f / 3.0f + z * (1.0f / 5.0f + z * (1.0f / 7.0f + z * (1.0f / 9.0f + z * (1.0f / 11.0f))))));
    }

    return std::copysign (0.5f * logFast ((1.0f + au) / std::max (1.0f - au, 1.0e-30f)), u);
}

#if VANTREL_DSP_SSE2
namespace simd
{
/** 2^x for four x in 0..126 (see exp2Fast). */
inline __m128 exp2NonNegative (__m128 x) noexcept
{
    const __m128i n = _mm_cvttps_epi32 (_mm_add_ps (x, _mm_set1_ps (0.5f))); // floor, as x + 0.5 > 0
    const __m128 f = _mm_sub_ps (x, _mm_cvtepi32_ps (n));
    // Estrin's grouping keeps the dependency chain short.
    const __m128 f2 = _mm_mul_ps (f, f);
    const __m128 f4 = _mm_mul_ps (f2, f2);
    const __m128 p01 = _mm_add_ps (_mm_set1_ps (1.0f), _mm_mul_ps (f, _mm_set1_ps (0.693147180559945f)));
    const __m128 p23 = _mm_add_ps (_mm_set1_ps (0.240226506959101f), _mm_mul_ps (f, _mm_set1_ps (0.0555041086648216f)));
    const __m128 p45 = _mm_add_ps (_mm_set1_ps (0.00961812910762848f), _mm_mul_ps (f, _mm_set1_ps (0.00133335581464284f)));
    const __m128 p67 = _mm_add_ps (_mm_set1_ps (0.000154035303933816f), _mm_mul_ps (f, _mm_set1_ps (0.0000152527338040598f)));
    const __m128 p = _mm_add_ps (_mm_add_ps (p01, _mm_mul_ps (f2, p23)), _mm_mul_ps (f4, _mm_add_ps (p45, _mm_mul_ps (f2, p67))));
    const __m128 scale = _mm_castsi128_ps (_mm_slli_epi32 (_mm_add_epi32 (n, _mm_set1_epi32 (127)), 23));
    return _mm_mul_ps (p, scale);
}

inline __m128 select (__m128 mask, __m128 ifTrue, __m128 ifFalse) noexcept
{
    return _mm_or_ps (_mm_and_ps (mask, ifTrue), _mm_andnot_ps (mask, ifFalse));
}

/** floor for four values (|x| < 2^31). */
inline __m128 floor (__m128 x) noexcept
{
    const __m128 truncated = _mm_cvtepi32_ps (_mm_cvttps_epi32 (x));
    return _mm_sub_ps (truncated, _mm_and_ps (_mm_cmpgt_ps (truncated, x), _mm_set1_ps (1.0f)));
}

/** sin2Pi for four values. */
inline __m128 sin2Pi (__m128 x) noexcept
{
    x = _mm_sub_ps (x, floor (_mm_add_ps (x, _mm_set1_ps (0.5f))));
    const __m128 signMask = _mm_set1_ps (-0.0f);
    const __m128 ax = _mm_andnot_ps (signMask, x);
    const __m128 folded = _mm_min_ps (ax, _mm_sub_ps (_mm_set1_ps (0.5f), ax));
    const __m128 s = _mm_or_ps (folded, _mm_and_ps (x, signMask));
    const __m128 z = _mm_mul_ps (s, s);
    const __m128 z2 = _mm_mul_ps (z, z);
    const __m128 low = _mm_add_ps (_mm_set1_ps (6.283185160130781f), _mm_mul_ps (_mm_set1_ps (-41.3416550388212f), z));
    const __m128 mid = _mm_add_ps (_mm_set1_ps (81.60100446186564f), _mm_mul_ps (_mm_set1_ps (-76.5497901083029f), z));
    const __m128 high = _mm_add_ps (mid, _mm_mul_ps (z2, _mm_set1_ps (39.53675939855148f)));
    return _mm_mul_ps (s, _mm_add_ps (low, _mm_mul_ps (z2, high)));
}

inline __m128 cos2Pi (__m128 x) noexcept { return sin2Pi (_mm_add_ps (x, _mm_set1_ps (0.25f))); }

/** tanhFast for four values. */
inline __m128 tanh (__m128 x) noexcept
{
    const __m128 signMask = _mm_set1_ps (-0.0f);
    const __m128 ax = _mm_min_ps (_mm_andnot_ps (signMask, x), _mm_set1_ps (9.0f));
    const __m128 z = _mm_add_ps (ax, ax);
    const __m128 z2 = _mm_mul_ps (z, z);

    // e^z - 1: series below 0.5, else through 2^x.
    const __m128 a = _mm_add_ps (_mm_set1_ps (1.0f / 2.0f), _mm_mul_ps (z, _mm_set1_ps (1.0f / 6.0f)));
    const __m128 b = _mm_add_ps (_mm_set1_ps (1.0f / 24.0f), _mm_mul_ps (z, _mm_set1_ps (1.0f / 120.0f)));
    const __m128 c = _mm_add_ps (_mm_add_ps (_mm_set1_ps (1.0f / 720.0f), _mm_mul_ps (z, _mm_set1_ps (1.0f / 5040.0f))),
                                 _mm_mul_ps (z2, _mm_set1_ps (1.0f / 40320.0f)));
    const __m128 poly = _mm_add_ps (_mm_add_ps (a, _mm_mul_ps (z2, b)), _mm_mul_ps (_mm_mul_ps (z2, z2), c));
    const __m128 small = _mm_add_ps (z, _mm_mul_ps (z2, poly));
    const __m128 large = _mm_sub_ps (exp2NonNegative (_mm_mul_ps (z, _mm_set1_ps (1.44269504089f))), _mm_set1_ps (1.0f));
    const __m128 e = select (_mm_cmplt_ps (z, _mm_set1_ps (0.5f)), small, large);

    const __m128 t = _mm_div_ps (e, _mm_add_ps (e, _mm_set1_ps (2.0f)));
    return _mm_or_ps (t, _mm_and_ps (x, signMask));
}
} // namespace simd
#endif

/** Character saturator: a biased tanh with unity slope and zero output at 0, anti-aliased with its
    first antiderivative log cosh. The transfer is (tanh ((b + x) g) - tanh (b g)) cosh^2 (b g) / g,
    which becomes the identity as g goes to 0.

    The antiderivative difference is taken in the form
        (log cosh a - log cosh b) / (a - b) = atanh (tanh s tanh h) / h,  s = (a + b) / 2, h = (a - b) / 2,
    which keeps full relative precision however small the gain or the step, so a character ramp
    leaving 0 stays exact instead of drowning in rounding noise that the 1 / g scale amplifies
    (the textbook difference of two log cosh values loses everything in float at small gains). */
class AdaaTanhStage
{
public:
    void configure (float gain, float bias) noexcept
    {
        const float newGain = std::max (gain, 0.0f);
        const float newBias = std::max (bias, 0.0f);

        if (newGain == g && newBias == b)
            return;

        g = newGain;
        b = newBias;
        enabled = g > 1.0e-4f;

        if (enabled)
        {
            const double bg = (double) b * (double) g;
            d = tanhFast ((float) bg); // the same tanh as the samples use, so 0 maps to exactly 0
            const double c = std::cosh (bg);
            e = (float) (c * c / (double) g);
        }
    }

    float process (float x) noexcept
    {
        if (! enabled)
        {
            x1 = x;
            return x;
        }

        const float dx = x - x1;
        const float f = (b + x) * g;
        float y;

        if (std::abs (dx) < 0.001f)
        {
            y = (tanhFast (f) - d) * e;
        }
        else
        {
            const float f1 = (b + x1) * g;
            const float h = 0.5f * (f - f1);
            const float t = tanhFast (0.5f * (f + f1));
            float quotient;

            if (std::abs (h) < 0.25f)
            {
                // Small steps (nearly always): tanh (h) / h and atanh (u) / u as even series, so
                // no division by the step is needed.
                const float h2 = h * h;
                const float tanhRatio = 1.0f + h2 * (-1.0f / 3.0f + h2 * (2.0f / 15.0f + h2 * (-17.0f / 315.0f + h2 * (62.0f / 2835.0f + h2 * (-1382.0f / 155925.0f)))));
                const float u = t * h * tanhRatio;
                const float u2 = u * u;
                const float atanhRatio = 1.0f + u2 * (1.0f / 3.0f + u2 * (1.0f / 5.0f + u2 * (1.0f / 7.0f + u2 * (1.0f / 9.0f + u2 * (1.0f / 11.0f)))));
                quotient = t * tanhRatio * atanhRatio;
            }
            else
            {
                quotient = atanhFast (t * tanhFast (h)) / h;
            }

            y = (quotient - d) * e;
        }

        x1 = x;
        return y;
    }

    /** Processes four consecutive samples in place. The stage has no feedback (each output depends
        on its input and the one before), so the four run side by side. */
    void processFour (float* io) noexcept
    {
       #if VANTREL_DSP_SSE2
        if (! enabled)
        {
            x1 = io[3];
            return;
        }

        const float last = io[3];
        const __m128 x = _mm_loadu_ps (io);
        const __m128 previous = _mm_setr_ps (x1, io[0], io[1], io[2]);
        const __m128 gain = _mm_set1_ps (g), bias = _mm_set1_ps (b);
        const __m128 dv = _mm_set1_ps (d), ev = _mm_set1_ps (e);
        const __m128 f = _mm_mul_ps (_mm_add_ps (bias, x), gain);
        const __m128 f1 = _mm_mul_ps (_mm_add_ps (bias, previous), gain);
        const __m128 half = _mm_set1_ps (0.5f);
        const __m128 h = _mm_mul_ps (half, _mm_sub_ps (f, f1));
        const __m128 t = simd::tanh (_mm_mul_ps (half, _mm_add_ps (f, f1)));

        // Even series of tanh (h) / h and atanh (u) / u in Estrin's grouping (short chains).
        auto series = [] (__m128 z, float c1, float c2, float c3, float c4, float c5)
        {
            const __m128 z2 = _mm_mul_ps (z, z);
            const __m128 z4 = _mm_mul_ps (z2, z2);
            const __m128 low = _mm_add_ps (_mm_set1_ps (1.0f), _mm_mul_ps (z, _mm_set1_ps (c1)));
            const __m128 mid = _mm_add_ps (_mm_set1_ps (c2), _mm_mul_ps (z, _mm_set1_ps (c3)));
            const __m128 high = _mm_add_ps (_mm_set1_ps (c4), _mm_mul_ps (z, _mm_set1_ps (c5)));
            return _mm_add_ps (_mm_add_ps (low, _mm_mul_ps (z2, mid)), _mm_mul_ps (z4, high));
        };
        const __m128 h2 = _mm_mul_ps (h, h);
        const __m128 tanhRatio = series (h2, -1.0f / 3.0f, 2.0f / 15.0f, -17.0f / 315.0f, 62.0f / 2835.0f, -1382.0f / 155925.0f);
        const __m128 u = _mm_mul_ps (_mm_mul_ps (t, h), tanhRatio);
        const __m128 atanhRatio = series (_mm_mul_ps (u, u), 1.0f / 3.0f, 1.0f / 5.0f, 1.0f / 7.0f, 1.0f / 9.0f, 1.0f / 11.0f);
        const __m128 quotient = _mm_mul_ps (_mm_mul_ps (t, tanhRatio), atanhRatio);
        const __m128 adaa = _mm_mul_ps (_mm_sub_ps (quotient, dv), ev);
        const __m128 direct = _mm_mul_ps (_mm_sub_ps (simd::tanh (f), dv), ev);

        const __m128 signMask = _mm_set1_ps (-0.0f);
        const __m128 smallStep = _mm_cmplt_ps (_mm_andnot_ps (signMask, _mm_sub_ps (x, previous)), _mm_set1_ps (0.001f));
        _mm_storeu_ps (io, simd::select (smallStep, direct, adaa));

        // Rare large jumps take the general form.
        const __m128 largeH = _mm_andnot_ps (smallStep, _mm_cmpge_ps (_mm_andnot_ps (signMask, h), _mm_set1_ps (0.25f)));
        if (const int lanes = _mm_movemask_ps (largeH))
        {
            alignas (16) float hs[4], ts[4];
            _mm_store_ps (hs, h);
            _mm_store_ps (ts, t);
            for (int k = 0; k < 4; ++k)
                if ((lanes >> k) & 1)
                    io[k] = (atanhFast (ts[k] * tanhFast (hs[k])) / hs[k] - d) * e;
        }

        x1 = last;
       #else
        for (int k = 0; k < 4; ++k)
            io[k] = process (io[k]);
       #endif
    }

    /** Processes n samples in place. */
    void processBlock (float* io, int n) noexcept
    {
        int k = 0;
        for (; k + 4 <= n; k += 4)
            processFour (io + k);
        for (; k < n; ++k)
            io[k] = process (io[k]);
    }

    void reset() noexcept { x1 = 0.0f; }
    bool isEnabled() const noexcept { return enabled; }

private:
    float g = 0.0f, b = 0.0f, d = 0.0f, e = 0.0f, x1 = 0.0f;
    bool enabled = false;
};

//==============================================================================
/** One step of the 32-bit xorshift generator (13, 17, 5); returns the new state. */
inline std::uint32_t xorshift32 (std::uint32_t& state) noexcept
{
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

/** The 32-bit xorshift generator behind the noise sources. */
struct XorShift32
{
    std::uint32_t state = 0xC0FFEE13u;

    float nextBipolar() noexcept
    {
        return (float) (std::int32_t) xorshift32 (state) * 4.656612873077392578125e-10f; // 2^-31
    }
};
} // namespace vantrel::dsp
