#include "engine/effects/PostEq.h"

#include <algorithm>
#include <cmath>

namespace vantrel::dsp
{
PostEq::PostEq()
{
    wet.jumpTo (0.0f);
    updateTilt();
    updateNotch();
}

void PostEq::prepare (double sampleRate)
{
    rate = sampleRate > 0.0 ? sampleRate : 44100.0;
    wet.setLength (fadeLengthSamples (rate, 0.005));
    wet.jumpTo (enabled ? 1.0f : 0.0f);
    updateTilt();
    updateNotch();
    clear();
}

void PostEq::clear() noexcept
{
    lowShelf.clear();
    highShelf.clear();
    peak.clear();
    needsClear = false;
}

void PostEq::setEnabled (bool shouldBeEnabled)
{
    if (shouldBeEnabled == enabled)
        return;
    enabled = shouldBeEnabled;
    if (enabled && needsClear)
        clear();
    wet.setTarget (enabled ? 1.0f : 0.0f);
    if (!enabled)
        needsClear = true;
}

void PostEq::setTilt (float db)
{
    db = std::clamp (db, -12.0f, 12.0f);
    if (std::abs (db - tilt) < 0.001f)
        return;
    tilt = db;
    updateTilt();
}

void PostEq::setNotchFrequency (float hz)
{
    if (std::abs (hz - notchHz) < 0.01f)
        return;
    notchHz = hz;
    updateNotch();
}

void PostEq::setNotchDepth (float depth)
{
    depth = std::clamp (depth, 0.0f, 1.0f);
    if (std::abs (depth - notchDepth) < 0.001f)
        return;
    notchDepth = depth;
    updateNotch();
}

void PostEq::updateTilt()
{
    // Shelves with slope 1 (the audio EQ cookbook forms).
    const auto shelf = [this] (tone::Biquad& s, double hz, double gainDb, bool high)
    {
        const double A = std::pow (10.0, gainDb / 40.0);
        const double w = tone::twoPi * std::min (hz, 0.45 * rate) / rate;
        const double cw = std::cos (w);
        const double alpha = std::sin (w) / 2.0 * std::sqrt (2.0);
        const double beta = 2.0 * std::sqrt (A) * alpha;
        if (!high)
        {
            const double a0 = (A + 1.0) + (A - 1.0) * cw + beta;
            s.b0 = A * ((A + 1.0) - (A - 1.0) * cw + beta) / a0;
            s.b1 = 2.0 * A * ((A - 1.0) - (A + 1.0) * cw) / a0;
            s.b2 = A * ((A + 1.0) - (A - 1.0) * cw - beta) / a0;
            s.a1 = -2.0 * ((A - 1.0) + (A + 1.0) * cw) / a0;
            s.a2 = ((A + 1.0) + (A - 1.0) * cw - beta) / a0;
        }
        else
        {
            const double a0 = (A + 1.0) - (A - 1.0) * cw + beta;
            s.b0 = A * ((A + 1.0) + (A - 1.0) * cw + beta) / a0;
            s.b1 = -2.0 * A * ((A - 1.0) + (A + 1.0) * cw) / a0;
            s.b2 = A * ((A + 1.0) + (A - 1.0) * cw - beta) / a0;
            s.a1 = 2.0 * ((A - 1.0) - (A + 1.0) * cw) / a0;
            s.a2 = ((A + 1.0) - (A - 1.0) * cw - beta) / a0;
        }
    };
    shelf (lowShelf, 200.0, -static_cast<double> (tilt), false);
    shelf (highShelf, 2500.0, static_cast<double> (tilt), true);
}

void PostEq::updateNotch()
{
    const double A = std::pow (10.0, -18.0 * static_cast<double> (notchDepth) / 40.0);
    const double f = std::clamp (static_cast<double> (notchHz), 10.0, 0.45 * rate);
    const double w = tone::twoPi * f / rate;
    const double alpha = std::sin (w) * 0.125; // Q 4
    const double a0 = 1.0 + alpha / A;
    peak.b0 = (1.0 + alpha * A) / a0;
    peak.b1 = -2.0 * std::cos (w) / a0;
    peak.b2 = (1.0 - alpha * A) / a0;
    peak.a1 = peak.b1;
    peak.a2 = (1.0 - alpha / A) / a0;
}

void PostEq::setParameters (bool shouldBeEnabled, float tiltDb, float notchFrequency, float depth)
{
    setEnabled (shouldBeEnabled);
    setTilt (tiltDb);
    setNotchFrequency (notchFrequency);
    setNotchDepth (depth);
}

float PostEq::process (float x)
{
    const float w = wet.next();
    if (w <= 1.0e-7f && !enabled)
    {
        if (needsClear)
            clear();
        return x;
    }
    // A section with nothing to do is skipped; it restarts from rest, so no
    // stale memory leaks in when it comes back.
    double y = x;
    if (std::abs (tilt) > 0.01f)
    {
        y = highShelf.process (lowShelf.process (y));
    }
    else
    {
        lowShelf.clear();
        highShelf.clear();
    }
    if (notchDepth > 0.001f)
        y = peak.process (y);
    else
        peak.clear();
    if (!enabled && ! wet.isRamping() && needsClear)
        clear();
    return x + (static_cast<float> (y) - x) * w;
}
} // namespace vantrel::dsp
