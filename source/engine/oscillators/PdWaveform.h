#pragma once

#include "engine/DspPrimitives.h"

namespace vantrel::dsp
{
/** Wave indices of the oscillator and sub wave choices. */
enum PdWave
{
    pdSaw = 0,
    pdSquare,
    pdPulse,
    pdSinePulse,
    pdHalfSine,
    pdResSaw,
    pdResTriangle,
    pdResTrapezoid,
    pdPwm,
    pdResPulse,
    numPdWaves
};

/** One sample of a phase-distortion shape at phase 0..1 with the distortion amount dcw (0..1);
    resonanceRatio sets how far the resonant shapes climb (the voices use 16). Pure and
    thread-safe: the editor's visualisers call it on the message thread. */
inline float renderPdWaveform (int shape, float phase, float dcw, float resonanceRatio) noexcept;

/** Gains that give every shape at full distortion the loudness (RMS) of the full saw. The table is
    built by the first call; the engine calls it while it is constructed, so the audio thread only
    ever reads it. */
const float* waveLoudnessGains() noexcept;

#if VANTREL_DSP_SSE2
/** The vector constants of the four-sample shapes. They live in memory, defined out of line where
    the shapes are not compiled, so the shapes read each with one load: for a constant it can see,
    the compiler's default x86-64 tuning builds the vector from a scalar with a shuffle at every
    use, a quarter of the shapes' instructions. */
struct PdVectorConstants
{
    Float4 half, quarter, one, two, minusOne, signMask, c1, c3, c5, c7, c9;
};

extern const PdVectorConstants pdVectorConstants;
#endif

//==============================================================================
/** A shape with everything that depends only on the distortion amount worked out, so a core that
    keeps its shape and amount evaluates each sample without divisions. */
struct PdShape
{
    int shape = -1;
    float dcw = -1.0f, resonanceRatio = 0.0f;
    float a = 0.0f, c = 0.0f, r = 1.0f;
    bool plainCosine = false;

    void prepare (int newShape, float newDcw, float newResonanceRatio) noexcept
    {
        shape = newShape;
        dcw = newDcw;
        resonanceRatio = newResonanceRatio;
        const float d = std::clamp (newDcw, 0.0f, 1.0f);
        plainCosine = d == 0.0f && (unsigned) shape <= (unsigned) pdHalfSine;
        r = std::max ((newResonanceRatio - 1.0f) * d + 1.0f, 1.0f);

        switch (shape)
        {
            case pdSaw:
            case pdSinePulse:
            {
                // The knee m: the first half of the cosine is read within the first m of the cycle.
                const float m = std::clamp (0.5f - (shape == pdSaw ? 0.5f : 0.49f) * d, 0.01f, 0.5f);
                a = (0.5f - m) / m;
                c = (0.5f - m) / (1.0f - m);
                break;
            }
            case pdSquare:
            {
                const float q = std::clamp (std::sqrt (std::sqrt (d)), 0.0f, 0.999f);
                a = q / (1.0f - q);
                break;
            }
            case pdPulse:
            {
                const float t = std::clamp (d, 0.0f, 0.99f);
                a = t / (1.0f - t);
                break;
            }
            case pdHalfSine:
                a = 0.5f / std::clamp (0.5f - 0.5f * d, 0.01f, 0.5f);
                break;
            default:
                break;
        }
    }

    /** Prepares only when shape or amount differ from the prepared ones. */
    void update (int newShape, float newDcw, float newResonanceRatio) noexcept
    {
        if (newShape != shape || newDcw != dcw || newResonanceRatio != resonanceRatio)
            prepare (newShape, newDcw, newResonanceRatio);
    }

   #if VANTREL_DSP_SSE2
    /** sin (2 pi x) for four values of at least -0.5: simd::sin2Pi, whose range reduction floors
        x + 0.5; for a value that is not negative the floor is the truncation, so the correction
        for negative values is left out (same results). Every shape reads its sine or cosine at a
        non-negative bent phase. */
    static __m128 sin2PiFromMinusHalf (__m128 x) noexcept
    {
        const auto& k = pdVectorConstants;
        const __m128 half = (__m128) k.half, signMask = (__m128) k.signMask;
        x = _mm_sub_ps (x, _mm_cvtepi32_ps (_mm_cvttps_epi32 (_mm_add_ps (x, half))));
        const __m128 ax = _mm_andnot_ps (signMask, x);
        const __m128 folded = _mm_min_ps (ax, _mm_sub_ps (half, ax));
        const __m128 s = _mm_or_ps (folded, _mm_and_ps (x, signMask));
        const __m128 z = _mm_mul_ps (s, s);
        const __m128 z2 = _mm_mul_ps (z, z);
        const __m128 low = _mm_add_ps ((__m128) k.c1, _mm_mul_ps ((__m128) k.c3, z));
        const __m128 mid = _mm_add_ps ((__m128) k.c5, _mm_mul_ps ((__m128) k.c7, z));
        const __m128 high = _mm_add_ps (mid, _mm_mul_ps (z2, (__m128) k.c9));
        return _mm_mul_ps (s, _mm_add_ps (low, _mm_mul_ps (z2, high)));
    }

