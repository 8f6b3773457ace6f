#pragma once

#include "engine/DspPrimitives.h"
#include "engine/modulation/Adsr.h"
#include "engine/modulation/Lfo.h"
#include "engine/modulation/ModSnapshot.h"
#include "engine/modulation/ModulationAccumulators.h"
#include "engine/modulation/RandomWalk.h"
#include "engine/modulation/VoiceModulationMatrix.h"
#include "engine/oscillators/NoiseGenerator.h"
#include "engine/oscillators/PdOscillator.h"
#include "engine/oscillators/SubOscillator.h"
#include "engine/voice/VoiceParameterSource.h"
#include "engine/voice/VoiceStages.h"

#include <juce_dsp/juce_dsp.h>

#include <atomic>
#include <memory>

// Every parameter a voice reads, by identifier.
#define VANTREL_VOICE_PARAMETERS(X)                                                                                       \
    X (phaseMode) X (mode) X (detuneMode) X (stereoWidth) X (osc1Wave) X (osc2Wave) X (subWave) X (subMode) X (subOctave) \
    X (subSemitone) X (subFine) X (syncOsc1) X (syncOsc2) X (oscRelation) X (driveMode) X (drivePosition)                   \
    X (driveAutoMakeup) X (filterModel) X (noiseColour) X (subRouting) X (velToFilterEnv) X (velToDrive) X (velToAmpEnv)    \
    X (ampEnvCurve) X (osc2PhaseOffset) X (lfo1Retrig) X (glideTime) X (octave) X (osc1Level) X (osc2Level) X (subLevel)    \
    X (subDriveSend) X (drive) X (osc2Detune) X (osc2DetuneHz) X (osc1DcwDepth) X (osc2DcwDepth) X (oscDrift)              \
    X (subDcwDepth) X (filterCutoff) X (filterReso) X (filterEnvAmount) X (lfo1Rate) X (lfo1Depth) X (lfo1Phase)           \
    X (noiseLevel) X (noiseRouting) X (noiseHpf) X (preDriveHpf) X (osc1PulseWidth) X (osc2PulseWidth) X (osc1Semitone)    \
    X (osc1Fine) X (osc2Semitone) X (osc2Fine) X (driveGain) X (driveMix) X (filterEnabled) X (monoLowEnabled)             \
    X (monoLowFreq) X (reeseBeat) X (reeseSpread) X (reeseLock) X (pdMorphAmount) X (phaseMix) X (phaseStereo)             \
    X (phaseNotch) X (feedbackAmount) X (feedbackTone) X (feedbackPosition) X (mbdEnable) X (mbdMix) X (mbdLowAmount)       \
    X (mbdMidAmount) X (mbdHighAmount) X (mbdLowCross) X (mbdHighCross) X (mbdLowMode) X (mbdMidMode) X (mbdHighMode)      \
    X (modFxEnable) X (modFxMode) X (modFxRate) X (modFxDepth) X (modFxFeedback) X (modFxMix) X (modFxSync)                \
    X (modFxSyncDiv) X (postEqEnable) X (postEqTilt) X (postEqNotchHz) X (postEqNotchDepth) X (character)                  \
    X (ampAttack) X (ampDecay) X (ampSustain) X (ampRelease) X (filterAttack) X (filterDecay) X (filterSustain)            \
    X (filterRelease) X (osc1DcwAttack) X (osc1DcwDecay) X (osc1DcwSustain) X (osc1DcwRelease) X (osc2DcwAttack)           \
    X (osc2DcwDecay) X (osc2DcwSustain) X (osc2DcwRelease) X (lfo1Shape) X (lfo1Sync)

namespace vantrel::dsp
{
/** One complete synthesis voice: two phase-distortion oscillators (each a left/right or A/B pair
    of cores), sub, noise, drive, filter and multiband drive at four times the host rate, then the
    modulation effect, post EQ, a character stage, DC blocker, mono-low stage and pan at the host
    rate; four envelopes, the LFO, glide, random sources and the modulation snapshot.

    The voice pool owns a fixed set of voices and drives them on the audio thread; construction and
    prepare run on the message thread before rendering starts. */
class Voice
{
public:
    explicit Voice (VoiceParameterSource& parameters);
    ~Voice();

