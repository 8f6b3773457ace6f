#include "engine/effects/ModFx.h"

#include <algorithm>
#include <cmath>

namespace vantrel::dsp
{
namespace
{
inline constexpr Float4 splat4 (float v) noexcept { return Float4 { v, v, v, v }; }
inline constexpr Double2 splat2 (double v) noexcept { return Double2 { v, v }; }

// The kernels' constants as whole vectors. Reached through an opaque pointer, so that they are
// read from memory as operands: left to itself the compiler rebuilds every such constant from a
// scalar with a shuffle at each call (and spills them), which costs more than the arithmetic.
struct alignas (16) KernelConstants
{
    // fastSinPair
    Double2 inverseTwoPi = splat2 (1.0 / tone::twoPi), half = splat2 (0.5), minusHalf = splat2 (-0.5);
    Double2 twoPi = splat2 (tone::twoPi), quarterTurn = splat2 (0.5 * tone::pi), minusQuarterTurn = splat2 (-0.5 * tone::pi);
    Double2 pi = splat2 (tone::pi), minusPi = splat2 (-tone::pi), one = splat2 (1.0);
    Double2 s3 = splat2 (-1.0 / 6.0), s5 = splat2 (1.0 / 120.0), s7 = splat2 (-1.0 / 5040.0);
    Double2 s9 = splat2 (1.0 / 362880.0), s11 = splat2 (-1.0 / 39916800.0), s13 = splat2 (1.0 / 6227020800.0);
    // sweepCentre
    Float4 halfF = splat4 (0.5f), oneF = splat4 (1.0f);
    Float4 k1 = splat4 (0.693147180559945f), k2 = splat4 (0.240226506959101f), k3 = splat4 (0.0555041086648216f);
    Float4 k4 = splat4 (0.00961812910762848f), k5 = splat4 (0.00133335581464284f);
    Float4 k6 = splat4 (0.000154035303933816f), k7 = splat4 (0.0000152527338040598f);
    Int4 exponentBias { 127, 127, 127, 127 };
    // tanQuarter and the coefficients
    Float4 quarterPi = splat4 (static_cast<float> (0.25 * tone::pi));
    Float4 t945 = splat4 (945.0f), t105 = splat4 (105.0f), t15 = splat4 (15.0f), t420 = splat4 (420.0f);
};

constexpr KernelConstants kernelConstants{};

inline const KernelConstants& constants() noexcept
{
    const KernelConstants* p = &kernelConstants;
    asm ("" : "+r" (p));
    return *p;
}

// sin x of two arguments at once within about 1e-9 (tone::fastSin's method): reduced to -pi..pi by
// a rounded number of turns, folded into the quarter wave, then the Taylor series to x^13, here in
// Estrin's form (the LFO's value heads the chain that the phaser's next coefficients wait on).
inline Double2 fastSinPair (Double2 x) noexcept
{
    const auto& k = constants();
    const Double2 turns = x * k.inverseTwoPi;
    const Double2 rounded = turns + (turns >= 0.0 ? k.half : k.minusHalf);
   #if VANTREL_DSP_SSE2
    // Truncation toward zero (the LFO's turns stay far inside the int range).
    const auto whole = (Double2) _mm_cvtepi32_pd (_mm_cvttpd_epi32 ((__m128d) rounded));
   #else
    const Double2 whole { static_cast<double> (static_cast<long long> (rounded[0])),
                          static_cast<double> (static_cast<long long> (rounded[1])) };
   #endif
    x -= k.twoPi * whole;
    x = x > k.quarterTurn ? k.pi - x : (x < k.minusQuarterTurn ? k.minusPi - x : x);

    const Double2 z = x * x;
    const Double2 z2 = z * z;
    const Double2 z4 = z2 * z2;
    const Double2 low = (k.one + k.s3 * z) + z2 * (k.s5 + k.s7 * z);
    const Double2 high = (k.s9 + k.s11 * z) + z2 * k.s13;
    return x * (low + z4 * high);
}

// The same arithmetic for one argument.
inline double fastSinOne (double x) noexcept { return fastSinPair (Double2 { x, x })[0]; }

// tan x for |x| <= pi/4 by its [5/4] Pade approximant, within 1.4e-8 there (float rounding
// aside): x (945 - 105 x^2 + x^4) / (945 - 420 x^2 + 15 x^4).
inline Float4 tanQuarter (Float4 x) noexcept
{
    const auto& k = constants();
    const Float4 z = x * x;
    const Float4 numerator = x * (k.t945 + z * (z - k.t105));
    const Float4 denominator = k.t945 + z * (k.t15 * z - k.t420);
    return numerator / denominator;
}

// Lane-wise shuffles of the two channels' vectors (lane k of a channel's vector is its stage k).
#if VANTREL_DSP_SSE2
inline Float4 interleaveLow (Float4 a, Float4 b) noexcept { return (Float4) _mm_unpacklo_ps ((__m128) a, (__m128) b); }
inline Float4 interleaveHigh (Float4 a, Float4 b) noexcept { return (Float4) _mm_unpackhi_ps ((__m128) a, (__m128) b); }
inline Float4 upperHalf (Float4 a) noexcept { return (Float4) _mm_movehl_ps ((__m128) a, (__m128) a); }
inline Float4 lowHalves (Float4 a, Float4 b) noexcept { return (Float4) _mm_movelh_ps ((__m128) a, (__m128) b); }
inline Float4 highHalves (Float4 a, Float4 b) noexcept { return (Float4) _mm_movehl_ps ((__m128) b, (__m128) a); }
#else
inline Float4 interleaveLow (Float4 a, Float4 b) noexcept { return Float4 { a[0], b[0], a[1], b[1] }; }
inline Float4 interleaveHigh (Float4 a, Float4 b) noexcept { return Float4 { a[2], b[2], a[3], b[3] }; }
inline Float4 upperHalf (Float4 a) noexcept { return Float4 { a[2], a[3], a[2], a[3] }; }
inline Float4 lowHalves (Float4 a, Float4 b) noexcept { return Float4 { a[0], a[1], b[0], b[1] }; }
inline Float4 highHalves (Float4 a, Float4 b) noexcept { return Float4 { a[2], a[3], b[2], b[3] }; }
#endif

// The sweep's centre f0 = e^(depth 1.245 lfo + 6.765) Hz as a power of two; with depth 0..1 and
// the LFO within -1..1 the exponent stays within 7.9 .. 11.6.
inline float sweepExponent (float depth, float lfo) noexcept { return (depth * 1.245f * lfo + 6.765f) * 1.44269504089f; }

// 2^x of four values for the sweep's positive exponents (relative error about 2e-7): the nearest
// whole power and the Taylor series of 2^f, |f| <= 0.5, to f^7 in Estrin's form (short dependency
// chains: the phaser waits on this every sample).
inline Float4 sweepCentre (Float4 x) noexcept
{
    const auto& k = constants();
    const Int4 whole = __builtin_convertvector (x + k.halfF, Int4); // x > 0: truncation rounds to the nearest
    const Float4 f = x - __builtin_convertvector (whole, Float4);
    const Float4 f2 = f * f;
    const Float4 f4 = f2 * f2;
    const Float4 p = ((k.oneF + k.k1 * f) + f2 * (k.k2 + k.k3 * f)) + f4 * ((k.k4 + k.k5 * f) + f2 * (k.k6 + k.k7 * f));
    return p * (Float4) ((whole + k.exponentBias) << 23);
}

// The same arithmetic for one value.
inline float sweepCentre (float x) noexcept { return sweepCentre (splat4 (x))[0]; }
} // namespace

ModFx::ModFx()
{
    enableRamp.jumpTo (0.0f);
    mixRamp.jumpTo (0.5f);
    modeGain.jumpTo (1.0f);
    updateRateConstants();
}

void ModFx::updateRateConstants() noexcept
{
    lfoIncrement = tone::twoPi * static_cast<double> (rateHz) / rate;
    const double wPerHz = tone::pi / rate;
    stageW = Float4 { 0.5f, 0.85f, 1.2f, 1.6f } * static_cast<float> (wPerHz);
    minStageW = static_cast<float> (20.0 * wPerHz);
    maxStageW = static_cast<float> (0.45 * tone::pi);
}

void ModFx::prepare (double sampleRate, bool rightChannel)
{
    rate = sampleRate > 0.0 ? sampleRate : 44100.0;
    lfoOffset = rightChannel ? 0.5 * tone::pi : 0.0;
    updateRateConstants();
    // 40 ms of modulated delay plus room for the interpolation.
    delay.prepare (static_cast<int> (std::ceil (0.04 * rate)) + 4);
    chorusCoefficient = static_cast<float> (1.0 - std::exp (-tone::twoPi * 4000.0 / rate));
    const int steps = fadeLengthSamples (rate, 0.005);
    enableRamp.setLength (steps);
    mixRamp.setLength (steps);
    enableRamp.jumpTo (enableRamp.getTarget());
    mixRamp.jumpTo (mixRamp.getTarget());
    modeGain.setLength (fadeLengthSamples (rate, 0.0025));
    reset();
}

void ModFx::clearMemories() noexcept
{
    stageX1 = Float4 {};
    stageY1 = Float4 {};
    phaserFeedback = 0.0f;
    chorusMemory = 0.0f;
    needsReset = false;
}

void ModFx::reset() noexcept
{
    clearMemories();
    delay.clear();
    finishModeChange();
    tail = 0.0f;
    lfoPhase = 0.0;
    nextLfo = static_cast<float> (fastSinOne (lfoArgument()));
    lookAheadDepth = -1.0f;
    enableRamp.jumpTo (enabled ? 1.0f : 0.0f);
}

void ModFx::switchEnabled (bool shouldBeEnabled) noexcept
{
    enabled = shouldBeEnabled;
    if (enabled && needsReset)
        clearMemories();
    enableRamp.setTarget (enabled ? 1.0f : 0.0f);
    if (!enabled)
        needsReset = true;
}

void ModFx::changeMode (int newMode) noexcept
{
    if (newMode == getMode())
    {
        if (pendingMode >= 0 && newMode == mode)
        {
            // Back to the mode still sounding: fade it in again from where the fade-out is.
            pendingMode = -1;
            modeGain.setTarget (1.0f);
        }
        return;
    }

    pendingMode = newMode;
    if (enableRamp.getCurrent() == 0.0f) // nothing of the effect is heard yet, or any more
        finishModeChange();
    else
        modeGain.setTarget (0.0f);
}

void ModFx::finishModeChange() noexcept
{
    if (pendingMode >= 0)
    {
        mode = pendingMode;
        pendingMode = -1;
        // The new mode starts from rest (the delay line keeps its history).
        stageX1 = Float4 {};
        stageY1 = Float4 {};
        phaserFeedback = 0.0f;
        chorusMemory = 0.0f;
    }
    modeGain.jumpTo (1.0f);
}

inline Float4 ModFx::phaserCoefficients (float f0) const noexcept
{
    // a = (1 - tan w) / (1 + tan w) = tan (pi/4 - w), w = pi f / fs; with f clamped to 20 Hz ..
    // 0.45 fs the argument stays within -0.2 pi .. pi/4, where the rational form is exact to
    // float precision.
    const Float4 w = clamp4 (f0 * stageW, minStageW, maxStageW);
    return tanQuarter (constants().quarterPi - w);
}

float ModFx::processPhaser (float x, float lfo, bool ready) noexcept
{
    // Centre about 867 Hz, swept up to a factor of e^1.245 (about 3.5) each way; the four stages
    // sit at 0.5, 0.85, 1.2 and 1.6 times the centre and follow the LFO every sample.
    const Float4 a = ready ? lookAheadCoefficients : phaserCoefficients (sweepCentre (sweepExponent (depth, lfo)));

    // The memories' part of every stage first (x1 + a y1, all four at once): the input then
    // passes a multiply and a subtraction per stage.
    const Float4 p = stageX1 + a * stageY1;
    const float u = x + feedback * phaserFeedback;
    const float y0 = p[0] - a[0] * u;
    const float y1 = p[1] - a[1] * y0;
    const float y2 = p[2] - a[2] * y1;
    const float y3 = p[3] - a[3] * y2;
    stageX1 = Float4 { u, y0, y1, y2 };
    stageY1 = Float4 { y0, y1, y2, y3 };
    phaserFeedback = y3;

    // The next sample's coefficients, while the chain above runs.
    lookAheadCoefficients = phaserCoefficients (sweepCentre (sweepExponent (depth, nextLfo)));
    lookAheadDepth = depth;

    // The dry signal belongs to the wet one: the sum makes the notches.
    return y3 + x;
}

inline void ModFx::processPhaserPair (ModFx& l, ModFx& r, float xl, float xr, float lfoL, float lfoR, bool readyL, bool readyR,
                               float& wl, float& wr) noexcept
{
    // processPhaser on both channels with the same arithmetic per lane: lanes 0 and 1 of the
    // chain's vectors hold left and right.
    Float4 al = l.lookAheadCoefficients, ar = r.lookAheadCoefficients;
    if (!(readyL && readyR))
    {
        const Float4 f0 = sweepCentre (Float4 { sweepExponent (l.depth, lfoL), sweepExponent (r.depth, lfoR), 8.0f, 8.0f });
        if (!readyL)
            al = l.phaserCoefficients (f0[0]);
        if (!readyR)
            ar = r.phaserCoefficients (f0[1]);
    }
    const Float4 pl = l.stageX1 + al * l.stageY1;
    const Float4 pr = r.stageX1 + ar * r.stageY1;

    // Stage by stage as (left, right) pairs in the low lanes.
    const Float4 p01 = interleaveLow (pl, pr), p23 = interleaveHigh (pl, pr);
    const Float4 a01 = interleaveLow (al, ar), a23 = interleaveHigh (al, ar);
    const Float4 u = Float4 { xl, xr, 0.0f, 0.0f } + Float4 { l.feedback, r.feedback, 0.0f, 0.0f } * Float4 { l.phaserFeedback, r.phaserFeedback, 0.0f, 0.0f };
    const Float4 y0 = p01 - a01 * u;
    const Float4 y1 = upperHalf (p01) - upperHalf (a01) * y0;
    const Float4 y2 = p23 - a23 * y1;
    const Float4 y3 = upperHalf (p23) - upperHalf (a23) * y2;

    const Float4 uy0 = interleaveLow (u, y0);   // uL y0L uR y0R
    const Float4 y12 = interleaveLow (y1, y2);  // y1L y2L y1R y2R
    const Float4 y01 = interleaveLow (y0, y1);  // y0L y1L y0R y1R
    const Float4 y23 = interleaveLow (y2, y3);  // y2L y3L y2R y3R
    l.stageX1 = lowHalves (uy0, y12);
    r.stageX1 = highHalves (uy0, y12);
    l.stageY1 = lowHalves (y01, y23);
    r.stageY1 = highHalves (y01, y23);
    l.phaserFeedback = y3[0];
    r.phaserFeedback = y3[1];

    // Both channels' next coefficients at once.
    const Float4 next = sweepCentre (Float4 { sweepExponent (l.depth, l.nextLfo), sweepExponent (r.depth, r.nextLfo), 8.0f, 8.0f });
    l.lookAheadCoefficients = l.phaserCoefficients (next[0]);
    r.lookAheadCoefficients = r.phaserCoefficients (next[1]);
    l.lookAheadDepth = l.depth;
    r.lookAheadDepth = r.depth;

    wl = y3[0] + xl;
    wr = y3[1] + xr;
}

inline bool ModFx::beginSample (float x, Step& step) noexcept
{
    step.e = enableRamp.next();
    step.m = mixRamp.next();
    if (step.e * step.m <= 1.0e-7f && !enabled)
    {
        tail *= 0.995f;
        if (needsReset)
            clearMemories();
        if (pendingMode >= 0)
            finishModeChange();
        delay.write (x);
        return false;
    }

    step.g = modeGain.next();
    if (pendingMode >= 0 && step.g == 0.0f)
    {
        finishModeChange();
        modeGain.jumpTo (0.0f);
        modeGain.setTarget (1.0f);
    }

    tail = std::max (tail * 0.995f, std::abs (x));
    return true;
}

inline float ModFx::stepLfo() noexcept
{
    const float lfo = nextLfo;
    lfoPhase += lfoIncrement;
    if (lfoPhase >= tone::twoPi)
        lfoPhase -= tone::twoPi;
    lookAheadDepth = -1.0f;
    return lfo;
}

float ModFx::wetSignal (float x, float lfo, const Step& step, bool ready) noexcept
{
    switch (mode)
    {
        case chorus:
        {
            // 18 +- 8 ms, darkened at 4 kHz and gently saturated.
            const auto d = static_cast<float> ((static_cast<double> (depth) * 8.0 * lfo + 18.0) * 0.001 * rate);
            const float r = delay.read (d);
            delay.write (x);
            chorusMemory += (r - chorusMemory) * chorusCoefficient;
            return 0.85f * fastTanh (1.2f * chorusMemory);
        }
        case flanger:
        {
            // 4 +- 3.5 ms; the feedback passes a tanh, so it stays bounded. It is written in with
            // the enable and mode fades, so the line's content turns from the dry history into the
            // flanger's own (and back) without a step that the read would meet a delay later.
            const auto d = static_cast<float> ((static_cast<double> (depth) * 3.5 * lfo + 4.0) * 0.001 * rate);
            const float wet = delay.read (d);
            delay.write (step.e * step.g * fastTanh (wet * feedback) + x);
            return wet;
        }
        case phaser:
        {
            const float wet = processPhaser (x, lfo, ready);
            delay.write (x);
            return wet;
        }
        default:
            delay.write (x);
            return 0.0f;
    }
}

inline float ModFx::finishSample (float x, float wet, const Step& step) noexcept
{
    const float out = x + step.e * step.m * step.g * (wet - x);
    tail = std::max (tail, std::abs (out));
    if (!enabled && ! enableRamp.isRamping() && needsReset)
        clearMemories();
    return out;
}

float ModFx::process (float x) noexcept
{
    Step step;
    if (!beginSample (x, step))
        return x;
    const bool ready = lookAheadReady();
    const float lfo = stepLfo();
    nextLfo = static_cast<float> (fastSinOne (lfoArgument()));
    return finishSample (x, wetSignal (x, lfo, step, ready), step);
}

void ModFx::processPair (ModFx& l, ModFx& r, float& xl, float& xr) noexcept
{
    Step sl, sr;
    const bool runL = l.beginSample (xl, sl);
    const bool runR = r.beginSample (xr, sr);
    if (!runL && !runR)
        return;

    const bool readyL = l.lookAheadReady(), readyR = r.lookAheadReady();
    const float lfoL = runL ? l.stepLfo() : 0.0f;
    const float lfoR = runR ? r.stepLfo() : 0.0f;
    // One evaluation gives both channels' next LFO values (the right one a quarter cycle ahead);
    // a silent channel's phase has not moved, so its value comes out as it was.
    const Double2 next = fastSinPair (Double2 { l.lfoArgument(), r.lfoArgument() });
    l.nextLfo = static_cast<float> (next[0]);
    r.nextLfo = static_cast<float> (next[1]);

    if (runL && runR && l.mode == phaser && r.mode == phaser)
    {
        float wl, wr;
        processPhaserPair (l, r, xl, xr, lfoL, lfoR, readyL, readyR, wl, wr);
        l.delay.write (xl);
        r.delay.write (xr);
        xl = l.finishSample (xl, wl, sl);
        xr = r.finishSample (xr, wr, sr);
        return;
    }

    if (runL)
        xl = l.finishSample (xl, l.wetSignal (xl, lfoL, sl, readyL), sl);
    if (runR)
        xr = r.finishSample (xr, r.wetSignal (xr, lfoR, sr, readyR), sr);
}

float ModFx::syncedRate (double tempoBpm, int divisionIndex) noexcept
{
    if (!(tempoBpm > 0.0))
        return 0.6f;
    static constexpr std::array<double, 7> beats{ 1.0, 2.0 / 3.0, 0.5, 1.0 / 3.0, 0.25, 1.0 / 6.0, 0.125 };
    const double b = divisionIndex >= 0 && divisionIndex < static_cast<int> (beats.size())
                         ? beats[static_cast<size_t> (divisionIndex)]
                         : 1.0;
    return static_cast<float> (std::clamp (tempoBpm / 60.0 / b, 0.05, 8.0));
}
} // namespace vantrel::dsp
