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
    // Outside the int range (and for NaN) the conversion below is undefined: such values come
    // only from a voice that has already gone non-finite, whose guard then clears it.
    if (! (std::abs (x) < 2147483520.0f))
        return x;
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
    // NaN passes through as NaN (the voice's guard must see it) without an undefined conversion
    // to int on the way.
    if (x != x)
        return x;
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
#if VANTREL_DSP_SSE2
namespace simd
{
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
} // namespace simd
#endif

//==============================================================================
// Four floats, or two doubles, handled as one vector (the compiler's portable vector extension).
using Float4 = float __attribute__ ((vector_size (16)));
using Double2 = double __attribute__ ((vector_size (16)));

inline Float4 splat (float v) noexcept { return Float4 { v, v, v, v }; }

/** True when any lane of a vector comparison's result is set. */
template <typename Mask>
inline bool anyLane (Mask mask) noexcept
{
   #if VANTREL_DSP_SSE2
    return _mm_movemask_ps ((__m128) mask) != 0;
   #else
    return (mask[0] | mask[1] | mask[2] | mask[3]) != 0;
   #endif
}

/** x clamped to lo..hi lane by lane; a lane that is not a number stays so. */
inline Float4 clamp4 (Float4 x, float lo, float hi) noexcept
{
   #if VANTREL_DSP_SSE2
    // The instructions return their second operand where either is not a number.
    return (Float4) _mm_min_ps (_mm_set1_ps (hi), _mm_max_ps (_mm_set1_ps (lo), (__m128) x));
   #else
    const Float4 l = splat (lo), h = splat (hi);
    x = x < l ? l : x;
    return x > h ? h : x;
   #endif
}

/** tanh as an odd rational function x P(x^2) / Q(x^2), within 4e-7 of tanh (relative, float
    rounding included) up to |x| = 9; beyond, tanh is within 3e-8 of 1 and the input is clamped
    there. No library call;
    tanh (0) is exactly 0. The polynomials are evaluated in Estrin's form, whose short dependency
    chains matter more than the operation count on the audio path. T is float or Float4. */
template <typename T>
inline void tanhRationalParts (T c, T& p, T& q) noexcept
{
    const T s = c * c;
    const T s2 = s * s;
    const T s4 = s2 * s2;
    p = c * ((0.99999997967f + 0.13381045595f * s) + s2 * (3.4956109187e-3f + 2.0609424693e-5f * s) + s4 * 1.3355078910e-8f);
    q = (1.0f + 0.46714361254f * s) + s2 * (2.5877071191e-2f + 3.2856706459e-4f * s) + s4 * 7.7767410004e-7f;
}

/** The rational tanh before its result is limited to -1..1 (it may pass 1 by a rounding error):
    what the saturating stages use where a few fewer steps on the path matter more. */
inline float tanhRatio (float x) noexcept
{
    float p, q;
    tanhRationalParts (std::clamp (x, -9.0f, 9.0f), p, q);
    return p / q;
}

/** tanhRatio of four values (the same arithmetic as tanhRatio on each). */
inline Float4 tanhRatio4 (Float4 x) noexcept
{
    Float4 p, q;
    tanhRationalParts (clamp4 (x, -9.0f, 9.0f), p, q);
    return p / q;
}

inline float fastTanh (float x) noexcept { return std::clamp (tanhRatio (x), -1.0f, 1.0f); }

/** fastTanh of four values (the same arithmetic as fastTanh on each). */
inline Float4 fastTanh4 (Float4 x) noexcept { return clamp4 (tanhRatio4 (x), -1.0f, 1.0f); }

/** fastTanh of two doubles at once (the same arithmetic as fastTanh on each). */
inline Double2 fastTanh2 (Double2 x) noexcept
{
    const Float4 t = fastTanh4 (Float4 { (float) x[0], (float) x[1], 0.0f, 0.0f });
    return Double2 { (double) t[0], (double) t[1] };
}

using Int4 = std::int32_t __attribute__ ((vector_size (16)));

/** exp2Fast of four values (the same arithmetic as exp2Fast on each). */
inline Float4 exp2Fast4 (Float4 x) noexcept
{
    x = clamp4 (x, -126.0f, 126.0f);
    const Float4 y = x + 0.5f;
    Float4 n = __builtin_convertvector (__builtin_convertvector (y, Int4), Float4);
    n += __builtin_convertvector (n > y, Float4); // a true lane is -1: truncation to floor
    const Float4 f = x - n;
    constexpr float k1 = 0.693147180559945f;
    constexpr float k2 = 0.240226506959101f;
    constexpr float k3 = 0.0555041086648216f;
    constexpr float k4 = 0.00961812910762848f;
    constexpr float k5 = 0.00133335581464284f;
    constexpr float k6 = 0.000154035303933816f;
    constexpr float k7 = 0.0000152527338040598f;
    const Float4 p = 1.0f + f * (k1 + f * (k2 + f * (k3 + f * (k4 + f * (k5 + f * (k6 + f * k7))))));
    const Int4 bits = (__builtin_convertvector (n, Int4) + 127) << 23;
    return p * (Float4) bits;
}

