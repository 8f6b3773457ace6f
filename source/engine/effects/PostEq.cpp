/*
 * One channel of a tilt-and-notch EQ, run one sample at a time. Each sample, beginSample steps the
 * 5 ms wet ramp and decides whether any filtering happens. sectionsOf then runs the shelves and
 * the notch where each has work, and finishSample blends dry and filtered signal and clears the
 * memories once a fade-out has ended. processPair follows the same path for a left and right
 * channel, using paired biquad steps when both run the same sections. needsClear marks memories
 * that still hold audio after switching off; they are cleared on the next switch-on or when the
 * fade ends.
 */
#include "engine/effects/PostEq.h"

#include <algorithm>
#include <cmath>

namespace vantrel::dsp
{
PostEq::PostEq()
{
    // The wet ramp starts at zero, so a new EQ passes input dry until it is enabled. The
    // coefficients are built at the default 44100 Hz rate, so process works even before prepare.
    wet.jumpTo (0.0f);
    updateTilt();
    updateNotch();
}

void PostEq::prepare (double sampleRate)
{
    // A non-positive rate falls back to 44100 Hz so the coefficient formulas never divide by zero.
    rate = sampleRate > 0.0 ? sampleRate : 44100.0;
    wet.setLength (fadeLengthSamples (rate, 0.005));
    // The ramp is placed at its end value, so no fade runs right after prepare.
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

void PostEq::switchEnabled (bool shouldBeEnabled) noexcept
{
    enabled = shouldBeEnabled;
    // Switching on with stale memories clears them first, so the fade-in starts from rest.
    if (enabled && needsClear)
        clear();
    wet.setTarget (enabled ? 1.0f : 0.0f);
    // Switching off keeps the memories running through the fade-out; the clear waits for
    // beginSample or finishSample once the ramp is done.
    if (!enabled)
        needsClear = true;
}

void PostEq::updateTilt() noexcept
{
    // Shelves with slope 1 (the audio EQ cookbook forms).
    const auto shelf = [this] (tone::Biquad& s, double hz, double gainDb, bool high)
    {
        // A is the square root of the linear shelf gain; a tilt of 6 dB gives A of about 1.41.
        const double A = std::pow (10.0, gainDb / 40.0);
        // The corner is capped at 0.45 of the rate; at a 4000 Hz rate the 2500 Hz shelf moves to
        // 1800 Hz.
        const double w = tone::twoPi * std::min (hz, 0.45 * rate) / rate;
        const double cw = std::cos (w);
        // This is the cookbook alpha with slope 1, where the square-root term reduces to the
        // square root of 2.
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
    // A positive tilt cuts below 200 Hz and boosts above 2500 Hz by the same amount, so the
    // spectrum tilts around the middle.
    shelf (lowShelf, 200.0, -static_cast<double> (tilt), false);
    shelf (highShelf, 2500.0, static_cast<double> (tilt), true);
}

void PostEq::updateNotch() noexcept
{
    // Depth 1 gives -18 dB (A about 0.355); depth 0 gives A of 1, a flat section.
    const double A = std::pow (10.0, -18.0 * static_cast<double> (notchDepth) / 40.0);
    const double f = std::clamp (static_cast<double> (notchHz), 10.0, 0.45 * rate);
    const double w = tone::twoPi * f / rate;
    const double alpha = std::sin (w) * 0.125; // Q 4
    const double a0 = 1.0 + alpha / A;
    peak.b0 = (1.0 + alpha * A) / a0;
    peak.b1 = -2.0 * std::cos (w) / a0;
    peak.b2 = (1.0 - alpha * A) / a0;
    // For a peaking section the feedback a1 equals the feedforward b1.
    peak.a1 = peak.b1;
    peak.a2 = (1.0 - alpha / A) / a0;
}

bool PostEq::beginSample (float& w) noexcept
{
    w = wet.next();
    // Dry passthrough happens only when the EQ is disabled and the ramp has reached (near) zero;
    // any pending clear is done here.
    if (w <= 1.0e-7f && !enabled)
    {
        if (needsClear)
            clear();
        return false;
    }
    return true;
}

float PostEq::finishSample (float x, double y, float w) noexcept
{
    // This runs once the fade-out has finished, so the memories are cleared exactly once.
    if (!enabled && ! wet.isRamping() && needsClear)
        clear();
    // A linear blend by the wet weight: with w 0.5, x 1 and y 0.2 the output is 0.6.
    return x + (static_cast<float> (y) - x) * w;
}

double PostEq::sectionsOf (float x) noexcept
{
    // A section with nothing to do is skipped; it restarts from rest, so no
    // stale memory leaks in when it comes back.
    double y = x;
    if (shelvesRun())
    {
        y = highShelf.process (lowShelf.process (y));
    }
    else
    {
        lowShelf.clear();
        highShelf.clear();
    }
    if (notchRuns())
        y = peak.process (y);
    else
        peak.clear();
    return y;
}

float PostEq::process (float x) noexcept
{
    float w;
    if (!beginSample (w))
        return x;
    return finishSample (x, sectionsOf (x), w);
}

void PostEq::processPair (PostEq& l, PostEq& r, float& xl, float& xr) noexcept
{
    float wl, wr;
    const bool runL = l.beginSample (wl);
    const bool runR = r.beginSample (wr);
    const bool shelves = l.shelvesRun();
    const bool notch = l.notchRuns();
    // If either channel is silent or the two channels run different sections, each channel is
    // handled by its own scalar path.
    if (!(runL && runR && shelves == r.shelvesRun() && notch == r.notchRuns()))
    {
        // The channels differ in what runs (only for a moment, if ever, in a voice): each on its own.
        if (runL)
            xl = l.finishSample (xl, l.sectionsOf (xl), wl);
        if (runR)
            xr = r.finishSample (xr, r.sectionsOf (xr), wr);
        return;
    }

    // process on both, the biquads of the two channels side by side.
    Double2 y { static_cast<double> (xl), static_cast<double> (xr) };
    // l's flags decide for both channels, since the check above has shown that r's flags match.
    if (shelves)
    {
        y = tone::Biquad::processPair (l.lowShelf, r.lowShelf, y);
        y = tone::Biquad::processPair (l.highShelf, r.highShelf, y);
    }
    else
    {
        l.lowShelf.clear();
        l.highShelf.clear();
        r.lowShelf.clear();
        r.highShelf.clear();
    }
    if (notch)
        y = tone::Biquad::processPair (l.peak, r.peak, y);
    else
    {
        l.peak.clear();
        r.peak.clear();
    }
    // Each channel finishes on its own, so its clear and its wet weight stay its own.
    xl = l.finishSample (xl, y[0], wl);
    xr = r.finishSample (xr, y[1], wr);
}
} // namespace vantrel::dsp
