#pragma once

#include "engine/effects/FractionalDelay.h"
#include "engine/effects/ToneMath.h"

#include <array>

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

    // Switching on fades in over 5 ms from cleared memories; switching off
    // fades to dry over 5 ms, after which the memories clear.
    void setEnabled (bool shouldBeEnabled);
    bool isEnabled() const noexcept { return enabled; }
    // 0 chorus, 1 flanger, 2 phaser; any other index gives a silent wet signal. While the effect
    // sounds, a change fades the wet signal out over 2.5 ms, switches, and fades the new mode in
    // over 2.5 ms (the modes share the delay line, so they cannot run side by side); a silent
    // effect switches at once.
    void setMode (int newMode) noexcept;
    int getMode() const noexcept { return pendingMode >= 0 ? pendingMode : mode; }
    void setRate (float hz) noexcept;
    void setDepth (float newDepth) noexcept;
    void setFeedback (float newFeedback) noexcept;
    // Dry/wet mix, reached through a 5 ms ramp (the first value applies at once).
    void setMix (float newMix) noexcept;

    float process (float x);

    // The level follower: decays by 0.995 per sample, raised by the input and
    // output magnitudes.
    float tailLevel() const noexcept { return tail; }

    // All settings of one host sample at once.
    void setParameters (bool shouldBeEnabled, int newMode, float newRateHz, float newDepth, float newFeedback,
                        float newMix) noexcept;

    // The tempo-synced LFO rate: division index 0..6 = 1/4, 1/4t, 1/8, 1/8t,
    // 1/16, 1/16t, 1/32 (others 1/4), clamped to 0.05..8 Hz; 0.6 Hz without a
    // tempo.
    static float syncedRate (double tempoBpm, int divisionIndex) noexcept;

private:
    float processPhaser (float x, float lfo) noexcept;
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
    float tail = 0.0f;

    float chorusCoefficient = 0.0f;
    float chorusMemory = 0.0f;
    FractionalDelay delay;

    struct AllPassStage
    {
        float x1 = 0.0f;
        float y1 = 0.0f;
    };
    std::array<AllPassStage, 4> stages{};
    float phaserFeedback = 0.0f;
};
} // namespace vantrel::dsp
