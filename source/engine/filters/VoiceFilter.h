#pragma once

#include "engine/DspPrimitives.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace vantrel::dsp
{
// The voice filter: four models in one object ("ladder", "diode", "state",
// "phase"), the selected one running and the previous one crossfaded out over
// 5 ms after a model change. It runs at the voice's oversampled rate.
//
// Coefficients follow the controls lazily: a cutoff or phase-spread change only
// marks them stale, and a model brings its own up to date the next time it
// actually runs. So a moving cutoff costs one tangent per sample for the ladder,
// diode and state models (they share it) and six for the phase model, and only
// for the models that are running (the active one and, during a crossfade, the
// outgoing one). A model that becomes active again catches up on its first step.
class VoiceFilter
{
public:
    enum Model
    {
        ladder = 0,
        diode = 1,
        state = 2,
        phase = 3,
        numModels = 4
    };

    VoiceFilter();

    // The cutoff axis spans 1000:1 (20 Hz to 20 kHz).
    static constexpr float log2Of1000 = 9.96578428466f;

    // The cutoff law, one implementation for the voice (per sample, while the envelope or the
    // cutoff modulation moves the cutoff) and for everything else that needs it.
    //
    // The envelope depth e = clamp((amount x velocityScale + amountOffset) / 48, -1, 1), amount
    // in -48..48.
    static float envelopeDepth (float amount, float velocityScale, float amountOffset) noexcept
    {
        return std::clamp ((amount * velocityScale + amountOffset) / 48.0f, -1.0f, 1.0f);
    }
    // A cutoff's place on the log axis 20 Hz..20 kHz (0..1); baseHz must lie in 20..20000.
    static float cutoffPosition (float baseHz) noexcept { return std::log2 (baseHz * (1.0f / 20.0f)) / log2Of1000; }
    // Cutoff in Hz at a place on that axis (clamped to it), shifted by the cutoff modulation in
    // semitones and clamped to 20..20000 Hz.
    static float cutoffAt (float position, float offsetSemitones) noexcept
    {
        return std::clamp (20.0f * exp2Fast (log2Of1000 * std::clamp (position, 0.0f, 1.0f) + offsetSemitones / 12.0f),
                           20.0f, 20000.0f);
    }
    // Cutoff in Hz: the base cutoff's place on the axis plus depth x envelope (0..1), then as
    // cutoffAt.
    static float cutoffHz (float baseHz, float depth, float envelope, float offsetSemitones) noexcept
    {
        return cutoffAt (depth * envelope + cutoffPosition (std::clamp (baseHz, 20.0f, 20000.0f)), offsetSemitones);
    }

    // Sets the rate (the voice's oversampled rate), zeroes every memory, ends
    // any crossfade and recomputes the coefficients from the stored controls.
    void prepare (double rate);

    // Zeroes every model's memories and ends a running crossfade (the model
    // being faded in stays selected).
    void clear();

    // Model change while sounding: a 5 ms equal-power crossfade from the current
    // model; while one runs, the new model waits and starts its crossfade when
    // the running one ends (a later request replaces a waiting one; a request
    // for the current model cancels it).
    void setModel (int newModel);
    // Model change without a crossfade (note start).
    void setModelImmediately (int newModel);
    int getModel() const noexcept { return model; }
    bool isCrossfading() const noexcept { return remaining > 0; }

    // Cutoff in Hz, clamped to 20 .. 0.45 x rate before use; changes smaller
    // than 0.001 Hz are ignored.
    void setCutoff (float hz);
    // Resonance 0..1 (clamped); changes smaller than 1e-6 are ignored.
    void setResonance (float r);
    // Phase model controls, written every host sample.
    void setPhaseMix (float mix) noexcept;
    void setPhaseNotch (float notch) noexcept;
    // Octave shift of the phase model's all-pass spread, -1..1 (left channels
    // negative, right positive); changes smaller than 1e-5 are ignored.
    void setPhaseStereoOffset (float octaves);

    float getCutoff() const noexcept { return lastCutoff; }
    float getResonance() const noexcept { return lastResonance; }

    // One step of the selected model, with the model crossfade.
    float process (float x);
    // One step of one model; an index outside 0..3 returns x.
    float processModel (int whichModel, float x);

    // One step of two filters side by side (a left and right pair): the same results as process
    // on each, computed as one vector while both run the same model without a crossfade.
    static void processPair (VoiceFilter& a, VoiceFilter& b, float& xa, float& xb);

    // Two filters (a left and right pair) held in vector lanes for a run of steps: loaded once
    // (bringing stale coefficients up to date), stepped any number of times, stored back; the
    // steps give the same results as processPair. Valid while both run the same model without a
    // crossfade; the controls must not change during the run.
private:
    struct OnePoleChain;

public:
    class PairRun
    {
    public:
        PairRun (VoiceFilter& left, VoiceFilter& right) noexcept;
        bool isValid() const noexcept { return valid; }
        Double2 process (Double2 x) noexcept;
        void store() noexcept;

    private:
        VoiceFilter& a;
        VoiceFilter& b;
        int m = 0;
        bool valid = false;
        OnePoleChain* ca = nullptr;
        OnePoleChain* cb = nullptr;
        Double2 s[6] {}; // chain memories (four), or the phase model's all-pass memories (six)
        Double2 coeff[6] {}; // the phase model's all-pass coefficients
        Double2 G {}, G2 {}, G3 {}, G4 {}, inv {}, k {}, inputGain {}, low {}, lowCoefficient {}, last {}, amount {};
    };

    // Number of tangent evaluations since construction (lets tests check that
    // only the running models follow the cutoff).
    long long getCoefficientUpdateCount() const noexcept { return tangentCount; }

private:
    struct OnePoleChain
    {
        std::array<double, 4> s{};
    };

    // One step of a chain of four one-poles, split so that the feedback estimate is known before
    // the chain's input is.
    struct ChainRun
    {
        double S[4];
        void begin (const OnePoleChain& c, double Gv, double invOnePlusGv) noexcept;
        double finish (OnePoleChain& c, double u, double Gv, double G2v, double G3v) const noexcept;
    };

    OnePoleChain& chainOf (int lowpassModel) noexcept;
    void updateSharedCoefficients();
    void updatePhaseCoefficients();
    void startCrossfade (int newModel);

    double rate = 44100.0;
    int model = ladder;
    int previousModel = ladder;
    int length = 1;
    int remaining = 0;
    int queuedModel = -1;

    float lastCutoff = 20000.0f;
    float lastResonance = 0.0f;

    // Ladder, diode and state share one rate and therefore one tangent.
    bool sharedStale = true;
    double g = 0.0, G = 0.0, G2 = 0.0, G3 = 0.0, invOnePlusG = 1.0;
    double kLadder = 0.0, kDiode = 0.0, kState = 0.0;

    OnePoleChain ladderChain, diodeChain, stateChain;
    double diodeLow = 0.0;
    double diodeLowCoefficient = 0.0;

    // Phase model.
    bool phaseStale = true;
    double phaseCutoff = 1000.0;
    double kPhase = 0.0;
    float phaseMix = 0.5f;
    float phaseNotch = 1.0f;
    float stereoOffset = 0.0f;
    double phaseLastOutput = 0.0;
    std::array<double, 6> phaseA{};
    std::array<double, 6> phaseZ{};

    long long tangentCount = 0;
};
} // namespace vantrel::dsp
