#pragma once

#include "engine/modulation/Adsr.h"
#include "engine/oscillators/PdWaveform.h"

namespace vantrel::dsp
{
/** One phase-distortion oscillator core, run at four times the host rate. The voice holds four:
    oscillator 1 left and right, oscillator 2 copies A and B.

    Its output is delayed by one oversampled step: when hard sync restarts the core, the half of
    the band-limiting correction that belongs before the restart is added to the sample still held
    back, so both halves land where they belong (all four cores share the delay, so sync partners
    and ring modulation stay aligned). */
class PdOscillator
{
public:
    struct WaveSettings
    {
        int wave = 0;
        float gain = 1.0f, pulseWidth = 0.5f, morph = 0.0f;
    };

    PdOscillator() noexcept;

    /** Rate of the core (4x the host rate); clears the state. */
    void prepare (double oversampledRate) noexcept;

    /** Zeroes phase, crossfades, sync state, the held sample and the DCW envelope. */
    void clear() noexcept;

    /** Copies everything but the sync partner from another core (used to run a pair as one while
        both would compute the same samples). */
    void copyStateFrom (const PdOscillator& other) noexcept;

    void setSyncSource (const PdOscillator* source) noexcept { syncSource = source; }
    void setSyncEnabled (bool shouldSync) noexcept { syncEnabled = shouldSync; }
    bool isSyncEnabled() const noexcept { return syncEnabled; }

    /** With false, a sync restart is a plain jump (kept only to measure what the correction gains). */
    void setSyncCorrection (bool shouldCorrect) noexcept { syncCorrection = shouldCorrect; }

    /** Sets the wave at once, ending any crossfade (note start). */
    void setWaveImmediately (int wave) noexcept;

    /** A wave change: crossfades over 5 ms; while a crossfade runs the newest request waits for it,
        and a request for the wave being faded in cancels a waiting one. */
    void requestWave (int wave) noexcept;

    /** Restarts the phase, crossfading from the running wave over 5 ms so the restart is silent. */
    void resetPhase (float newPhase) noexcept;

    void setIncrement (float cyclesPerSample) noexcept { increment = cyclesPerSample; }
    void setDcwDepth (float depth) noexcept { dcwDepth = depth; }
    void setPulseWidth (float width) noexcept { settings.pulseWidth = width; }
    void setMorph (float amount) noexcept { settings.morph = amount; }

    Adsr& getDcwEnvelope() noexcept { return dcwEnvelope; }

    /** One oversampled step; returns the sample of the previous step (see the class note). */
    float tick() noexcept;

    /** One oversampled step of a core that nobody hears: phase, sync, envelope and crossfades
        advance exactly as in tick(), but no wave is computed. */
    void tickSilently() noexcept;

    /** The four steps of one host sample at once, in two passes: planFour advances phase, sync,
        envelope and wrap state (the partner's wrap flags as this core would see them at each step,
        or null without sync partner); renderFour then computes the four outputs (or skipRender
        when nobody listens). Only while no wave switch or restart crossfade runs. */
    bool canRunFour() const noexcept { return switchRemaining == 0 && declickRemaining == 0; }
    void planFour (const bool* partnerWrapped, const float* partnerFraction) noexcept;
    void renderFour (float* out) noexcept;
    void skipRender() noexcept;

    /** Wrap flags after each planned step, and before the first. */
    const bool* plannedWraps() const noexcept { return plan.wrapped; }
    const float* plannedWrapFractions() const noexcept { return plan.wrapFraction; }
    bool wrappedBeforePlan() const noexcept { return plan.entryWrapped; }
    float wrapFractionBeforePlan() const noexcept { return plan.entryFraction; }

    /** True when both cores would produce the same samples from here on given the same inputs. */
    bool hasSameStateAs (const PdOscillator& other) const noexcept;

    bool hasWrapped() const noexcept { return wrapped; }
    float getWrapFraction() const noexcept { return wrapFraction; }
    float getPhase() const noexcept { return phase; }
    float getIncrement() const noexcept { return increment; }
    int getWave() const noexcept { return settings.wave; }
    float getEffectiveDcw() const noexcept { return effectiveDcw; }
    bool isCrossfading() const noexcept { return switchRemaining > 0 || declickRemaining > 0; }

    float renderWave (float phase, float dcw, const WaveSettings& waveSettings, bool usePolyBlep) const noexcept;
    float renderShape (int wave, float phase, float dcw, float pulseWidth, float gain, bool usePolyBlep) const noexcept;

    /** One sample of a wave as the cores play it before band-limiting, at gain 1: what renderShape
        gives with gain 1 and no band-limiting. Pure and thread-safe, so the editor's wave preview
        draws exactly this. */
    static float plainShape (int wave, float phase, float dcw, float pulseWidth) noexcept;

    /** The two-sample polynomial band-limited step residual for a step of height 2. */
    static float polyBlep (float t, float dt) noexcept;

private:
    struct FourStepPlan
    {
        float phase[4] {}, dcw[4] {};
        bool wrapped[4] {};
        float wrapFraction[4] {};
        bool synced[4] {};
        float c[4] {}, jump[4] {}, slopeJump[4] {};
        bool anySync = false, entryWrapped = false;
        float entryFraction = 0.0f;
    };

    void beginWaveSwitch (int wave) noexcept;
    void measureRestart (float edgePhase, float dcw, float& jump, float& slopeJump) const noexcept;
    Float4 warpFour (int wave, Float4 phases) const noexcept;
    Float4 evaluateFour (const PdShape& shape, Float4 phases, float gain) const noexcept;
    Float4 evaluateFour (int wave, Float4 dcw, Float4 phases, float gain) const noexcept;

    FourStepPlan plan;
    float evaluate (const PdShape& shape, float phase, float pulseWidth, float gain, bool usePolyBlep) const noexcept;
    /** A prepared shape at a phase with the pulse width's squeeze, without band-limiting. */
    static float plainSample (const PdShape& shape, float phase, float pulseWidth) noexcept;
    float renderCurrentWave (float phase) noexcept;

    PdShape mainShape, morphShape;

    const float* gains = nullptr;
    double rate = 176400.0;

    float phase = 0.0f, increment = 0.0f, dcwDepth = 0.0f, effectiveDcw = 0.0f;
    WaveSettings settings;
    Adsr dcwEnvelope;

    const PdOscillator* syncSource = nullptr;
    bool syncEnabled = false, syncCorrection = true;
    bool wrapped = false;
    float wrapFraction = 0.0f;
    float held = 0.0f; // the sample returned by the next step

    int crossfadeLength = 1;

    int switchRemaining = 0;
    WaveSettings switchFrom;
    int queuedWave = 0;
    bool hasQueuedWave = false;

    int declickRemaining = 0;
    float declickPhase = 0.0f, declickDcw = 0.0f, declickIncrement = 0.0f;
    WaveSettings declickFrom;
};
} // namespace vantrel::dsp