inline float absOf (float x) noexcept { return std::abs (x); }
inline Float4 absOf (Float4 x) noexcept { return x < 0.0f ? -x : x; }
inline float exp2Of (float x) noexcept { return exp2Fast (x); }
inline Float4 exp2Of (Float4 x) noexcept { return exp2Fast4 (x); }

/** Mean of tanh over the segment from u1 to u by the exact antiderivative difference, for
    segments of 1 or longer (shorter ones lose precision in the difference). With
    log cosh t = |t| - log 2 + log (1 + e^(-2|t|)) the difference is |u| - |u1| plus the log of
    a ratio within 1/2..2, taken as 2 atanh z with |z| <= 1/3 by its series; divided by a step of
    1 or more, float precision holds. T is float or Float4. */
template <typename T>
inline T tanhSegmentMeanExact (T u1, T u) noexcept
{
    const T a = absOf (u), b = absOf (u1);
    const T ea = exp2Of (-2.88539008178f * a), eb = exp2Of (-2.88539008178f * b); // e^(-2|t|)
    const T z = (ea - eb) / (2.0f + ea + eb);
    const T z2 = z * z;
    const T logRatio = 2.0f * z * (1.0f + z2 * (1.0f / 3.0f + z2 * (1.0f / 5.0f + z2 * (1.0f / 7.0f + z2 * (1.0f / 9.0f + z2 * (1.0f / 11.0f + z2 * (1.0f / 13.0f)))))));
    return ((a - b) + logRatio) / (u - u1);
}

/** Mean of tanh over a segment of squared length d2 around the midpoint whose tanh is t: the
    midpoint value plus the even Taylor terms of the mean, the sum over k of
    (d / 2)^2k / (2k + 1)! times the 2k-th derivative of tanh, each written in t, to k = 4. Within
    1e-6 of the exact mean for segments up to 1 long, and with full relative precision however small
    the segment or the values, as nothing is divided by the step. d2 = 0 gives t itself. T is float
    or Float4. */
template <typename T>
inline T tanhMeanFromMidpoint (T t, T d2) noexcept
{
    // The mean is t (1 + (1 - t^2) S), S the series in d^2 whose coefficients are polynomials in
    // t^2. Multiplied out it is t P(t^2) with P's coefficients from d^2 alone, so they are ready
    // before t is (t waits on a division) and P takes few dependent steps after it.
    const T e1 = d2, e2 = d2 * d2;
    const T e3 = e2 * d2, e4 = e2 * e2;
    const T s0 = (-1.0f / 12.0f) * e1 + (2.0f / 240.0f) * e2 + (-17.0f / 20160.0f) * e3 + (496.0f / 5806080.0f) * e4;
    const T s1 = (-3.0f / 240.0f) * e2 + (60.0f / 20160.0f) * e3 + (-3024.0f / 5806080.0f) * e4;
    const T s2 = (-45.0f / 20160.0f) * e3 + (5040.0f / 5806080.0f) * e4;
    const T s3 = (-2520.0f / 5806080.0f) * e4;
    const T t2 = t * t;
    const T t4 = t2 * t2;
    return t * (((1.0f + s0) + (s1 - s0) * t2) + t4 * (((s2 - s1) + (s3 - s2) * t2) - s3 * t4));
}

/** Means of tanh over four straight segments, from u1[i] to u[i]: the first-order anti-aliased
    tanh of four independent signals at once. Segments of 1 or longer (jumps, very hard drive)
    take the exact antiderivative difference. */
inline Float4 tanhSegmentMean4 (Float4 u1, Float4 u) noexcept
{
    const Float4 d = u - u1;
    const Float4 out = tanhMeanFromMidpoint (tanhRatio4 (0.5f * (u + u1)), d * d);
    const auto longStep = (d >= 1.0f) | (d <= -1.0f);
    if (anyLane (longStep))
        return longStep ? tanhSegmentMeanExact (u1, u) : out;
    return out;
}

/** One segment mean, with the same arithmetic as a lane of tanhSegmentMean4. */
inline float tanhSegmentMean (float u1, float u) noexcept
{
    const float d = u - u1;
    if (std::abs (d) >= 1.0f)
        return tanhSegmentMeanExact (u1, u);
    return tanhMeanFromMidpoint (tanhRatio (0.5f * (u + u1)), d * d);
}

