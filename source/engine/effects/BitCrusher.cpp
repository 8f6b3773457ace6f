/*
 * Bit-depth and sample-rate reduction with optional first-differenced triangular dither and rate
 * jitter, blended into the signal in place by two 5 ms ramps, one for the on/off switch and one
 * for the mix. setParameters records a switch-off in switchedOff, and process clears the held
 * samples, phase and dither memory once the fade reaches zero, so turning on again starts from
 * fresh state.
 */
#include "engine/effects/BitCrusher.h"

#include <algorithm>
#include <cmath>

namespace vantrel::dsp
{

void BitCrusher::prepare (double sampleRate)
{
    fs = sampleRate > 0.0 ? sampleRate : 44100.0;

    const auto rampLength = fadeLengthSamples (fs, 0.005);
    enableRamp.setLength (rampLength);
    mixRamp.setLength (rampLength);

    clearState();
    switchedOff = false;

    enableRamp.markUninitialised();
    mixRamp.markUninitialised();
}

void BitCrusher::clearState() noexcept
{
    held[0] = held[1] = 0.0f;
    phase = 0.0f;
    previousDither[0] = previousDither[1] = 0.0f;
    started = false;
    rng = seed;
}

void BitCrusher::reset() noexcept
{
    clearState();
    switchedOff = false;
    enableRamp.settle();
    mixRamp.settle();
}

void BitCrusher::setParameters (const Settings& s) noexcept
{
    if (s.enabled != enabled)
    {
        // Turning on again before the fade-out has cleared the state clears it now, so stale held
        // samples never return.
        if (s.enabled && switchedOff)
        {
            clearState();
            switchedOff = false;
        }
        else if (! s.enabled)
        {
            switchedOff = true;
        }
        enabled = s.enabled;
    }
    enableRamp.setTarget (enabled ? 1.0f : 0.0f);

    bits = std::clamp (s.bits, 4.0f, 16.0f);
    // For example, 8 bits gives 128 steps, a grid of 1/128 over -1..1.
    steps = std::exp2 (bits - 1.0f); // fractional depths give fractional step counts
    rateHz = std::clamp (s.rateHz, 100.0f, 96000.0f);
    jitter = std::clamp (s.jitter, 0.0f, 1.0f);
    dither = s.dither;

    mix = std::clamp (s.mix, 0.0f, 1.0f);
    mixRamp.setTarget (mix);
}

float BitCrusher::nextUnitNoise() noexcept
{
    // 24 bits of the generator divided by 2^24, giving a value from 0 up to just under 1.
    return static_cast<float> (xorshift32 (rng) & 0xFFFFFFu) / 16777216.0f;
}

float BitCrusher::quantise (float x, int side) noexcept
{
    if (steps < 1.0f)
        return 0.0f;

    if (dither)
    {
        const auto b = nextUnitNoise();
        const auto c = nextUnitNoise();
        const auto t = c + b - 1.0f;              // triangular, -1..1
        const auto d = t * 0.5f / steps;
        x += d - previousDither[side];            // first difference: dither pushed to the highs
        previousDither[side] = d;
    }

    return std::clamp (std::round (x * steps) / steps, -1.0f, 1.0f);
}

void BitCrusher::process (float* left, float* right, int numSamples) noexcept
{
    if (numSamples <= 0)
        return;

    // Switched off and faded out: the signal passes untouched.
    if (! enabled && enableRamp.isSettledAtZero())
    {
        mixRamp.skip (numSamples);
        if (switchedOff)
        {
            clearState();
            switchedOff = false;
        }
        return;
    }

    // Held-sample advance per input sample: 11025 Hz at 44100 Hz gives 0.25, so a new held value
    // comes every fourth sample.
    const auto increment = rateHz / static_cast<float> (fs);

    for (int i = 0; i < numSamples; ++i)
    {
        const auto w = enableRamp.next() * mixRamp.next();
        if (w <= 1.0e-7f && ! enabled)
        {
            if (switchedOff)
            {
                clearState();
                switchedOff = false;
            }
            continue;
        }

        auto factor = 1.0f;
        // Scales the advance at random by 1 ± 0.75 × jitter.
        if (jitter > 0.0f)
            factor = (nextUnitNoise() - 0.5f) * 1.5f * jitter + 1.0f;

        phase += increment * factor;
        // The first sample after a clear is captured at once instead of waiting a full period.
        if (phase >= 1.0f || ! started)
        {
            phase -= std::floor (phase);
            held[0] = quantise (left[i], 0);
            held[1] = quantise (right[i], 1);
            started = true;
        }

        // w, the enable ramp times the mix ramp, crossfades from the dry input to the held value.
        left[i] += (held[0] - left[i]) * w;
        right[i] += (held[1] - right[i]) * w;
    }

    if (! enabled && ! enableRamp.isRamping() && switchedOff)
    {
        clearState();
        switchedOff = false;
    }
}

} // namespace vantrel::dsp
