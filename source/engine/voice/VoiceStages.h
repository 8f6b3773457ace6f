#pragma once

#include "engine/DspPrimitives.h"

#include <algorithm>
#include <cmath>

// The shaping and effect stages of a voice, as the render loop drives them. Each class below is a
// neutral stand-in (its signal passes unchanged) with the interface the voice calls; the filter,
// drive, multiband-drive, modulation-effect and post-EQ implementations take their place through
// the aliases at the end of this file. Everything here is called on the audio thread except
// prepare, and nothing allocates outside prepare.
namespace vantrel::dsp
{
/** Voice filter at 4x rate: four models (0 ladder, 1 diode, 2 state, 3 phase) in one object. */
class VoiceFilterStandIn
{
public:
    void prepare (double oversampledRate) noexcept { rate = oversampledRate; clear(); }

    /** Zeroes all model memories and ends a model crossfade. */
    void clear() noexcept { remaining = 0; hasQueued = false; }

    /** Model change while sounding: 5 ms equal-power crossfade; queued while one runs. */
    void setModel (int newModel) noexcept
    {
        if (remaining > 0)
        {
            hasQueued = newModel != model;
            queued = newModel;
            return;
        }
        if (newModel != model)
        {
            model = newModel;
            remaining = fadeLengthSamples (rate, 0.005);
        }
    }

    /** Model set at once (note start). */
    void setModelImmediately (int newModel) noexcept { model = newModel; remaining = 0; hasQueued = false; }
    int getModel() const noexcept { return model; }

    /** Cutoff in Hz (the stage clamps to 20..0.45 of its rate; recomputes on a move of 0.001 Hz). */
    void setCutoff (float) noexcept {}
    /** Resonance 0..1 (recomputes on a move of 1e-6). */
    void setResonance (float) noexcept {}
    /** Phase model: mix and notch 0..1, stereo offset in octaves (-1..1). */
    void setPhaseMix (float) noexcept {}
    void setPhaseNotch (float) noexcept {}
    void setPhaseStereoOffset (float) noexcept {}

    float process (float x) noexcept
    {
        if (remaining > 0 && --remaining == 0 && hasQueued)
        {
            hasQueued = false;
            setModel (queued);
        }
        return x;
    }

private:
    double rate = 176400.0;
    int model = 0, remaining = 0, queued = 0;
    bool hasQueued = false;
};

/** One drive shaper at 4x rate: modes 0 soft, 1 diode, 2 fold; no makeup or mix of its own. */
class DriveShaperStandIn
{
public:
    void prepare (double oversampledRate) noexcept { rate = oversampledRate; clear(); }

    /** Zeroes the memories, ends a mode crossfade (weights one-hot of the current mode). */
    void clear() noexcept { remaining = 0; hasQueued = false; }

    /** Mode change while sounding: 5 ms crossfade; queued while one runs; the current mode cancels a
        queued change. */
    void setMode (int newMode) noexcept
    {
        if (remaining > 0)
        {
            hasQueued = newMode != mode;
            queued = newMode;
            return;
        }
        if (newMode != mode)
        {
            mode = newMode;
            remaining = fadeLengthSamples (rate, 0.005);
        }
    }

    void setModeImmediately (int newMode) noexcept { mode = newMode; remaining = 0; hasQueued = false; }
    int getMode() const noexcept { return mode; }

    /** Drive 0..24 dB (ignored within 0.001 dB of the stored value). */
    void setDriveDb (float dB) noexcept { driveDb = std::clamp (dB, 0.0f, 24.0f); }

    float process (float x) noexcept
    {
        if (remaining > 0 && --remaining == 0 && hasQueued)
        {
            hasQueued = false;
            setMode (queued);
        }
        return x;
    }

private:
    double rate = 176400.0;
    float driveDb = 0.0f;
    int mode = 0, remaining = 0, queued = 0;
    bool hasQueued = false;
};

/** The three-band drive of one channel at 4x rate, with its own enable and mix ramps. */
class MultibandDriveStandIn
{
public:
    void prepare (double oversampledRate) noexcept { rate = oversampledRate; reset(); }
    void reset() noexcept {}

    /** Settings of one host sample. Modes are shaper modes 0..2 ("follow" already resolved). */
    void setParameters (bool, float, float, float, float, float, float, int, int, int) noexcept {}

    float process (float x) noexcept { return x; }

private:
    double rate = 176400.0;
};

/** Chorus / flanger / phaser of one channel at the host rate, with its tail level follower. */
class ModFxStandIn
{
public:
    void prepare (double hostRate, bool rightChannel) noexcept
    {
        rate = hostRate;
        isRight = rightChannel;
        enableRamp.setLength (fadeLengthSamples (hostRate, 0.005));
        enableRamp.setCurrentAndTarget (enabled ? 1.0f : 0.0f);
        reset();
    }

    /** Clears the delay line, phaser and tail. */
    void reset() noexcept { tail = 0.0f; }

    /** Settings of one host sample: mode 0 chorus, 1 flanger, 2 phaser; rate 0.05..8 Hz; depth 0..1;
        feedback 0..0.95; mix 0..1. */
    void setParameters (bool shouldBeEnabled, int, float, float, float, float) noexcept
    {
        enabled = shouldBeEnabled;
        enableRamp.setTarget (enabled ? 1.0f : 0.0f);
    }

    float process (float x) noexcept
    {
        const float e = enableRamp.next();

        if (e <= 1.0e-7f && ! enabled)
        {
            tail *= 0.995f;
            return x;
        }

        tail = std::max (tail * 0.995f, std::abs (x));
        return x;
    }

    /** The level the voice compares with 1e-5 to know whether the effect still rings. */
    float tailLevel() const noexcept { return tail; }

private:
    double rate = 44100.0;
    bool isRight = false, enabled = false;
    LinearRamp enableRamp;
    float tail = 0.0f;
};

/** Tilt and notch EQ of one channel at the host rate, with its own wet ramp. */
class PostEqStandIn
{
public:
    void prepare (double hostRate) noexcept { rate = hostRate; clear(); }
    void clear() noexcept {}

    /** Settings of one host sample: tilt -12..12 dB, notch 50..12000 Hz, notch depth 0..1. */
    void setParameters (bool, float, float, float) noexcept {}

    float process (float x) noexcept { return x; }

private:
    double rate = 44100.0;
};

using VoiceFilterStage = VoiceFilterStandIn;
using DriveShaperStage = DriveShaperStandIn;
using MultibandDriveStage = MultibandDriveStandIn;
using ModFxStage = ModFxStandIn;
using PostEqStage = PostEqStandIn;
} // namespace vantrel::dsp
