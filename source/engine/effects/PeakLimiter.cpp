/*
 * Limits a stereo pair in place: for each sample the gain aims at ceiling over the louder
 * channel's magnitude, drops to it at once when lower, and recovers towards it with a one-pole
 * release. The limited pair is clipped to the ceiling and crossfaded against the input by a 5 ms
 * enable ramp. prepare sets the rate that the release coefficient depends on.
 */
#include "engine/effects/PeakLimiter.h"

#include <algorithm>
#include <cmath>

namespace vantrel::dsp
{

void PeakLimiter::prepare (double sampleRate)
{
    fs = sampleRate > 0.0 ? sampleRate : 44100.0;
    enableRamp.setLength (fadeLengthSamples (fs, 0.005));
    updateReleaseCoefficient();
    gain = 1.0f;
    enableRamp.markUninitialised();
}

void PeakLimiter::reset() noexcept
{
    gain = 1.0f;
    enableRamp.settle();
}

void PeakLimiter::updateReleaseCoefficient() noexcept
{
    // Coefficient 1 - exp(-1/n), n the release in samples (at least 1); e.g. 48000 Hz and 80 ms
    // give n 3840 and a coefficient near 0.00026.
    releaseCoeff = static_cast<float> (1.0 - std::exp (-1.0 / std::max (1.0, fs * releaseMs / 1000.0)));
}

void PeakLimiter::setParameters (const Settings& s) noexcept
{
    enabled = s.enabled;
    enableRamp.setTarget (enabled ? 1.0f : 0.0f);

    // A non-finite ceiling falls back to -0.3 dB, which is 10^(-0.015), about 0.966 linear.
    ceilingDb = std::clamp (std::isfinite (s.ceilingDb) ? s.ceilingDb : -0.3f, -12.0f, 0.0f);
    ceiling = std::pow (10.0f, ceilingDb / 20.0f);

    releaseMs = std::clamp (std::isfinite (s.releaseMs) ? s.releaseMs : 80.0f, 10.0f, 500.0f);
    updateReleaseCoefficient();
}

void PeakLimiter::process (float* left, float* right, int numSamples) noexcept
{
    // Off with the fade finished: the block is left untouched.
    if (! enabled && enableRamp.isSettledAtZero())
        return;

    // Fully released, fully on and nothing above the ceiling: every sample would pass
    // unchanged, so the block is left as it is.
    if (gain == 1.0f && ! enableRamp.isRamping() && enableRamp.getCurrent() == 1.0f)
    {
        float blockPeak = 0.0f;
        for (int i = 0; i < numSamples; ++i)
            blockPeak = std::max (blockPeak, std::max (std::abs (left[i]), std::abs (right[i])));
        if (blockPeak <= ceiling)
            return;
    }

    for (int i = 0; i < numSamples; ++i)
    {
        const auto e = enableRamp.next();
        // Non-finite samples are replaced with zero and leave the loop as zero.
        auto l = std::isfinite (left[i]) ? left[i] : 0.0f;
        auto r = std::isfinite (right[i]) ? right[i] : 0.0f;

        const auto peak = std::max (std::abs (l), std::abs (r));
        // Example: peak 1.5 with ceiling 0.966 wants about 0.644, and the gain drops there in this
        // sample.
        const auto wanted = (peak > ceiling && peak > 0.0f) ? ceiling / peak : 1.0f;
        if (wanted >= gain)
        {
            gain += (wanted - gain) * releaseCoeff;
            // The recovery is exponential and would stall a rounding step below unity.
            if (gain > 1.0f - 1.0e-6f && wanted == 1.0f)
                gain = 1.0f;
        }
        else
        {
            gain = wanted;
        }

        const auto limitedL = std::clamp (gain * l, -ceiling, ceiling);
        const auto limitedR = std::clamp (gain * r, -ceiling, ceiling);

        // Fully on, the crossfade arithmetic is skipped.
        if (e >= 1.0f)
        {
            l = limitedL;
            r = limitedR;
        }
        else
        {
            l += (limitedL - l) * e;
            r += (limitedR - r) * e;
        }

        left[i] = l;
        right[i] = r;
    }
}

} // namespace vantrel::dsp
