/*
 * Generates the sub oscillator's samples at the oversampled rate: either a plain sine, or a
 * phase-distortion wave scaled by a per-wave loudness gain. Mode and wave changes are hidden by
 * one smoothstep crossfade, and phase restarts by a second, independent one. Each crossfade mixes
 * in the old voicing evaluated at its own phase. tick, tickSilently and tickFour all advance the
 * same phase and fade counters, and tickFour falls back to four ticks while a fade runs. A change
 * requested during a fade is queued and started when that fade ends.
 */
#include "engine/oscillators/SubOscillator.h"

#include "engine/DspPrimitives.h"
#include "engine/oscillators/PdWaveform.h"

namespace vantrel::dsp
{
SubOscillator::SubOscillator() noexcept : gains (waveLoudnessGains())
{
    gain = gains[0];
    prepare (rate);
}

void SubOscillator::prepare (double oversampledRate) noexcept
{
    // A non-positive rate falls back to 176400 Hz. The crossfade covers 5 ms at whichever rate is
    // used, and clear drops any fade in progress.
    rate = oversampledRate > 0.0 ? oversampledRate : 176400.0;
    crossfadeLength = fadeLengthSamples (rate, 0.005);
    clear();
}

void SubOscillator::clear() noexcept
{
    phase = 0.0f;
    increment = 0.0f;
    switchRemaining = 0;
    hasQueued = false;
    declickRemaining = 0;
}

float SubOscillator::valueOf (const Voicing& v, float atPhase) const noexcept
{
    // Evaluates a saved voicing for the crossfades. Mode 1 draws the phase-distortion wave with
    // that voicing's own dcw and loudness gain; any other mode gives the unscaled sine.
    if (v.mode == 1)
        return renderPdWaveform (v.wave, atPhase, v.dcw, 16.0f) * v.gain;

    return sin2Pi (atPhase);
}

void SubOscillator::setModeAndWaveImmediately (int newMode, int newWave) noexcept
{
    mode = newMode;
    wave = newWave;
    // The wave index is clamped into the loudness table, so an out-of-range wave takes the gain of
    // the nearest entry.
    gain = gains[std::clamp (wave, 0, numPdWaves - 1)];
    switchRemaining = 0;
    hasQueued = false;
}

void SubOscillator::requestModeAndWave (int newMode, int newWave) noexcept
{
    if (switchRemaining > 0)
    {
        // While a fade runs, a request equal to the pair already fading in clears the queue. Any
        // other pair replaces whatever was queued before.
        hasQueued = newMode != mode || newWave != wave;
        queuedMode = newMode;
        queuedWave = newWave;
        return;
    }

    if (newMode == mode && newWave == wave)
        return;

    // The sine ignores the wave: a wave change while both old and new mode are sine is silent.
    if (newMode == 0 && mode == 0)
    {
        setModeAndWaveImmediately (newMode, newWave);
        return;
    }

    beginSwitch (newMode, newWave);
}

void SubOscillator::beginSwitch (int newMode, int newWave) noexcept
{
    // The outgoing voicing is saved with the dcw in force at this moment, and the fade restarts
    // from full old weight.
    switchFrom = { mode, wave, dcw, gain };
    switchRemaining = crossfadeLength;
    mode = newMode;
    wave = newWave;
    gain = gains[std::clamp (wave, 0, numPdWaves - 1)];
}

void SubOscillator::resetPhase (float newPhase) noexcept
{
    // The declick fade keeps running the old phase at the old increment alongside the new phase,
    // so the jump in phase is not heard.
    declickPhase = phase;
    declickIncrement = increment;
    declickFrom = { mode, wave, dcw, gain };
    declickRemaining = crossfadeLength;
    phase = fractionalPart (newPhase);
}

void SubOscillator::tickFour (float* out) noexcept
{
    // Either fade needs per-sample weights and old-voicing values, so four ticks give exactly the
    // samples four calls of tick would.
    if (switchRemaining > 0 || declickRemaining > 0)
    {
        for (int k = 0; k < 4; ++k)
            out[k] = tick();
        return;
    }

    Float4 phases;
    for (int k = 0; k < 4; ++k)
    {
        phases[k] = phase;
        phase = wrapPhase (phase + increment);
    }

    Float4 values;
    if (mode == 1)
    {
        shape.update (wave, dcw, 16.0f);
       #if VANTREL_DSP_SSE2
        values = (Float4) shape.evaluate4 ((__m128) phases) * gain;
       #else
        shape.evaluateFour ((const float*) &phases, (float*) &values);
        values *= gain;
       #endif
    }
    else
    {
       #if VANTREL_DSP_SSE2
        values = (Float4) simd::sin2Pi ((__m128) phases);
       #else
        for (int k = 0; k < 4; ++k)
            values[k] = sin2Pi (phases[k]);
       #endif
    }

    std::memcpy (out, &values, sizeof (values));
}

void SubOscillator::tickSilently() noexcept
{
    // Counts down the same way tick does and starts a queued switch at the same step. A sub that
    // was silent therefore comes back in the same state as one that was heard.
    if (switchRemaining > 0 && --switchRemaining == 0 && hasQueued)
    {
        hasQueued = false;
        if (queuedMode != mode || queuedWave != wave)
            beginSwitch (queuedMode, queuedWave);
    }

    if (declickRemaining > 0)
    {
        declickPhase = fractionalPart (declickPhase + declickIncrement);
        --declickRemaining;
    }

    phase = wrapPhase (phase + increment);
}

float SubOscillator::tick() noexcept
{
    float value;
    if (mode == 1)
    {
        shape.update (wave, dcw, 16.0f);
        value = shape (phase) * gain;
    }
    else
    {
        value = sin2Pi (phase);
    }

    if (switchRemaining > 0)
    {
        const float old = valueOf (switchFrom, phase);
        // The weight rises from smoothStep(0) toward 1. For example, with crossfadeLength 100 and
        // 25 steps remaining, the new wave gets smoothStep(0.75).
        const float w = smoothStep (1.0f - (float) switchRemaining / (float) crossfadeLength);
        value = old + w * (value - old);

        if (--switchRemaining == 0 && hasQueued)
        {
            hasQueued = false;
            if (queuedMode != mode || queuedWave != wave)
                beginSwitch (queuedMode, queuedWave);
        }
    }

    if (declickRemaining > 0)
    {
        const float old = valueOf (declickFrom, declickPhase);
        declickPhase = fractionalPart (declickPhase + declickIncrement);
        const float w = smoothStep (1.0f - (float) declickRemaining / (float) crossfadeLength);
        value = old + w * (value - old);
        --declickRemaining;
    }

    // wrapPhase keeps the phase in 0..1. For example, 0.98 plus an increment of 0.05 gives 1.03,
    // which comes back as 0.03 after one subtraction.
    phase = wrapPhase (phase + increment);
    return value;
}
} // namespace vantrel::dsp
