#pragma once

#include "engine/effects/FractionalDelay.h"
#include "engine/effects/ToneMath.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace vantrel::dsp
{
// One channel of the voice's modulation effect (chorus, flanger or phaser),
// running at the host rate on the voice's signal after the amp gain. A level
// follower ("tail") tells the voice whether the effect still rings after the
// note has ended.
class ModFx
{
public:
    enum Mode
    {
        chorus = 0,
        flanger = 1,
        phaser = 2
    };

    ModFx();

    // Host rate, and which channel this is: the right channel's LFO runs a quarter cycle ahead.
    // Sizes and clears the delay line; ramps stay at their current values.
    void prepare (double sampleRate, bool rightChannel);
    // Clears everything that rings: delay line, phaser, chorus smoothing, tail level, and restarts
    // the LFO (a voice's full clear).
    void reset() noexcept;

    // The setters run per host sample and channel, so they are inline and do work only when a
    // setting moved.

    // Switching on fades in over 5 ms from cleared memories; switching off
    // fades to dry over 5 ms, after which the memories clear.
    void setEnabled (bool shouldBeEnabled) noexcept
    {
        if (shouldBeEnabled != enabled)
            switchEnabled (shouldBeEnabled);
    }
    bool isEnabled() const noexcept { return enabled; }
    // 0 chorus, 1 flanger, 2 phaser; any other index gives a silent wet signal. While the effect
    // sounds, a change fades the wet signal out over 2.5 ms, switches, and fades the new mode in
    // over 2.5 ms (the modes share the delay line, so they cannot run side by side); a silent
    // effect switches at once.
    void setMode (int newMode) noexcept
    {
        if (newMode != getMode() || pendingMode >= 0)
            changeMode (newMode);
    }
    int getMode() const noexcept { return pendingMode >= 0 ? pendingMode : mode; }
    void setRate (float hz) noexcept
    {
        hz = std::clamp (hz, 0.05f, 8.0f);
        if (std::abs (hz - rateHz) >= 1.0e-6f)
        {
            rateHz = hz;
            lfoIncrement = tone::twoPi * static_cast<double> (rateHz) / rate;
        }
    }
    void setDepth (float newDepth) noexcept
    {
        newDepth = std::clamp (newDepth, 0.0f, 1.0f);
        if (std::abs (newDepth - depth) >= 1.0e-6f)
            depth = newDepth;
    }
    void setFeedback (float newFeedback) noexcept
    {
        newFeedback = std::clamp (newFeedback, 0.0f, 0.95f);
        if (std::abs (newFeedback - feedback) >= 1.0e-6f)
            feedback = newFeedback;
    }
    // Dry/wet mix, reached through a 5 ms ramp (the first value applies at once).
    void setMix (float newMix) noexcept
    {
        newMix = std::clamp (newMix, 0.0f, 1.0f);
        if (!mixInitialised)
        {
            mixInitialised = true;
            mixRamp.jumpTo (newMix);
            return;
        }
        mixRamp.setTarget (newMix);
    }

    float process (float x) noexcept;

    // One sample of a left and a right channel (the voice's pair): the same results as process on
    // each, whatever their states; while both run the same mode the two are computed side by side
    // (one LFO evaluation for both, the two phasers' coefficients and all-pass chains as vectors).
    static void processPair (ModFx& left, ModFx& right, float& xl, float& xr) noexcept;

    // The level follower: decays by 0.995 per sample, raised by the input and
    // output magnitudes.
    float tailLevel() const noexcept { return tail; }

    // All settings of one host sample at once.
    void setParameters (bool shouldBeEnabled, int newMode, float newRateHz, float newDepth, float newFeedback,
                        float newMix) noexcept
    {
        setEnabled (shouldBeEnabled);
        setMode (newMode);
        setRate (newRateHz);
        setDepth (newDepth);
        setFeedback (newFeedback);
        setMix (newMix);
    }

    // The tempo-synced LFO rate: division index 0..6 = 1/4, 1/4t, 1/8, 1/8t,
    // 1/16, 1/16t, 1/32 (others 1/4), clamped to 0.05..8 Hz; 0.6 Hz without a
    // tempo.
    static float syncedRate (double tempoBpm, int divisionIndex) noexcept;

private:
    // What one sample's start leaves for the rest of it: the ramps' values.
    struct Step
    {
        float e = 0.0f, m = 0.0f, g = 1.0f;
    };

    void switchEnabled (bool shouldBeEnabled) noexcept;
    void changeMode (int newMode) noexcept;
    void updateRateConstants() noexcept;

    // The start of a sample: advances the ramps, finishes mode changes and clears, follows the
    // input's level. False when the effect is silent: the input then passes dry (already written
    // to the delay line) and the sample is done.
    bool beginSample (float x, Step& step) noexcept;
    // True when the look-ahead coefficients were made for this sample's LFO value and the current
    // depth (asked before the LFO steps on).
    bool lookAheadReady() const noexcept { return lookAheadDepth == depth; }
    // This sample's LFO value; advances the phase (nextLfo is then stale until refreshed) and
    // drops the look-ahead coefficients.
    float stepLfo() noexcept;
    double lfoArgument() const noexcept { return lfoPhase + lfoOffset; }
    // The wet signal of the current mode; writes the delay line.
    float wetSignal (float x, float lfo, const Step& step, bool ready) noexcept;
    // The end of a sample: the mix, the level follower and the clear after a finished fade-out.
    float finishSample (float x, float wet, const Step& step) noexcept;

    float processPhaser (float x, float lfo, bool ready) noexcept;
    // The four stages' all-pass coefficients a = (1 - tan w) / (1 + tan w) for the sweep's
    // centre f0 (Hz).
    Float4 phaserCoefficients (float f0) const noexcept;
    static void processPhaserPair (ModFx& left, ModFx& right, float xl, float xr, float lfoL, float lfoR, bool readyL,
                                   bool readyR, float& wl, float& wr) noexcept;
    // The recirculating memories (phaser, chorus smoothing) that a switched-off effect clears
    // once it has faded out. The delay line is not among them: it always holds the recent dry
    // input (or, running, the effect's own writes), so switching on or changing mode fades in a
    // wet signal that is already formed instead of a gap followed by a hard onset.
    void clearMemories() noexcept;
    void finishModeChange() noexcept;

    double rate = 44100.0;
    bool enabled = false;
    bool needsReset = false;
    int mode = chorus;
    int pendingMode = -1; // the mode a running change heads for, -1 when none
    EffectRamp modeGain;  // the wet signal's weight through a mode change
    float rateHz = 0.6f;
    float depth = 0.5f;
    float feedback = 0.0f;
    bool mixInitialised = false;
    EffectRamp enableRamp;
    EffectRamp mixRamp;

    double lfoPhase = 0.0;
    double lfoIncrement = 0.0; // 2 pi rateHz / rate, worked out when the rate moves
    double lfoOffset = 0.0;
    // The LFO's value at the current phase: the next running sample's, worked out one sample
    // ahead so that its evaluation overlaps the current sample's work.
    float nextLfo = 0.0f;
    float tail = 0.0f;

    float chorusCoefficient = 0.0f;
    float chorusMemory = 0.0f;
    FractionalDelay delay;

    // The four all-pass stages' previous inputs and outputs, stage k in lane k.
    Float4 stageX1{};
    Float4 stageY1{};
    float phaserFeedback = 0.0f;
    // pi / rate times each stage's ratio to the sweep's centre (so a stage's w = f0 times its lane),
    // and the w of the stages' frequency limits, 20 Hz and 0.45 x rate.
    Float4 stageW{};
    float minStageW = 0.0f;
    float maxStageW = 0.0f;
    // The phaser's coefficients for nextLfo, worked out at the end of a phaser sample with the
    // depth it had (lookAheadDepth; -1 when there are none): the next sample takes them when its
    // depth is the same, so its all-pass chain need not wait for the sweep's exponential and
    // tangents.
    Float4 lookAheadCoefficients{};
    float lookAheadDepth = -1.0f;
};
} // namespace vantrel::dsp
