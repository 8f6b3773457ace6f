#include "engine/effects/DriveShaper.h"

#include "engine/effects/ToneMath.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>




namespace vantrel::dsp
{
namespace
{
// The curves ease in over this many dB above 0 dB.
constexpr double engageDb = 1.0;

// Diode clipper: a series resistor into an anti-parallel diode pair, the node
// voltage v solving
//     v + c (e^(v/Vf) - 1) - c (e^(-v/Vr) - 1) = u.
// The reverse diode has 1/0.7 of the forward diode's thermal voltage, so the
// negative half clips later and softer than the positive half (even
// harmonics). The constants put the forward knee near 0.35 of the driven
// input, so drive pushes the signal ever deeper into the exponential region.
// Drive only scales the clipper's input and output, so one table serves every drive.
constexpr float diodeC = 0.0018f;
constexpr float diodeVf = 0.1f;
constexpr float diodeVr = diodeVf / 0.7f;
// Small-signal slope of the clipper, 1 / (1 + c/Vf + c/Vr): dividing by it
// gives the curve unity gain around 0, like the soft curve.
constexpr float diodeSmallSignal = 1.0f / (1.0f + diodeC / diodeVf + diodeC / diodeVr);

// The clipper's node voltage by Newton's method in double, run to convergence; used to build the
// table below, once, when the first shaper is made.
double solveDiodeNode (double u) noexcept
{
    if (u == 0.0)
        return 0.0;
    const double c = diodeC, vf = diodeVf, vr = diodeVr;
    // Start from a smooth blend of the two asymptotes: v = u for small inputs, v = V log(1 + |u|/c)
    // for large ones.
    const double au = std::abs (u);
    const double asym = (u > 0.0 ? vf : vr) * std::log1p (au / c);
    double v = std::copysign (au * asym / std::sqrt (au * au + asym * asym), u);
    for (int i = 0; i < 60; ++i)
    {
        const double ef = std::exp (v / vf);
        const double er = std::exp (-v / vr);
        const double step = (v + c * (ef - 1.0) - c * (er - 1.0) - u) / (1.0 + (c / vf) * ef + (c / vr) * er);
        v -= step;
        if (std::abs (step) < 1.0e-15)
            break;
    }
    return v;
}

// The node voltage as a function of the driven input, tabulated on -16..16 in steps of 1/32 with
// its slope, and read by cubic Hermite interpolation (within about 1e-7 of the solution). Beyond
// the table one diode conducts alone and v = V log((|u| - v) / c) converges in two steps.
class DiodeTable
{
public:
    DiodeTable()
    {
        for (int i = 0; i < size; ++i)
        {
            const double u = -range + static_cast<double> (i) / perUnit;
            const double v = solveDiodeNode (u);
            const double slope =
                1.0
                / (1.0 + (diodeC / diodeVf) * std::exp (v / diodeVf) + (diodeC / diodeVr) * std::exp (-v / diodeVr));
            values[static_cast<size_t> (i)] = static_cast<float> (v);
            slopes[static_cast<size_t> (i)] = static_cast<float> (slope / perUnit);
        }
    }