    /** cos (2 pi x) for four values of at least -0.25. */
    static __m128 cos2PiFromMinusQuarter (__m128 x) noexcept { return sin2PiFromMinusHalf (_mm_add_ps (x, (__m128) pdVectorConstants.quarter)); }

    /** Four samples at phases 0..1 at once, in and out of registers: the shape is chosen once, and
        the four evaluations are independent of each other, so they overlap. */
    __m128 evaluate4 (__m128 x) const noexcept
    {
        if (plainCosine)
            return cos2PiFromMinusQuarter (shape == pdSinePulse ? _mm_add_ps (x, x) : x);

        return shapeFour (shape, _mm_set1_ps (a), _mm_set1_ps (c), _mm_set1_ps (r), x);
    }

    /** Four samples at phases 0..1, each with its own distortion amount: the values of four shapes
        prepared with those amounts (a moving envelope changes the amount at every step). */
    static __m128 evaluate4 (int shape, __m128 dcw, float resonanceRatio, __m128 x) noexcept
    {
        const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps (1.0f), half = _mm_set1_ps (0.5f);
        auto clamp = [] (__m128 v, float lo, float hi) { return _mm_min_ps (_mm_max_ps (_mm_set1_ps (lo), v), _mm_set1_ps (hi)); };
        const __m128 d = clamp (dcw, 0.0f, 1.0f);
        __m128 av = zero, cv = zero;

        switch (shape)
        {
            case pdSaw:
            case pdSinePulse:
            {
                const __m128 m = clamp (_mm_sub_ps (half, _mm_mul_ps (_mm_set1_ps (shape == pdSaw ? 0.5f : 0.49f), d)), 0.01f, 0.5f);
                av = _mm_div_ps (_mm_sub_ps (half, m), m);
                cv = _mm_div_ps (_mm_sub_ps (half, m), _mm_sub_ps (one, m));
                break;
            }
            case pdSquare:
            {
                const __m128 q = clamp (_mm_sqrt_ps (_mm_sqrt_ps (d)), 0.0f, 0.999f);
                av = _mm_div_ps (q, _mm_sub_ps (one, q));
                break;
            }
            case pdPulse:
            {
                const __m128 t = clamp (d, 0.0f, 0.99f);
                av = _mm_div_ps (t, _mm_sub_ps (one, t));
                break;
            }
            case pdHalfSine:
                av = _mm_div_ps (half, clamp (_mm_sub_ps (half, _mm_mul_ps (half, d)), 0.01f, 0.5f));
                break;
            default:
                break;
        }

        const __m128 rv = _mm_max_ps (_mm_add_ps (_mm_mul_ps (_mm_set1_ps (resonanceRatio - 1.0f), d), one), one);
        const __m128 y = shapeFour (shape, av, cv, rv, x);

        // At no distortion the cosine family reads a plain cosine; the shaped formulas give exactly
        // that for all of them but the square.
        if (shape == pdSquare)
        {
            const __m128 plain = _mm_cmpeq_ps (d, zero);
            if (_mm_movemask_ps (plain) != 0)
                return simd::select (plain, cos2PiFromMinusQuarter (x), y);
        }

        return y;
    }