/** Character saturator: a biased tanh with unity slope and zero output at 0, anti-aliased with its
    first antiderivative log cosh. The transfer is (tanh ((b + x) g) - tanh (b g)) cosh^2 (b g) / g,
    which becomes the identity as g goes to 0. The output is the curve's mean over the input's step
    (tanhSegmentMean's midpoint series, exact in relative terms at any gain, so a character ramp
    leaving 0 stays exact instead of drowning in the rounding noise that the 1 / g scale amplifies
    in the textbook difference of two log cosh values); steps below 0.001 take the curve's value
    at the new input, steps of 1 or more (in the curve's argument) the exact difference. */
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
            d = tanhRatio ((float) bg); // the same tanh as the samples use, so 0 maps to exactly 0
            const double c = std::cosh (bg);
            e = (float) (c * c / (double) g);
        }
    }

    float process (float x) noexcept
    {
        float y = x;
        if (enabled)
        {
            const float f = (b + x) * g, f1 = (b + x1) * g;
            const bool smallStep = std::abs (x - x1) < 0.001f;
            const float step = f - f1;
            float mean;
            if (! smallStep && std::abs (step) >= 1.0f)
                mean = tanhSegmentMeanExact (f1, f);
            else
                mean = tanhMeanFromMidpoint (tanhRatio (smallStep ? f : 0.5f * (f + f1)), smallStep ? 0.0f : step * step);
            y = (mean - d) * e;
        }
        x1 = x;
        return y;
    }

    /** Two stages (a left and right pair) held in vector lanes for a run of steps: loaded once,
        stepped any number of times, stored back. Steps give the same results as process on each
        stage. Valid while both stages are enabled, or both pass the signal unchanged. */
    struct PairRun
    {
        PairRun (AdaaTanhStage& left, AdaaTanhStage& right) noexcept
            : l (left), r (right), valid (left.enabled == right.enabled), passes (! left.enabled),
              x1 { left.x1, right.x1, 0.0f, 0.0f }, g { left.g, right.g, 1.0f, 1.0f }, b { left.b, right.b, 0.0f, 0.0f },
              d { left.d, right.d, 0.0f, 0.0f }, e { left.e, right.e, 0.0f, 0.0f }
        {
        }

        /** One step of the two lanes 0 (left) and 1 (right); lanes 2 and 3 are ignored. */
        Float4 process (Float4 x) noexcept
        {
            x[2] = x[3] = 0.0f;
            const Float4 y = passes ? x : shapeFour (x1, x, g, b, d, e);
            x1 = x;
            return y;
        }

        void store() noexcept
        {
            l.x1 = x1[0];
            r.x1 = x1[1];
        }

        AdaaTanhStage& l;
        AdaaTanhStage& r;
        const bool valid, passes;
        Float4 x1, g, b, d, e;
    };

    /** One step of two stages side by side (a left and right pair): the same results as process on
        each, computed as one vector. */
    static void processPair (AdaaTanhStage& l, AdaaTanhStage& r, float& xl, float& xr) noexcept
    {
        PairRun run (l, r);
        if (! run.valid)
        {
            xl = l.process (xl);
            xr = r.process (xr);
            return;
        }

        const Float4 y = run.process (Float4 { xl, xr, 0.0f, 0.0f });
        run.store();
        xl = y[0];
        xr = y[1];
    }

    /** Processes four consecutive samples in place. The stage has no feedback (each output depends
        on its input and the one before), so the four run side by side. */
    void processFour (float* io) noexcept
    {
        if (! enabled)
        {
            x1 = io[3];
            return;
        }

        Float4 x;
        std::memcpy (&x, io, sizeof (x));
        const Float4 previous { x1, io[0], io[1], io[2] };
        x1 = io[3];
        const Float4 y = shapeFour (previous, x, splat (g), splat (b), splat (d), splat (e));
        std::memcpy (io, &y, sizeof (y));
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
    // process for four lanes, each with its own previous input, settings and constants.
    static Float4 shapeFour (Float4 x1s, Float4 x, Float4 gv, Float4 bv, Float4 dv, Float4 ev) noexcept
    {
        const Float4 f = (bv + x) * gv, f1 = (bv + x1s) * gv;
        const Float4 dx = x - x1s;
        const auto smallStep = (dx < 0.001f) & (dx > -0.001f);
        const Float4 step = f - f1;
        const Float4 zero = splat (0.0f);
        Float4 mean = tanhMeanFromMidpoint (tanhRatio4 (smallStep ? f : 0.5f * (f + f1)), smallStep ? zero : step * step);

        const auto longStep = ~smallStep & ((step >= 1.0f) | (step <= -1.0f));
        if (anyLane (longStep))
            mean = longStep ? tanhSegmentMeanExact (f1, f) : mean;

        return (mean - dv) * ev;
    }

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