    float node (float u) const noexcept
    {
        if (std::abs (u) < static_cast<float> (range))
        {
            const float t = (u + static_cast<float> (range)) * static_cast<float> (perUnit);
            const int i = std::min (static_cast<int> (t), size - 2);
            const float f = t - static_cast<float> (i);
            const auto k = static_cast<size_t> (i);
            const float y0 = values[k], y1 = values[k + 1];
            const float d0 = slopes[k], d1 = slopes[k + 1];
            const float f2 = f * f;
            const float f3 = f2 * f;
            return (2.0f * f3 - 3.0f * f2 + 1.0f) * y0 + (f3 - 2.0f * f2 + f) * d0 + (3.0f * f2 - 2.0f * f3) * y1
                   + (f3 - f2) * d1;
        }
        const float a = std::min (std::abs (u), 1.0e12f);
        const float vt = u > 0.0f ? diodeVf : diodeVr;
        float v = vt * std::log (a / diodeC);
        v = vt * std::log ((a - v) / diodeC);
        v = vt * std::log ((a - v) / diodeC);
        return std::copysign (v, u);
    }

private:
    static constexpr int range = 16;
    static constexpr int perUnit = 32;
    static constexpr int size = 2 * range * perUnit + 1;
    std::array<float, size> values{};
    std::array<float, size> slopes{};
};

// Built when first asked for, not when the program loads (a host that only scans the plug-in never
// needs it); every shaper asks for it when it is made, so it is built before any audio runs.
const DiodeTable& diodeTable() noexcept
{
    static const DiodeTable table;
    return table;
}

// The diode curve at drive gain a: the clipper driven by a x, scaled back by
// a so that the small-signal gain is 1 at every drive.
double diodeCurve (double a, double x) noexcept
{
    const auto u = static_cast<float> (a * x);
    return static_cast<double> (diodeTable().node (u)) / (a * static_cast<double> (diodeSmallSignal));
}

double foldGainFor (double a) noexcept
{
    return 6.0 * (a - 1.0) + 1.0;
}

// The stage's static curve of a mode at drive gain a (above 0 dB): tanh(a x)/a, the diode clipper
// scaled back by a, or 0.7 sin(a' x). The diode is played exactly so; the soft and fold curves are
// played anti-aliased, which for a slowly moving input is this curve.
double staticCurve (int mode, double a, double x) noexcept
{
    switch (mode)
    {
        case DriveShaper::soft: return std::tanh (a * x) / a;
        case DriveShaper::diode: return diodeCurve (a, x);
        case DriveShaper::fold: return 0.7 * std::sin (foldGainFor (a) * x);
        default: return x;
    }
}

// A curve eased in over the first decibel of drive: the weight w rises from 0 at 0 dB to 1.
float easeIn (double x, double curve, double w) noexcept
{
    return static_cast<float> (x + w * (curve - x));
}

} // namespace

DriveShaper::DriveShaper()
{
    diodeTable();
}

void DriveShaper::prepare (double rate)
{
    length = fadeLengthSamples (rate > 0.0 ? rate : 44100.0, 0.005);
    clear();
}

void DriveShaper::clear()
{
    x1 = 0.0f;
    lastOut = 0.0f;
    remaining = 0;
    queuedMode = -1;
    previousMode = mode;
    foldCache.valid = false;
}

void DriveShaper::setMode (int newMode)
{
    if (newMode == mode)
    {
        queuedMode = -1;
        return;
    }
    if (remaining > 0)
    {
        queuedMode = newMode;
        return;
    }
    previousMode = mode;
    mode = newMode;
    remaining = length;
}

void DriveShaper::setModeImmediately (int newMode)
{
    mode = newMode;
    previousMode = newMode;
    remaining = 0;
    queuedMode = -1;
}

void DriveShaper::setDriveDb (float db)
{
    db = std::clamp (db, 0.0f, maxDriveDb);
    if (std::abs (db - driveDb) < 0.001f)
        return;
    driveDb = db;
    gain = tone::dbToGain (db);
    gainF = static_cast<float> (gain);
    invGain = static_cast<float> (1.0 / gain);
    foldGain = foldGainFor (gain);
    engage = std::min (1.0, static_cast<double> (db) / engageDb);
    engageF = static_cast<float> (engage);
    foldCache.valid = false;
}

double DriveShaper::softCurve (double x)
{
    // Anti-aliased tanh(a x) / a: the mean of the curve over the input's step.
    return static_cast<double> (tanhSegmentMean (gainF * x1, gainF * static_cast<float> (x)) * invGain);
}

double DriveShaper::foldCurve (double x)
{
    // First-order anti-aliased 0.7 sin(a' x), a' = 6 (a - 1) + 1.
    const double u = foldGain * x;
    const double u1 = foldGain * x1;
    auto& c = foldCache;
    const double C = std::cos (u);
    double C1;
    if (c.valid && c.argument == u1)
        C1 = c.value;
    else
        C1 = std::cos (u1);
    c = { u, C, true };
    if (std::abs (u - u1) < 1.0e-4)
        return staticCurve (fold, gain, x);
    return 0.7 * (C1 - C) / (u - u1);
}

float DriveShaper::shape (int whichMode, float xf)
{
    if (isBypass (gain))
        return xf;
    const double x = xf;
    double curve;
    switch (whichMode)
    {
        case soft: curve = softCurve (x); break;
        case diode: curve = staticCurve (diode, gain, x); break; // memoryless: the static curve itself
        case fold: curve = foldCurve (x); break;
        default: return xf;
    }
    return easeIn (x, curve, engage);
}

float DriveShaper::process (float x)
{
    float y;
    if (remaining <= 0)
    {
        y = shape (mode, x);
    }
    else
    {
        const float c = shape (mode, x);
        const float p = shape (previousMode, x);
        const float m = 1.0f - static_cast<float> (remaining) / static_cast<float> (length);
        y = (1.0f - m) * p + m * c;
        // A fold curve can sit far from a soft one at high drive: keep the
        // crossfade from stepping.
        y = std::clamp (y, lastOut - 0.3f, lastOut + 0.3f);
        --remaining;
        if (remaining == 0 && queuedMode >= 0)
        {
            const int next = queuedMode;
            queuedMode = -1;
            if (next != mode)
            {
                previousMode = mode;
                mode = next;
                remaining = length;
            }
        }
    }
    lastOut = y;
    x1 = x;
    return y;
}

void DriveShaper::processFour (float* io)
{
    if (mode != soft || remaining > 0 || isBypass (gain))
    {
        for (int k = 0; k < 4; ++k)
            io[k] = process (io[k]);
        return;
    }

    Float4 x;
    std::memcpy (&x, io, sizeof (x));
    const Float4 previous { x1, io[0], io[1], io[2] };
    const Float4 mean = tanhSegmentMean4 (gainF * previous, gainF * x);
    const Float4 y = x + engageF * (mean * invGain - x);
    std::memcpy (io, &y, sizeof (y));
    lastOut = y[3];
    x1 = x[3];
}

template <std::size_t count>
void DriveShaper::processLanes (DriveShaper* const (&shapers)[count], float (&io)[count])
{
    static_assert (count >= 1 && count <= 4, "one vector holds up to four shapers");
    bool together = true;
    for (auto* s : shapers)
        together = together && s->mode == soft && s->remaining <= 0 && !isBypass (s->gain);
    if (!together)
    {
        for (std::size_t i = 0; i < count; ++i)
            io[i] = shapers[i]->process (io[i]);
        return;
    }

    // Lanes past count repeat the last shaper and are ignored.
    const auto lane = [] (std::size_t i) { return std::min (i, count - 1); };
    const auto gather = [&] (auto value) {
        return Float4{ value (lane (0)), value (lane (1)), value (lane (2)), value (lane (3)) };
    };
    const Float4 u1 = gather ([&] (std::size_t i) { return shapers[i]->gainF * shapers[i]->x1; });
    const Float4 u = gather ([&] (std::size_t i) { return shapers[i]->gainF * io[i]; });
    const Float4 mean = tanhSegmentMean4 (u1, u);
    for (std::size_t i = 0; i < count; ++i)
    {
        auto& s = *shapers[i];
        const float x = io[i];
        const float y = x + s.engageF * (mean[i] * s.invGain - x);
        s.lastOut = y;
        s.x1 = x;
        io[i] = y;
    }
}

template void DriveShaper::processLanes<2> (DriveShaper* const (&)[2], float (&)[2]);
template void DriveShaper::processLanes<3> (DriveShaper* const (&)[3], float (&)[3]);

namespace
{
// tanhMeanFromMidpoint with its series cut after the d^4 terms: for steps |d| up to 0.25 within
// 4e-8 of the exact mean (below float resolution), for half the multiplications.
inline Float4 tanhMeanOfShortStep (Float4 t, Float4 d2) noexcept
{
    const Float4 d4 = d2 * d2;
    const Float4 s0 = (-1.0f / 12.0f) * d2 + (2.0f / 240.0f) * d4;
    const Float4 s1 = (-3.0f / 240.0f) * d4;
    const Float4 t2 = t * t;
    return t * (((1.0f + s0) + (s1 - s0) * t2) - s1 * (t2 * t2));
}

// The segment means of tanhSegmentMean4 for n vectors, taken apart into stages, each done for
// every vector before the next begins, so that the scheduler always has independent work beside
// the long chains. A vector whose steps are all under 0.25 (the usual case at the oversampled
// rate) takes the short series. Reports whether a vector marked in `counts` has a step of 1 or
// more, which needs the exact means instead (left to the caller).
template <std::size_t n>
inline bool midpointMeans (const Float4* u1, const Float4* u, const bool* counts, Float4* mean) noexcept
{
    Float4 d2[n], p[n], q[n];
    Float4 longest = splat (0.0f); // the largest squared step of the marked vectors
    for (std::size_t i = 0; i < n; ++i)
    {
        const Float4 d = u[i] - u1[i];
        d2[i] = d * d;
        tanhRationalParts (clamp4 (0.5f * (u[i] + u1[i]), -9.0f, 9.0f), p[i], q[i]);
        if (counts[i])
            longest = d2[i] > longest ? d2[i] : longest;
    }
    for (std::size_t i = 0; i < n; ++i)
        p[i] = p[i] / q[i];
    for (std::size_t i = 0; i < n; ++i)
    {
        if (anyLane (d2[i] >= 0.0625f))
            mean[i] = tanhMeanFromMidpoint (p[i], d2[i]);
        else
            mean[i] = tanhMeanOfShortStep (p[i], d2[i]);
    }
    return anyLane (longest >= 1.0f);
}
} // namespace

template <std::size_t count>
void DriveShaper::processFourGroup (DriveShaper* const (&shapers)[count], Float4 (&io)[count])
{
    // Per shaper what processFour's vector path computes, to float resolution.
    bool together[count];
    Float4 u1[count], u[count], mean[count];
    for (std::size_t i = 0; i < count; ++i)
    {
        const auto& s = *shapers[i];
        together[i] = s.mode == soft && s.remaining <= 0 && ! isBypass (s.gain);
        const Float4 x = io[i];
        const Float4 previous { s.x1, x[0], x[1], x[2] };
        u1[i] = s.gainF * previous;
        u[i] = s.gainF * x;
    }
    if (midpointMeans<count> (u1, u, together, mean))
    {
        for (std::size_t i = 0; i < count; ++i)
        {
            const Float4 d = u[i] - u1[i];
            const auto longStep = (d >= 1.0f) | (d <= -1.0f);
            if (anyLane (longStep))
                mean[i] = longStep ? tanhSegmentMeanExact (u1[i], u[i]) : mean[i];
        }
    }
    for (std::size_t i = 0; i < count; ++i)
    {
        auto& s = *shapers[i];
        const Float4 x = io[i];
        if (! together[i])
        {
            float steps[4];
            std::memcpy (steps, &x, sizeof (steps));
            s.processFour (steps);
            std::memcpy (&io[i], steps, sizeof (steps));
            continue;
        }
        const Float4 y = x + s.engageF * (mean[i] * s.invGain - x);
        io[i] = y;
        s.lastOut = y[3];
        s.x1 = x[3];
    }
}

template void DriveShaper::processFourGroup<3> (DriveShaper* const (&)[3], Float4 (&)[3]);
template void DriveShaper::processFourGroup<6> (DriveShaper* const (&)[6], Float4 (&)[6]);

float DriveShaper::transfer (int whichMode, float db, float xf)
{
    db = std::clamp (db, 0.0f, maxDriveDb);
    const double a = tone::dbToGain (db);
    if (isBypass (a))
        return xf;
    if (whichMode < soft || whichMode >= numModes)
        return xf;
    const double x = xf;
    return easeIn (x, staticCurve (whichMode, a, x), std::min (1.0, static_cast<double> (db) / engageDb));
}

float DriveShaper::autoMakeup (int whichMode, float db)
{
    if (db <= 0.01f)
        return 1.0f;
    const float k = whichMode == diode ? 0.55f : (whichMode == fold ? 0.4f : 0.5f);
    return std::pow (10.0f, k * db / 20.0f);
}
} // namespace vantrel::dsp