    /** The shape's formula at four phases with its amounts per lane. */
    static __m128 shapeFour (int shape, __m128 av, __m128 cv, __m128 rv, __m128 x) noexcept
    {
        using simd::select;
        const auto cos2Pi = cos2PiFromMinusQuarter;
        const auto sin2Pi = sin2PiFromMinusHalf;
        const auto& constants = pdVectorConstants;
        const __m128 one = (__m128) constants.one, half = (__m128) constants.half, two = (__m128) constants.two;
        const __m128 k = _mm_sub_ps (one, x);

        switch (shape)
        {
            case pdSaw: return cos2Pi (_mm_add_ps (x, _mm_min_ps (_mm_mul_ps (av, x), _mm_mul_ps (cv, k))));
            case pdSinePulse: return cos2Pi (_mm_mul_ps (two, _mm_add_ps (x, _mm_min_ps (_mm_mul_ps (av, x), _mm_mul_ps (cv, k)))));
            case pdSquare:
            {
                const __m128 t = _mm_add_ps (_mm_mul_ps (two, x), one); // positive: its floor is its truncation
                const __m128 h = _mm_sub_ps (t, _mm_cvtepi32_ps (_mm_cvttps_epi32 (t)));
                const __m128 upper = _mm_and_ps (_mm_cmpge_ps (x, half), one);
                const __m128 phi = _mm_add_ps (_mm_sub_ps (h, _mm_min_ps (_mm_mul_ps (av, _mm_sub_ps (one, h)), h)), upper);
                return cos2Pi (_mm_mul_ps (half, phi));
            }
            case pdPulse: return cos2Pi (_mm_sub_ps (x, _mm_min_ps (_mm_mul_ps (av, k), x)));
            case pdHalfSine:
            {
                const __m128 late = _mm_min_ps (_mm_add_ps (half, _mm_mul_ps (_mm_sub_ps (x, half), av)), one);
                return cos2Pi (select (_mm_cmplt_ps (x, half), x, late));
            }
            case pdResSaw: return _mm_sub_ps (one, _mm_mul_ps (_mm_sub_ps (one, cos2Pi (_mm_mul_ps (rv, x))), k));
            case pdResTriangle:
            {
                const __m128 w = select (_mm_cmplt_ps (x, half), _mm_add_ps (x, x), _mm_mul_ps (two, k));
                const __m128 bump = _mm_add_ps (_mm_mul_ps (half, cos2Pi (_mm_mul_ps (rv, x))), half);
                return _mm_sub_ps (_mm_mul_ps (_mm_mul_ps (two, w), bump), one);
            }
            case pdResTrapezoid: return _mm_mul_ps (sin2Pi (_mm_mul_ps (rv, x)), _mm_min_ps (_mm_mul_ps (two, k), one));
            case pdPwm: return select (_mm_cmplt_ps (x, half), one, (__m128) constants.minusOne);
            case pdResPulse: return _mm_mul_ps (_mm_mul_ps (sin2Pi (_mm_mul_ps (rv, x)), k), k); // (s k) k, as one at a time
            default: return _mm_setzero_ps();
        }
    }
   #endif

    /** Four samples at once (the same values as four single evaluations). */
    void evaluateFour (const float* p, float* out) const noexcept
    {
       #if VANTREL_DSP_SSE2
        _mm_storeu_ps (out, evaluate4 (_mm_loadu_ps (p)));
       #else
        for (int i = 0; i < 4; ++i)
            out[i] = (*this) (p[i]);
       #endif
    }

    float operator() (float p) const noexcept
    {
        if (plainCosine)
            return cos2Pi (shape == pdSinePulse ? 2.0f * p : p);

        const float k = 1.0f - p;

        switch (shape)
        {
            case pdSaw: return cos2Pi (p + std::min (a * p, c * k));
            case pdSquare:
            {
                const float h = fractionalPart (2.0f * p + 1.0f);
                const float phi = h - std::min (a * (1.0f - h), h) + (p >= 0.5f ? 1.0f : 0.0f);
                return cos2Pi (0.5f * phi);
            }
            case pdPulse: return cos2Pi (p - std::min (a * k, p));
            case pdSinePulse: return cos2Pi (2.0f * (p + std::min (a * p, c * k)));
            case pdHalfSine: return cos2Pi (p < 0.5f ? p : std::min (0.5f + (p - 0.5f) * a, 1.0f));
            case pdResSaw: return 1.0f - (1.0f - cos2Pi (r * p)) * k;
            case pdResTriangle:
            {
                const float w = p < 0.5f ? 2.0f * p : 2.0f - 2.0f * p;
                return 2.0f * w * (0.5f * cos2Pi (r * p) + 0.5f) - 1.0f;
            }
            case pdResTrapezoid: return sin2Pi (r * p) * std::min (2.0f * k, 1.0f);
            case pdPwm: return p < 0.5f ? 1.0f : -1.0f;
            case pdResPulse: return sin2Pi (r * p) * k * k;
            default: return 0.0f;
        }
    }
};

inline float renderPdWaveform (int shape, float p, float dcw, float resonanceRatio) noexcept
{
    PdShape prepared;
    prepared.prepare (shape, dcw, resonanceRatio);
    return prepared (p);
}
} // namespace vantrel::dsp
