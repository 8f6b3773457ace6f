#pragma once

#include "engine/oscillators/PdWaveform.h"

namespace vantrel::dsp
{
/** The sub oscillator core at four times the host rate: a sine, or a phase-distortion wave with
    its own distortion amount (no pulse width, morph or envelope). Mode and wave changes
    crossfade over 5 ms; a phase restart crossfades from the running phase. */
class SubOscillator
{
public:
    SubOscillator() noexcept;

    void prepare (double oversampledRate) noexcept;
    void clear() noexcept;

    /** Sets mode (0 sine, 1 pd) and wave at once, ending any crossfade (note start). */
    void setModeAndWaveImmediately (int mode, int wave) noexcept;

    /** A mode or wave change: crossfades when it changes the sound; while a crossfade runs the
        newest change waits for it, and a change back to the pair being faded in cancels it. */
    void requestModeAndWave (int mode, int wave) noexcept;

    void resetPhase (float newPhase) noexcept;
    void setIncrement (float cyclesPerSample) noexcept { increment = cyclesPerSample; }
    void setDcw (float amount) noexcept { dcw = amount; }

    /** One oversampled step: the sample at the current phase, then the phase advances. */
    float tick() noexcept;

    /** One step of a sub nobody hears: phase and crossfades advance, no wave is computed. */
    void tickSilently() noexcept;

    /** Four steps at once (the same samples as four ticks). */
    void tickFour (float* out) noexcept;

    float getPhase() const noexcept { return phase; }
    int getMode() const noexcept { return mode; }
    int getWave() const noexcept { return wave; }

private:
    struct Voicing
    {
        int mode = 0, wave = 0;
        float dcw = 0.0f, gain = 1.0f;
    };

    float valueOf (const Voicing& v, float atPhase) const noexcept;

    /** The phase less its whole cycles. The usual step stays below 1 or just passes it, so that
        case is one compare and subtraction (exactly what the floor gives there) instead of a
        float-to-integer round trip in the chain from step to step. */
    static float wrapPhase (float p) noexcept
    {
        if (p >= 0.0f && p < 1.0f)
            return p;
        if (p >= 1.0f && p < 2.0f)
            return p - 1.0f;
        return p - floorFast (p);
    }
    void beginSwitch (int newMode, int newWave) noexcept;

    const float* gains = nullptr;
    PdShape shape;
    double rate = 176400.0;
    float phase = 0.0f, increment = 0.0f, dcw = 0.0f, gain = 1.0f;
    int mode = 0, wave = 0;
    int crossfadeLength = 1;

    int switchRemaining = 0;
    Voicing switchFrom;
    int queuedMode = 0, queuedWave = 0;
    bool hasQueued = false;

    int declickRemaining = 0;
    float declickPhase = 0.0f, declickIncrement = 0.0f;
    Voicing declickFrom;
};
} // namespace vantrel::dsp
