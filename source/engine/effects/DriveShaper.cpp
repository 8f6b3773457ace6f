#include "engine/effects/DriveShaper.h"

#include "engine/effects/ToneMath.h"

#include <algorithm>
#include <cmath>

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
constexpr float diodeC = 0.0018f;
constexpr float diodeVf = 0.1f;
constexpr float diodeVr = diodeVf / 0.7f;
// Small-signal slope of the clipper, 1 / (1 + c/Vf + c/Vr): dividing by it
// gives the curve unity gain around 0, like the soft curve.
constexpr float diodeSmallSignal = 1.0f / (1.0f + diodeC / diodeVf + diodeC / diodeVr);

float diodeNode (float u) noexcept
{
    if (u == 0.0f)
        return 0.0f;
    // Start from a smooth blend of the two asymptotes (v = u for small inputs,
    // v = V log(1 + |u|/c) for large ones); two Newton steps then land within
    // about 1e-4 of the exact solution anywhere.
    const float au = std::min (std::abs (u), 1.0e6f);
    const float vt = u > 0.0f ? diodeVf : diodeVr;
    const float asym = vt * std::log1p (au / diodeC);
    float v = std::copysign (au * asym / std::sqrt (au * au + asym * asym), u);
    const float uu = std::copysign (au, u);
    for (int i = 0; i < 2; ++i)
    {
        const float ef = std::exp (std::clamp (v / diodeVf, -40.0f, 40.0f));
        const float er = std::exp (std::clamp (-v / diodeVr, -40.0f, 40.0f));
        const float f = v + diodeC * (ef - 1.0f) - diodeC * (er - 1.0f) - uu;
        const float fp = 1.0f + (diodeC / diodeVf) * ef + (diodeC / diodeVr) * er;
        v -= f / fp;
    }
    return v;
}

// The diode curve at drive gain a: the clipper driven by a x, scaled back by
// a so that the small-signal gain is 1 at every drive.
double diodeCurve (double a, double x) noexcept
{
    const float u = static_cast<float> (std::clamp (a * x, -1.0e6, 1.0e6));
    return static_cast<double> (diodeNode (u)) / (a * static_cast<double> (diodeSmallSignal));
}

double foldGainFor (double a) noexcept
{
    return 6.0 * (a - 1.0) + 1.0;
}

inline bool isBypassGain (double a) noexcept
{
    return a <= 1.000001;
}
} // namespace

void DriveShaper::prepare (double rate)
{
    length = tone::fadeLength (rate > 0.0 ? rate : 44100.0);
    reset();
}

void DriveShaper::reset()
{
    x1 = 0.0;
    lastOut = 0.0f;
    remaining = 0;
    queuedMode = -1;
    previousMode = mode;
    for (auto& c : cache)
        c.valid = false;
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

void DriveShaper::setModeImmediate (int newMode)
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
    foldGain = foldGainFor (gain);
    engage = std::min (1.0, static_cast<double> (db) / engageDb);
    for (auto& c : cache)
        c.valid = false;
}

double DriveShaper::softCurve (double x)
{
    // First-order anti-aliased tanh(a x) / a.
    const double u = gain * x;
    const double u1 = gain * x1;
    auto& c = cache[soft];
    const double L = tone::logCosh (u);
    double L1;
    if (c.valid && c.argument == u1)
        L1 = c.value;
    else
        L1 = tone::logCosh (u1);
    c = { u, L, true };
    if (std::abs (u - u1) < 0.001)
        return std::tanh (u) / gain;
    return (L - L1) / (gain * (u - u1));
}

double DriveShaper::foldCurve (double x)
{
    // First-order anti-aliased 0.7 sin(a' x), a' = 6 (a - 1) + 1.
    const double u = foldGain * x;
    const double u1 = foldGain * x1;
    auto& c = cache[fold];
    const double C = std::cos (u);
    double C1;
    if (c.valid && c.argument == u1)
        C1 = c.value;
    else
        C1 = std::cos (u1);
    c = { u, C, true };
    if (std::abs (u - u1) < 1.0e-4)
        return 0.7 * std::sin (u);
    return 0.7 * (C1 - C) / (u - u1);
}

float DriveShaper::shape (int whichMode, float xf)
{
    if (isBypassGain (gain))
        return xf;
    const double x = xf;
    double curve;
    switch (whichMode)
    {
        case soft: curve = softCurve (x); break;
        case diode: curve = diodeCurve (gain, x); break;
        case fold: curve = foldCurve (x); break;
        default: return xf;
    }
    return static_cast<float> (x + engage * (curve - x));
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

float DriveShaper::transfer (int whichMode, float db, float xf)
{
    db = std::clamp (db, 0.0f, maxDriveDb);
    const double a = tone::dbToGain (db);
    if (isBypassGain (a))
        return xf;
    const double x = xf;
    double curve;
    switch (whichMode)
    {
        case soft: curve = std::tanh (a * x) / a; break;
        case diode: curve = diodeCurve (a, x); break;
        case fold: curve = 0.7 * std::sin (foldGainFor (a) * x); break;
        default: return xf;
    }
    const double w = std::min (1.0, static_cast<double> (db) / engageDb);
    return static_cast<float> (x + w * (curve - x));
}

float DriveShaper::autoMakeup (int whichMode, float db)
{
    if (db <= 0.01f)
        return 1.0f;
    const float k = whichMode == diode ? 0.55f : (whichMode == fold ? 0.4f : 0.5f);
    return std::pow (10.0f, k * db / 20.0f);
}
} // namespace vantrel::dsp