    //==============================================================================
    // Set-up (message thread, before prepare).

    /** Distinguishes the random sequences of voices (drift, random sources, noise) while keeping
        them reproducible; voice 0 uses the base seeds. */
    void setVoiceIndex (int index) noexcept;

    /** The four macro values 0..1 that the macro sources read (plain floats the voice pool sets
        once per block; null reads 0). */
    void setMacroValues (const float* fourValues) noexcept { macroValues = fourValues; }

    /** The modulation matrix this voice evaluates; null runs the voice unmodulated. */
    void setModulationMatrix (std::unique_ptr<VoiceModulationMatrix> matrix) noexcept;
    VoiceModulationMatrix* getModulationMatrix() const noexcept { return matrix.get(); }

    /** Binds the parameters, sizes every buffer and sets every rate. */
    void prepare (double sampleRate, int maxBlockSize);

    //==============================================================================
    // Audio thread.

    void noteOn (int note, float velocity, bool legato) noexcept;
    void noteOff() noexcept;

    /** A 5 ms fade to silence, after which the voice is finished (stealing, voice limits). */
    void quickRelease() noexcept;

    /** Adds the voice into buffer[startSample, startSample + numSamples). */
    void render (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept;

    /** Everything back to silence: envelopes, oscillators, effects, random sources, oversampler. */
    void reset() noexcept;

    void setUnisonPlacement (float detuneCents, float pan, float position) noexcept;

    void setModWheel (float value) noexcept { modWheel.exchange (value); }
    void setAftertouch (float value) noexcept { aftertouch.exchange (value); }
    void setPitchBendSemitones (float semitones) noexcept { pitchBendSemitones = semitones; }
    void setTempo (float bpm) noexcept { tempoBpm = bpm; }

    /** Makes this voice continue another voice's LFO (phase, held value, random sequence). */
    void copyLfoFrom (const Voice& other) noexcept { lfo = other.lfo; }

    //==============================================================================
    // Read-outs.

    /** True while the modulation effect still rings or what the voice output in its last chunk
        is still audible: a voice ends only once its stages have died away below -120 dBFS. */
    bool hasTail() const noexcept;
    /** True while the modulation effect's delay line still holds signal. */
    bool hasEffectTail() const noexcept;
    bool isFinished() const noexcept { return finished; }
    bool isAmpEnvelopeActive() const noexcept { return ampEnv.isActive(); }
    Adsr::State getAmpEnvelopeState() const noexcept { return ampEnv.getState(); }
    bool isSounding() const noexcept { return ! finished && (ampEnv.isActive() || hasTail()); }
    int getNote() const noexcept { return note; }
    const ModSnapshot& getModSnapshot() const noexcept { return snapshot; }
    const Lfo& getLfo() const noexcept { return lfo; }

    /** The delay of the oversampler's downsampling half plus the one-step delay of the
        oscillator cores, in whole host samples (truncated). */
    int getLatencySamples() const noexcept;

    /** The same before truncation. */
    double getExactLatencySamples() const noexcept;

private:
    struct Bindings
    {
#define VANTREL_DECLARE_BINDING(name) std::atomic<float>* name = nullptr;
        VANTREL_VOICE_PARAMETERS (VANTREL_DECLARE_BINDING)
#undef VANTREL_DECLARE_BINDING
    };

    // Parameter ramps (5 ms, linear unless noted).
    enum RampId
    {
        rOsc1Level,
        rOsc2Level,
        rSubLevel,
        rDrive,
        rOsc2DetuneCents,
        rOsc2DetuneHz,
        rStereoWidth,
        rOsc1Dcw,
        rOsc2Dcw,
        rDrift,
        rSubDcw,
        rResonance,
        rEnvAmount,
        rModWheel,
        rAftertouch,
        rPitchBend,
        rLfoRate,
        rLfoDepth,
        rLfoPhase,
        rNoiseLevel,
        rNoiseRouting,
        rNoiseHpf,
        rOsc1Pw,
        rOsc2Pw,
        rOsc1Pitch,
        rOsc2Pitch,
        rDriveMakeup,
        rDriveMix,
        rFilterOn,
        rSubDriveSend,
        rMonoLowOn,
        rMonoLowFreq,
        rReeseBeat,
        rReeseSpread,
        rPdMorph,
        rPhaseMix,
        rPhaseStereo,
        rPhaseNotch,
        rFeedback,
        rFeedbackTone,
        rMbdMix,
        rMbdLow,
        rMbdMid,
        rMbdHigh,
        rModFxRate,
        rModFxDepth,
        rModFxFeedback,
        rModFxMix,
        rTilt,
        rNotchDepth,
        numLinearRamps
    };

    enum MultiplicativeRampId
    {
        mCutoff,
        mLowCross,
        mHighCross,
        mNotchHz,
        numMultiplicativeRamps
    };
    static_assert (numLinearRamps + numMultiplicativeRamps <= 64, "one bit per ramp");

    // One drive shaper and one filter per channel; the voice holds two sets so a change of their
    // order can crossfade between the old and the new order.
    struct DriveFilterSet
    {
        DriveShaperStage shaper[2];
        VoiceFilterStage filter[2];

        void clear() noexcept
        {
            for (int c = 0; c < 2; ++c)
            {
                shaper[c].clear();
                filter[c].clear();
            }
        }
    };

    // A two-state switched setting's crossfade at fs4: the position moves toward the target
    // (0 or 1) by 1/length per step and the two states blend with equal power.
    struct SwitchFade
    {
        int length = 1;
        float position = 0.0f, target = 0.0f;
    };

    // Settings latched for one chunk.
    struct ChunkSettings
    {
        bool ringMode = false, hzDetune = false, clone = false, autoMakeup = false, reeseLock = false;
        bool modFxSynced = false, modulated = false;
        float syncedModFxRate = 0.6f, subRatio = 0.5f;
        int mbdModes[3] = { 0, 0, 0 };
        int ampCurve = 0;
    };

    // What the control step of one host sample hands to its four oversampled steps.
    struct StepControls
    {
        float g1 = 0, g2 = 0, gSub = 0, noisePre = 0, send = 1;
        float makeup = 1, driveMix = 1, filterWet = 1;
        bool osc1Audible = false, osc2Audible = false, subAudible = false, noiseAudible = false, ringMode = false;
        bool feedbackActive = false;
    };

    // Controls worked out from the settings and the modulation; reused while neither moves.
    struct Controls
    {
        StepControls step;
        float beatIncrement = 0, envDepth = 0, cutoffOffset = 0, cutoffPosition = 1, stereoOffset = 0;
        float modFxRate = 0.6f, modFxDepth = 0.5f, notchHz = 800, ampGainScale = 1, noisePostGain = 0;
        bool driftActive = false;
    };

    // Weights of the switched settings at one oversampled step.
    struct StepWeights
    {
        float sendEff = 0, bypass = 1, tap = 0;
    };

    // A missing parameter, or a value that is not a finite number, reads as the fallback.
    static float readRaw (const std::atomic<float>* p, float fallback = 0.0f) noexcept
    {
        if (p == nullptr)
            return fallback;
        const float v = p->load (std::memory_order_relaxed);
        return std::isfinite (v) ? v : fallback;
    }
    static int readChoice (const std::atomic<float>* p, int fallback = 0) noexcept
    {
        const float v = readRaw (p, (float) fallback);
        return std::abs (v) < 1.0e6f ? (int) v : fallback;
    }

    float ramp (int id) const noexcept { return ramps[id].getCurrent(); }

    void bindParameters();
    void updateParameterTargets() noexcept;
    void jumpRampsToTargets() noexcept;
    void applyDiscreteChanges() noexcept;
    void applyNoteStartSettings() noexcept;
    void applyEnvelopeParameters (bool force) noexcept;
    void refreshNoteTargets() noexcept;
    void updateGlideCoefficient() noexcept;
    void updateLfoChunkSettings() noexcept;
    void resetPhases() noexcept;
    void renderChunk (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept;
    ChunkSettings readChunkSettings() const noexcept;
    void controlStep (int i, const ChunkSettings& chunk, StepControls& step) noexcept;
    void computeControls (const ChunkSettings& chunk) noexcept;
    void storeHostRateSettings (int i) noexcept;
    void computeFrequencies (const ChunkSettings& chunk) noexcept;
    void computeCutoff() noexcept;
    void computeOtherControls (const ChunkSettings& chunk) noexcept;
    static const std::uint64_t frequencyRampBits, cutoffRampBits;
    void oversampledSteps (const StepControls& step, float* overL, float* overR) noexcept;
    void renderOscillators (const StepControls& step, float* o1L, float* o1R, float* o2A, float* o2B) noexcept;
    template <bool stereo>
    void recursiveSteps (const StepControls& step, float (&drive)[2][4], const float* subSamples, const StepWeights* w,
                         float* overL, float* overR) noexcept;
    // The multiband drive and the clean sub after the recursion, into the oversampled block.
    template <bool stereo>
    void finishSteps (float (&chain)[2][4], const float* subSamples, const StepWeights* w, float* overL,
                      float* overR) noexcept;
    void advanceRamps() noexcept;
    void updateOscillatorPairing() noexcept;
    void splitOscillator1() noexcept;
    void splitOscillator2() noexcept;
    void splitChain() noexcept;
    void joinChain() noexcept;
    void clearState() noexcept;
    void seedGenerators() noexcept;
    float modFxSyncedRate() const noexcept;
    double measureDownsamplingDelay (int block);

    // The gains the steal fade and a takeover ramp apply to the next rendered sample.
    float currentStealGain() const noexcept
    {
        return stealFadeRemaining > 0 && stealFadeTotal > 0
                   ? 1.0f - smoothStep (1.0f - (float) stealFadeRemaining / (float) stealFadeTotal)
                   : 1.0f;
    }
    float currentTakeoverGain() const noexcept
    {
        return takeoverRemaining > 0
                   ? takeoverStart + (1.0f - takeoverStart) * smoothStep (1.0f - (float) takeoverRemaining / (float) fadeInLength)
                   : 1.0f;
    }

    //==============================================================================
    VoiceParameterSource& parameterSource;
    const float* macroValues = nullptr;
    std::unique_ptr<VoiceModulationMatrix> matrix;
    Bindings p;
    juce::NormalisableRange<float> lfoRateRange { 0.05f, 20.0f };

    // Oscillator cores: osc 1 left, osc 1 right, osc 2 A (left), osc 2 B (right). A pair whose two
    // cores would compute the same samples runs on its first core only ("paired").
    PdOscillator osc1L, osc1R, osc2A, osc2B;
    bool osc1Paired = true, osc2Paired = true;
    // The sub's left and right cores always receive identical settings, so one core serves both.
    SubOscillator sub;
    NoiseGenerator noiseL, noiseR;

    AdaaTanhStage character1[2], character2[2], character3[2];
    OnePoleHighpass preDriveHp[2], noisePreHp[2], noisePostHp[2], dcBlock[2], monoLowHp;
    DriveFilterSet sets[2];
    int primarySet = 0;
    MultibandDriveStage multiband[2];
    ModFxStage modFx[2];
    PostEqStage postEq[2];
    DriveFeedbackStage feedbackPath[2]; // the tone low-pass memory of the chain output, fed back
    // While both channels of the oversampled chain would be equal, only the left one runs.
    bool chainMono = true;

    // Envelopes at the host rate and the other modulation sources.
    Adsr ampEnv, filterEnv, dcw1Env, dcw2Env;
    Lfo lfo;
    RandomWalk driftWalk, smoothRandom;
    juce::Random noteRandomGenerator;
    juce::int64 driftSeed = 0x5A0D1234, noteRandomSeed = 0x51A7E11, smoothRandomSeed = 0x5A771CE;
    std::uint32_t noiseSeedL = 0xA1B2C3D4u, noiseSeedR = 0xD4C3B2A1u;
    float beatPhase = 0.0f;

    ModulationAccumulators mods;
    ModSnapshot snapshot;
    float sourceValues[modsrc::count] {};
    float slotOutputs[8] {};
    float lfoRateOffset = 0.0f, lfoDepthOffset = 0.0f, glideTimeOffset = 0.0f, osc2PhaseModOffset = 0.0f;
    float envelopeOffsets[16] {};
    bool modulationWasActive = false;
    Controls controls;
    bool controlsDirty = true;

    LinearRamp ramps[numLinearRamps];
    MultiplicativeRamp multRamps[numMultiplicativeRamps];
    LinearRamp characterRamp;
    LinearRamp envelopeRamps[16]; // attack, decay, sustain, release of amp, filter, DCW 1, DCW 2
    std::uint64_t movingRamps = 0; // bit per linear ramp, then per multiplicative ramp
    Adsr::Parameters appliedEnvelope[4];
    bool envelopesApplied = false;

    std::unique_ptr<juce::dsp::Oversampling<float>> oversampler;
    float* oversampledBlock[2] {}; // the oversampler's own block, which the four steps fill
    juce::AudioBuffer<float> chunkBuffer;  // 2 x chunk, host rate
    // Host-rate rows that the control step fills for the host-rate stages.
    enum RowId
    {
        rowAmpGain,
        rowNoiseL,
        rowNoiseR,
        rowModFxRate,
        rowModFxDepth,
        rowModFxFeedback,
        rowModFxMix,
        rowTilt,
        rowNotchHz,
        rowNotchDepth,
        rowMonoLowHz,
        rowMonoLowOn,
        numRows
    };
    juce::HeapBlock<float> rows;
    float* row[numRows] {};

    // Note state.
    int note = -1;
    float targetNote = 60.0f, glideNote = 0.0f, velocity = 1.0f, key = 0.5f;
    float ampVelocityScale = 1.0f, filterVelocityScale = 1.0f, driveVelocityScale = 1.0f;
    float noteRandom = 0.0f;
    float glideBaseTime = 0.0f, glideCoefficient = 1.0f;

    // Performance input and unison placement.
    std::atomic<float> modWheel { 0.0f }, aftertouch { 0.0f };
    float pitchBendSemitones = 0.0f, tempoBpm = 120.0f;
    float unisonDetuneCents = 0.0f, unisonPan = 0.5f, unisonPosition = 0.5f;

    // Discrete settings as the elements use them.
    int currentOsc1Wave = 0, currentOsc2Wave = 0, currentSubMode = 0, currentSubWave = 0;
    int currentDriveMode = 0, currentFilterModel = 0, currentNoiseColour = 0;
    int currentDrivePosition = 0, currentSubRouting = 0, currentFeedbackPosition = 0;
    int primaryOrder = 0; // the drive/filter order the primary set runs: 0 drive first, 1 filter first
    SwitchFade drivePositionFade, subRoutingFade, feedbackPositionFade;
    bool multibandEnabled = false, modFxEnabled = false, postEqEnabled = false;
    int modFxMode = 0;

    // Lifecycle.
    bool finished = false;
    // Peak of what the last chunk output: once the envelope has ended, the host-rate stages (DC
    // blockers, mono low, post EQ) still let an offset die away; cutting it would be a step.
    float lastChunkPeak = 0.0f;
    static constexpr float silentLevel = 1.0e-6f; // -120 dBFS
    int fadeInLength = 1, fadeInRemaining = 0;
    int stealFadeLength = 1, stealFadeRemaining = 0, stealFadeTotal = 0;
    // After a takeover during a steal fade the output rises from takeoverStart to full level over
    // the fade-in length.
    int takeoverRemaining = 0;
    float takeoverStart = 1.0f;
    double hostRate = 44100.0, oversampledRate = 176400.0;
    double downsamplingDelay = 0.0; // host samples, measured by prepare
    float inverseHostRate = 1.0f / 44100.0f, inverseOversampledRate = 1.0f / 176400.0f;
    int chunkSize = 0;
    bool prepared = false;

    JUCE_DECLARE_NON_COPYABLE (Voice)
};
} // namespace vantrel::dsp
