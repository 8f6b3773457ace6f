#include "engine/voice/Voice.h"

#include "engine/oscillators/PdWaveform.h"

namespace vantrel::dsp
{
namespace
{
constexpr float log2Of1000 = 9.96578428466f;

inline float dBgain (float dB) noexcept { return decibelsToGain (dB, -90.0f); }

// Equal-power weights of a two-state crossfade at position t (0 = old state, 1 = new state).
inline float fadeOldWeight (float t) noexcept { return cos2Pi (0.25f * t); }
inline float fadeNewWeight (float t) noexcept { return sin2Pi (0.25f * t); }

// Moves a crossfade position toward its target by one step; returns true while it moves.
inline bool advanceFade (float& position, float target, float step) noexcept
{
    if (position == target)
        return false;

    position = position < target ? std::min (position + step, target) : std::max (position - step, target);
    return true;
}

inline juce::int64 mixSeed (juce::int64 base, int index) noexcept
{
    return base + (juce::int64) index * (juce::int64) 0x9E3779B1;
}

inline std::uint32_t mixNoiseSeed (std::uint32_t base, int index) noexcept
{
    const auto seed = base ^ ((std::uint32_t) index * 0x9E3779B9u);
    return seed != 0 ? seed : base;
}
} // namespace

//==============================================================================
Voice::Voice (VoiceParameterSource& parameters)
    : parameterSource (parameters),
      oversampler (std::make_unique<juce::dsp::Oversampling<float>> (
          2, 2, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false))
{
    // The loudness table is built here, on the constructing thread, never on the audio thread.
    waveLoudnessGains();

    osc1L.setSyncSource (&osc2A);
    osc2A.setSyncSource (&osc1L);
    osc1R.setSyncSource (&osc2B);
    osc2B.setSyncSource (&osc1R);

    seedGenerators();
    noteRandomGenerator.setSeed (noteRandomSeed);
}

Voice::~Voice() = default;

void Voice::setVoiceIndex (int index) noexcept
{
    driftSeed = mixSeed (0x5A0D1234, index);
    noteRandomSeed = mixSeed (0x51A7E11, index);
    smoothRandomSeed = mixSeed (0x5A771CE, index);
    noiseSeedL = mixNoiseSeed (0xA1B2C3D4u, index);
    noiseSeedR = mixNoiseSeed (0xD4C3B2A1u, index);
    seedGenerators();
}

void Voice::setModulationMatrix (std::unique_ptr<VoiceModulationMatrix> newMatrix) noexcept
{
    matrix = std::move (newMatrix);
}

void Voice::seedGenerators() noexcept
{
    driftWalk.prepare (hostRate, 0.22, 0.035, driftSeed);
    smoothRandom.prepare (hostRate, 0.125, 0.05, smoothRandomSeed);
    noteRandomGenerator.setSeed (noteRandomSeed);
}

//==============================================================================
void Voice::bindParameters()
{
#define VANTREL_BIND(name) p.name = parameterSource.getRawParameterValue (#name);
    VANTREL_VOICE_PARAMETERS (VANTREL_BIND)
#undef VANTREL_BIND

    lfoRateRange = parameterSource.getParameterRange ("lfo1Rate", juce::NormalisableRange<float> (0.05f, 20.0f));

    if (matrix != nullptr)
        matrix->bind (parameterSource);
}

void Voice::prepare (double sampleRate, int maxBlockSize)
{
    hostRate = sampleRate > 0.0 ? sampleRate : 44100.0;
    oversampledRate = 4.0 * hostRate;
    const int block = std::max (64, maxBlockSize);

    for (auto* core : { &osc1L, &osc1R, &osc2A, &osc2B })
        core->prepare (oversampledRate);

    subA.prepare (oversampledRate);
    subB.prepare (oversampledRate);
    noiseL.prepare (hostRate, noiseSeedL);
    noiseR.prepare (hostRate, noiseSeedR);

    for (auto& set : sets)
        for (int c = 0; c < 2; ++c)
        {
            set.shaper[c].prepare (oversampledRate);
            set.filter[c].prepare (oversampledRate);
        }

    for (int c = 0; c < 2; ++c)
    {
        multiband[c].prepare (oversampledRate);
        modFx[c].prepare (hostRate, c == 1);
        postEq[c].prepare (hostRate);
        preDriveHp[c].setRate (oversampledRate);
        noisePreHp[c].setRate (oversampledRate);
        noisePostHp[c].setRate (hostRate);
        dcBlock[c].setRate (hostRate);
        dcBlock[c].setFrequency (10.0f);
    }

    monoLowHp.setRate (hostRate);

    for (auto* env : { &ampEnv, &filterEnv, &dcw1Env, &dcw2Env })
        env->setSampleRate (hostRate);

    const int switchLength = fadeLengthSamples (oversampledRate, 0.005);
    for (auto* fade : { &drivePositionFade, &subRoutingFade, &feedbackPositionFade })
        fade->length = switchLength;

    seedGenerators();
    lfo.prepare (hostRate);

    fadeInLength = fadeLengthSamples (hostRate, 0.003);
    stealFadeLength = fadeLengthSamples (hostRate, 0.005);
    fadeInRemaining = stealFadeRemaining = stealFadeTotal = 0;

    oversampler->initProcessing ((size_t) block);
    oversampler->reset();

    if (chunkSize != block)
    {
        chunkBuffer.setSize (2, block);
        rows.allocate ((size_t) block * 6, true);
        ampGainRow = rows.get();
        noisePostRowL = ampGainRow + block;
        noisePostRowR = noisePostRowL + block;
        modFxRateRow = noisePostRowR + block;
        modFxDepthRow = modFxRateRow + block;
        notchHzRow = modFxDepthRow + block;
    }

    chunkSize = block;

    bindParameters();

    const int rampLength = (int) std::floor (hostRate * 0.005);
    for (auto& r : ramps)
        r.setLength (rampLength);
    for (auto& r : multRamps)
        r.setLength (rampLength);
    for (auto& r : envelopeRamps)
        r.setLength (rampLength);
    characterRamp.setLength ((int) std::floor (hostRate * 0.02));

    prepared = true;
    reset();
}

//==============================================================================
void Voice::updateParameterTargets() noexcept
{
    const bool clone = readRaw (p.oscRelation) >= 1.5f;
    bool moved = false;

    auto set = [&] (int id, float value)
    {
        ramps[id].setTarget (value);
        moved |= ramps[id].isRamping();
    };
    auto setMult = [&] (int id, float value)
    {
        multRamps[id].setTarget (value);
        moved |= multRamps[id].isRamping();
    };

    set (rOsc1Level, dBgain (readRaw (p.osc1Level)));
    set (rOsc2Level, dBgain (readRaw (clone ? p.osc1Level : p.osc2Level)));
    set (rSubLevel, decibelsToGain (readRaw (p.subLevel), -110.0f));
    set (rDrive, readRaw (p.drive));
    set (rOsc2DetuneCents, readRaw (p.osc2Detune));
    set (rOsc2DetuneHz, readRaw (p.osc2DetuneHz));
    set (rStereoWidth, std::clamp (readRaw (p.stereoWidth), 0.0f, 1.0f));
    set (rOsc1Dcw, std::clamp (readRaw (p.osc1DcwDepth), 0.0f, 1.0f));
    set (rOsc2Dcw, std::clamp (readRaw (clone ? p.osc1DcwDepth : p.osc2DcwDepth), 0.0f, 1.0f));
    set (rDrift, std::clamp (readRaw (p.oscDrift), 0.0f, 1.0f));
    set (rSubDcw, std::clamp (readRaw (p.subDcwDepth), 0.0f, 1.0f));
    setMult (mCutoff, std::clamp (readRaw (p.filterCutoff), 20.0f, 20000.0f));
    set (rResonance, std::clamp (readRaw (p.filterReso), 0.0f, 1.0f));
    set (rEnvAmount, readRaw (p.filterEnvAmount));
    set (rModWheel, modWheel.load (std::memory_order_relaxed));
    set (rAftertouch, aftertouch.load (std::memory_order_relaxed));
    set (rPitchBend, pitchBendSemitones);
    set (rLfoRate, std::clamp (readRaw (p.lfo1Rate), 0.05f, 20.0f));
    set (rLfoDepth, std::clamp (readRaw (p.lfo1Depth), 0.0f, 1.0f));
    set (rLfoPhase, std::clamp (readRaw (p.lfo1Phase), -180.0f, 180.0f));
    set (rNoiseLevel, dBgain (readRaw (p.noiseLevel)));
    set (rNoiseRouting, std::clamp (readRaw (p.noiseRouting), 0.0f, 1.0f));
    set (rNoiseHpf, std::clamp (readRaw (p.noiseHpf), 20.0f, 8000.0f));
    set (rOsc1Pw, std::clamp (readRaw (p.osc1PulseWidth), 0.05f, 0.95f));
    set (rOsc2Pw, std::clamp (readRaw (clone ? p.osc1PulseWidth : p.osc2PulseWidth), 0.05f, 0.95f));
    set (rOsc1Pitch, readRaw (p.osc1Semitone) + 0.01f * readRaw (p.osc1Fine));
    set (rOsc2Pitch, clone ? readRaw (p.osc1Semitone) + 0.01f * readRaw (p.osc1Fine)
                           : readRaw (p.osc2Semitone) + 0.01f * readRaw (p.osc2Fine));
    set (rDriveMakeup, dBgain (readRaw (p.driveGain)));
    set (rDriveMix, std::clamp (readRaw (p.driveMix), 0.0f, 1.0f));
    set (rFilterOn, readRaw (p.filterEnabled) > 0.5f ? 1.0f : 0.0f);
    set (rSubDriveSend, std::clamp (readRaw (p.subDriveSend, 1.0f), 0.0f, 1.0f));
    set (rMonoLowOn, readRaw (p.monoLowEnabled, 1.0f) > 0.5f ? 1.0f : 0.0f);
    set (rMonoLowFreq, std::clamp (readRaw (p.monoLowFreq, 120.0f), 40.0f, 300.0f));
    set (rReeseBeat, std::clamp (readRaw (p.reeseBeat), 0.0f, 20.0f));
    set (rReeseSpread, std::clamp (readRaw (p.reeseSpread), 0.0f, 1.0f));
    set (rPdMorph, std::clamp (readRaw (p.pdMorphAmount), 0.0f, 1.0f));
    set (rPhaseMix, std::clamp (readRaw (p.phaseMix, 0.5f), 0.0f, 1.0f));
    set (rPhaseStereo, std::clamp (readRaw (p.phaseStereo), 0.0f, 1.0f));
    set (rPhaseNotch, std::clamp (readRaw (p.phaseNotch, 1.0f), 0.0f, 1.0f));
    set (rFeedback, std::clamp (readRaw (p.feedbackAmount), 0.0f, 1.0f));
    set (rFeedbackTone, std::clamp (readRaw (p.feedbackTone, 2500.0f), 80.0f, 12000.0f));
    set (rMbdMix, std::clamp (readRaw (p.mbdMix, 1.0f), 0.0f, 1.0f));
    set (rMbdLow, std::clamp (readRaw (p.mbdLowAmount), 0.0f, 24.0f));
    set (rMbdMid, std::clamp (readRaw (p.mbdMidAmount), 0.0f, 24.0f));
    set (rMbdHigh, std::clamp (readRaw (p.mbdHighAmount), 0.0f, 24.0f));
    setMult (mLowCross, std::clamp (readRaw (p.mbdLowCross, 200.0f), 60.0f, 600.0f));
    setMult (mHighCross, std::clamp (readRaw (p.mbdHighCross, 2200.0f), 800.0f, 8000.0f));
    set (rModFxRate, std::clamp (readRaw (p.modFxRate, 0.6f), 0.05f, 8.0f));
    set (rModFxDepth, std::clamp (readRaw (p.modFxDepth, 0.5f), 0.0f, 1.0f));
    set (rModFxFeedback, std::clamp (readRaw (p.modFxFeedback), 0.0f, 0.95f));
    set (rModFxMix, std::clamp (readRaw (p.modFxMix, 0.5f), 0.0f, 1.0f));
    set (rTilt, std::clamp (readRaw (p.postEqTilt), -12.0f, 12.0f));
    setMult (mNotchHz, std::clamp (readRaw (p.postEqNotchHz, 800.0f), 80.0f, 8000.0f));
    set (rNotchDepth, std::clamp (readRaw (p.postEqNotchDepth), 0.0f, 1.0f));
    characterRamp.setTarget (std::clamp (readRaw (p.character), 0.0f, 1.0f));

    if (moved)
        rampCountdown = std::max (rampCountdown, ramps[0].getLength());

    const float preDriveHz = std::clamp (readRaw (p.preDriveHpf), 15.0f, 800.0f);
    preDriveHp[0].setFrequency (preDriveHz);
    preDriveHp[1].setFrequency (preDriveHz);

    // Envelope times and sustains; they are stepped per chunk.
    const std::atomic<float>* envelopeParameters[16] = {
        p.ampAttack,     p.ampDecay,     p.ampSustain,     p.ampRelease,     p.filterAttack,  p.filterDecay,
        p.filterSustain, p.filterRelease, p.osc1DcwAttack, p.osc1DcwDecay,   p.osc1DcwSustain, p.osc1DcwRelease,
        p.osc2DcwAttack, p.osc2DcwDecay, p.osc2DcwSustain, p.osc2DcwRelease
    };
    constexpr float filterFallbacks[4] = { 0.005f, 0.5f, 0.6f, 0.3f };

    for (int i = 0; i < 16; ++i)
    {
        const int stage = i % 4;
        const float fallback = (i / 4 == 1) ? filterFallbacks[stage] : 0.0f;
        const float raw = readRaw (envelopeParameters[i], fallback);
        envelopeRamps[i].setTarget (stage == 2 ? std::clamp (raw, 0.0f, 1.0f) : std::clamp (raw, 0.001f, 8.0f));
    }
}

void Voice::jumpRampsToTargets() noexcept
{
    for (auto& r : ramps)
        r.jumpToTarget();
    for (auto& r : multRamps)
        r.jumpToTarget();
    for (auto& r : envelopeRamps)
        r.jumpToTarget();
    characterRamp.jumpToTarget();
    rampCountdown = 0;
}

//==============================================================================
void Voice::applyDiscreteChanges() noexcept
{
    const bool clone = readRaw (p.oscRelation) >= 1.5f;
    const bool lock = readRaw (p.reeseLock) > 0.5f;

    const int wave1 = readChoice (p.osc1Wave);
    const int wave2 = (clone || lock) ? wave1 : readChoice (p.osc2Wave);

    if (wave1 != currentOsc1Wave)
    {
        currentOsc1Wave = wave1;
        osc1L.requestWave (wave1);
        osc1R.requestWave (wave1);
    }

    if (wave2 != currentOsc2Wave)
    {
        currentOsc2Wave = wave2;
        osc2A.requestWave (wave2);
        osc2B.requestWave (wave2);
    }

    const int subModeNow = readChoice (p.subMode);
    const int subWaveNow = readChoice (p.subWave);

    if (subModeNow != currentSubMode || subWaveNow != currentSubWave)
    {
        currentSubMode = subModeNow;
        currentSubWave = subWaveNow;
        subA.requestModeAndWave (subModeNow, subWaveNow);
        subB.requestModeAndWave (subModeNow, subWaveNow);
    }

    const int driveModeNow = readChoice (p.driveMode);
    if (driveModeNow != currentDriveMode)
    {
        currentDriveMode = driveModeNow;
        for (auto& set : sets)
            for (auto& shaper : set.shaper)
                shaper.setMode (driveModeNow);
    }

    const int modelNow = readChoice (p.filterModel);
    if (modelNow != currentFilterModel)
    {
        currentFilterModel = modelNow;
        for (auto& set : sets)
            for (auto& filter : set.filter)
                filter.setModel (modelNow);
    }

    const int colourNow = readChoice (p.noiseColour);
    if (colourNow != currentNoiseColour)
    {
        currentNoiseColour = colourNow;
        noiseL.setColour (colourNow);
        noiseR.setColour (colourNow);
    }

    // The three two-state switches fade their position toward the new state; a change back
    // during a fade reverses it from where it is, so no sequence of changes can click.
    currentDrivePosition = readChoice (p.drivePosition) >= 1 ? 1 : 0;
    drivePositionFade.target = currentDrivePosition == primaryOrder ? 0.0f : 1.0f;
    currentSubRouting = readChoice (p.subRouting) >= 1 ? 1 : 0;
    subRoutingFade.target = (float) currentSubRouting;
    currentFeedbackPosition = readChoice (p.feedbackPosition) >= 1 ? 1 : 0;
    feedbackPositionFade.target = (float) currentFeedbackPosition;
}

void Voice::applyNoteStartSettings() noexcept
{
    const bool clone = readRaw (p.oscRelation) >= 1.5f;
    const bool lock = readRaw (p.reeseLock) > 0.5f;

    currentOsc1Wave = readChoice (p.osc1Wave);
    currentOsc2Wave = (clone || lock) ? currentOsc1Wave : readChoice (p.osc2Wave);
    osc1L.setWaveImmediately (currentOsc1Wave);
    osc1R.setWaveImmediately (currentOsc1Wave);
    osc2A.setWaveImmediately (currentOsc2Wave);
    osc2B.setWaveImmediately (currentOsc2Wave);

    currentSubMode = readChoice (p.subMode);
    currentSubWave = readChoice (p.subWave);
    subA.setModeAndWaveImmediately (currentSubMode, currentSubWave);
    subB.setModeAndWaveImmediately (currentSubMode, currentSubWave);

    const bool sync1 = ! clone && readRaw (p.syncOsc1) > 0.5f;
    const bool sync2 = ! clone && readRaw (p.syncOsc2) > 0.5f;
    osc1L.setSyncEnabled (sync1);
    osc1R.setSyncEnabled (sync1);
    osc2A.setSyncEnabled (sync2);
    osc2B.setSyncEnabled (sync2);

    currentDriveMode = readChoice (p.driveMode);
    currentFilterModel = readChoice (p.filterModel);
    for (auto& set : sets)
        for (int c = 0; c < 2; ++c)
        {
            set.shaper[c].setModeImmediately (currentDriveMode);
            set.filter[c].setModelImmediately (currentFilterModel);
        }

    currentDrivePosition = readChoice (p.drivePosition) >= 1 ? 1 : 0;
    if (drivePositionFade.position != 0.0f || drivePositionFade.target != 0.0f)
        sets[1 - primarySet].clear();
    primaryOrder = currentDrivePosition;
    drivePositionFade.position = drivePositionFade.target = 0.0f;

    currentSubRouting = readChoice (p.subRouting) >= 1 ? 1 : 0;
    subRoutingFade.position = subRoutingFade.target = (float) currentSubRouting;
    currentFeedbackPosition = readChoice (p.feedbackPosition) >= 1 ? 1 : 0;
    feedbackPositionFade.position = feedbackPositionFade.target = (float) currentFeedbackPosition;

    // A noise colour change still crossfades.
    currentNoiseColour = readChoice (p.noiseColour);
    noiseL.setColour (currentNoiseColour);
    noiseR.setColour (currentNoiseColour);
}

void Voice::applyEnvelopeParameters (bool force) noexcept
{
    Adsr::Parameters effective[4];

    for (int e = 0; e < 4; ++e)
    {
        // Envelope ramps are ordered amp, filter, DCW 1, DCW 2; their modulation offsets by the
        // destination order DCW 1, DCW 2, amp, filter.
        static constexpr int offsetBase[4] = { 8, 12, 0, 4 };
        const float* off = envelopeOffsets + offsetBase[e];
        const LinearRamp* r = envelopeRamps + e * 4;
        effective[e].attack = r[0].getCurrent() * (off[0] != 0.0f ? exp2Fast (off[0]) : 1.0f);
        effective[e].decay = r[1].getCurrent() * (off[1] != 0.0f ? exp2Fast (off[1]) : 1.0f);
        effective[e].sustain = std::clamp (r[2].getCurrent() + off[2], 0.0f, 1.0f);
        effective[e].release = r[3].getCurrent() * (off[3] != 0.0f ? exp2Fast (off[3]) : 1.0f);
    }

    if (readRaw (p.oscRelation) >= 1.5f)
        effective[3] = effective[2];

    Adsr* envelopes[4] = { &ampEnv, &filterEnv, &dcw1Env, &dcw2Env };

    for (int e = 0; e < 4; ++e)
    {
        if (! force && envelopesApplied && effective[e] == appliedEnvelope[e])
            continue;

        appliedEnvelope[e] = effective[e];
        envelopes[e]->setParameters (effective[e]);

        if (e == 2)
        {
            osc1L.getDcwEnvelope().setParameters (effective[e]);
            osc1R.getDcwEnvelope().setParameters (effective[e]);
        }
        else if (e == 3)
        {
            osc2A.getDcwEnvelope().setParameters (effective[e]);
            osc2B.getDcwEnvelope().setParameters (effective[e]);
        }
    }

    envelopesApplied = true;
}

void Voice::refreshNoteTargets() noexcept
{
    targetNote = (float) std::clamp (note + (readChoice (p.octave, 2) - 2) * 12, 0, 127);
    key = targetNote / 127.0f;
    updateGlideCoefficient();
}

void Voice::updateGlideCoefficient() noexcept
{
    glideBaseTime = std::clamp (readRaw (p.glideTime), 0.0f, 2.0f);
    glideCoefficient = glideBaseTime <= 0.0f ? 1.0f : (float) (1.0 - std::exp (-1.0 / (hostRate * glideBaseTime)));
}

void Voice::updateLfoChunkSettings() noexcept
{
    lfo.setTempo (tempoBpm > 0.0f ? tempoBpm : 120.0f);
    lfo.setShape ((int) readRaw (p.lfo1Shape));
    lfo.setSynced ((int) readRaw (p.lfo1Sync) == 1);
    const float base = ramp (rLfoRate);
    lfo.setSyncDivisionFromPosition (lfoRateRange.convertTo0to1 (juce::jlimit (lfoRateRange.start, lfoRateRange.end, base)));
    lfo.setRate (base);
    lfo.setPhaseOffsetDegrees (ramp (rLfoPhase));
}

float Voice::modFxSyncedRate() const noexcept
{
    static constexpr float beats[7] = { 1.0f, 2.0f / 3.0f, 0.5f, 1.0f / 3.0f, 0.25f, 1.0f / 6.0f, 0.125f };
    const int index = (int) (readRaw (p.modFxSyncDiv) + 0.5f);
    const float b = (index >= 0 && index < 7) ? beats[index] : 1.0f;
    return tempoBpm > 0.0f ? std::clamp (tempoBpm / 60.0f / b, 0.05f, 8.0f) : 0.6f;
}

void Voice::resetPhases() noexcept
{
    osc1L.resetPhase (0.0f);
    osc1R.resetPhase (0.0f);
    const float osc2Start = fractionalPart ((readRaw (p.osc2PhaseOffset) + osc2PhaseModOffset) / 360.0f);
    osc2A.resetPhase (osc2Start);
    osc2B.resetPhase (osc2Start);
    subA.resetPhase (0.0f);
    subB.resetPhase (0.0f);
}

//==============================================================================
void Voice::noteOn (int newNote, float newVelocity, bool legato) noexcept
{
    stealFadeRemaining = stealFadeTotal = 0;
    const bool wasIdle = finished || ! ampEnv.isActive();
    finished = false;
    note = newNote;

    targetNote = (float) std::clamp (note + (readChoice (p.octave, 2) - 2) * 12, 0, 127);
    if (wasIdle)
        glideNote = targetNote;

    velocity = std::clamp (newVelocity, 0.0f, 1.0f);
    key = targetNote / 127.0f;
    noteRandom = 2.0f * noteRandomGenerator.nextFloat() - 1.0f;

    auto velocityScale = [this] (const std::atomic<float>* amount)
    { return (velocity - 1.0f) * std::clamp (readRaw (amount), 0.0f, 1.0f) + 1.0f; };
    driveVelocityScale = velocityScale (p.velToDrive);
    filterVelocityScale = velocityScale (p.velToFilterEnv);
    ampVelocityScale = velocityScale (p.velToAmpEnv);

    updateGlideCoefficient();

    if (! legato)
    {
        const int phaseModeNow = readChoice (p.phaseMode, 2);
        if (phaseModeNow == 2 || (phaseModeNow == 1 && wasIdle))
            resetPhases();

        if (readChoice (p.lfo1Retrig) == 1)
            lfo.restart();
    }

    // A voice starting from silence takes the current settings at once, envelope times included.
    if (wasIdle)
    {
        updateParameterTargets();
        jumpRampsToTargets();
        updateLfoChunkSettings();
        fadeInRemaining = fadeInLength;
    }

    applyNoteStartSettings();
    applyEnvelopeParameters (true);

    if (! legato)
    {
        for (auto* env : { &ampEnv, &filterEnv, &dcw1Env, &dcw2Env })
            env->noteOn();
        for (auto* core : { &osc1L, &osc1R, &osc2A, &osc2B })
            core->getDcwEnvelope().noteOn();
    }
}

void Voice::noteOff() noexcept
{
    for (auto* env : { &ampEnv, &filterEnv, &dcw1Env, &dcw2Env })
        env->noteOff();
    for (auto* core : { &osc1L, &osc1R, &osc2A, &osc2B })
        core->getDcwEnvelope().noteOff();

    note = -1;
}

void Voice::quickRelease() noexcept
{
    if (isSounding())
    {
        stealFadeRemaining = stealFadeTotal = stealFadeLength;
    }
    else
    {
        finished = true;
        note = -1;
        stealFadeRemaining = stealFadeTotal = 0;
    }
}

bool Voice::hasTail() const noexcept
{
    return modFx[0].tailLevel() > 1.0e-5f || modFx[1].tailLevel() > 1.0e-5f;
}

void Voice::setUnisonPlacement (float detuneCents, float pan, float position) noexcept
{
    unisonDetuneCents = detuneCents;
    unisonPan = std::clamp (pan, 0.0f, 1.0f);
    unisonPosition = std::clamp (position, 0.0f, 1.0f);
}

double Voice::getExactLatencySamples() const noexcept
{
    // The cores hold their output back by one oversampled step (a quarter of a host sample).
    return (double) oversampler->getLatencyInSamples() + 0.25;
}

int Voice::getLatencySamples() const noexcept { return (int) getExactLatencySamples(); }

//==============================================================================
void Voice::clearState() noexcept
{
    for (auto* core : { &osc1L, &osc1R, &osc2A, &osc2B })
        core->clear();

    subA.clear();
    subB.clear();
    noiseL.clear();
    noiseR.clear();
    noiseL.setSeed (noiseSeedL);
    noiseR.setSeed (noiseSeedR);

    for (int c = 0; c < 2; ++c)
    {
        character1[c].reset();
        character2[c].reset();
        character3[c].reset();
        preDriveHp[c].reset();
        noisePreHp[c].reset();
        noisePostHp[c].reset();
        dcBlock[c].reset();
        multiband[c].reset();
        modFx[c].reset();
        postEq[c].clear();
    }

    monoLowHp.reset();
    sets[0].clear();
    sets[1].clear();
    fbL = fbR = 0.0f;

    // End every switched-setting crossfade: the old setting becomes the new one.
    if (drivePositionFade.target != 0.0f)
    {
        primaryOrder = currentDrivePosition;
        drivePositionFade.target = 0.0f;
    }
    drivePositionFade.position = 0.0f;
    subRoutingFade.position = subRoutingFade.target;
    feedbackPositionFade.position = feedbackPositionFade.target;

    for (auto* env : { &ampEnv, &filterEnv, &dcw1Env, &dcw2Env })
        env->reset();

    lfo.restart();
    driftWalk.reset();
    smoothRandom.reset();
    noteRandomGenerator.setSeed (noteRandomSeed);

    note = -1;
    glideNote = 0.0f;
    glideCoefficient = 1.0f;
    velocity = 1.0f;
    key = 0.5f;
    ampVelocityScale = filterVelocityScale = driveVelocityScale = 1.0f;
    noteRandom = 0.0f;
    beatPhase = 0.0f;
    unisonDetuneCents = 0.0f;
    unisonPan = 0.5f;
    unisonPosition = 0.5f;

    mods.clear();
    snapshot.clear();
    std::fill (std::begin (sourceValues), std::end (sourceValues), 0.0f);
    std::fill (std::begin (slotOutputs), std::end (slotOutputs), 0.0f);
    lfoRateOffset = lfoDepthOffset = glideTimeOffset = osc2PhaseModOffset = 0.0f;
    std::fill (std::begin (envelopeOffsets), std::end (envelopeOffsets), 0.0f);

    fadeInRemaining = 0;
    stealFadeRemaining = stealFadeTotal = 0;
}

void Voice::reset() noexcept
{
    clearState();

    if (prepared)
    {
        // Settings as the parameters stand now, without crossfades.
        updateParameterTargets();
        if (matrix != nullptr)
            matrix->readRows();
        jumpRampsToTargets();
        applyNoteStartSettings();
        applyEnvelopeParameters (true);
        updateLfoChunkSettings();
        oversampler->reset();
    }

    finished = false;
}

//==============================================================================
void Voice::render (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept
{
    if (numSamples <= 0 || ! prepared || finished || (! ampEnv.isActive() && ! hasTail()))
        return;

    juce::ScopedNoDenormals noDenormals;

    while (numSamples > 0 && ! finished && (ampEnv.isActive() || hasTail()))
    {
        const int n = std::min (numSamples, chunkSize);
        renderChunk (buffer, startSample, n);
        startSample += n;
        numSamples -= n;
    }
}

void Voice::renderChunk (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept
{
    // 1. Chunk start.
    applyDiscreteChanges();
    updateParameterTargets();

    const bool tailChunk = ! ampEnv.isActive();
    const bool modulated = ! tailChunk && matrix != nullptr && (matrix->readRows(), matrix->hasActiveRoutes());

    if (! tailChunk)
    {
        applyEnvelopeParameters (false);
        if (note >= 0)
            refreshNoteTargets();
    }

    updateLfoChunkSettings();

    const bool ringMode = readChoice (p.mode) == 1;
    const bool hzDetune = readChoice (p.detuneMode) == 1;
    const bool clone = readRaw (p.oscRelation) >= 1.5f;
    const bool autoMakeup = readRaw (p.driveAutoMakeup) > 0.5f;
    const bool reeseLock = readRaw (p.reeseLock) > 0.5f;

    characterRamp.skip (numSamples);
    const float character = characterRamp.getCurrent();
    for (int c = 0; c < 2; ++c)
    {
        character1[c].configure (1.4f * character, 0.28f * character);
        character2[c].configure (0.9f * character, 0.22f * character);
        character3[c].configure (0.55f * character, 0.16f * character);
    }

    multibandEnabled = readRaw (p.mbdEnable) > 0.5f;
    modFxEnabled = readRaw (p.modFxEnable) > 0.5f;
    modFxMode = readChoice (p.modFxMode);
    postEqEnabled = readRaw (p.postEqEnable) > 0.5f;
    const bool modFxSynced = readRaw (p.modFxSync) > 0.5f;
    const float syncedModFxRate = modFxSyncedRate();
    const int mbdModeParams[3] = { readChoice (p.mbdLowMode), readChoice (p.mbdMidMode), readChoice (p.mbdHighMode) };

    const float fs = (float) hostRate;
    const float inverseFs4 = (float) (1.0 / oversampledRate);
    const float subRatio = exp2Fast (readRaw (p.subSemitone) / 12.0f + (float) (readChoice (p.subOctave, 1) - 2)
                                     + readRaw (p.subFine) / 1200.0f);
    const float fadeStep = 1.0f / (float) drivePositionFade.length;

    float* outL = chunkBuffer.getWritePointer (0);
    float* outR = chunkBuffer.getWritePointer (1);
    std::fill (outL, outL + numSamples, 0.0f);
    std::fill (outR, outR + numSamples, 0.0f);

    if (tailChunk)
    {
        std::fill (ampGainRow, ampGainRow + numSamples, 0.0f);
        std::fill (noisePostRowL, noisePostRowL + numSamples, 0.0f);
        std::fill (noisePostRowR, noisePostRowR + numSamples, 0.0f);
    }
    else
    {
        juce::dsp::AudioBlock<float> hostBlock (chunkBuffer.getArrayOfWritePointers(), 2, (size_t) numSamples);
        auto overBlock = oversampler->processSamplesUp (hostBlock);
        float* overL = overBlock.getChannelPointer (0);
        float* overR = overBlock.getChannelPointer (1);

        // 2. and 3. Control step and four oversampled steps per host sample.
        for (int i = 0; i < numSamples; ++i)
        {
            if (rampCountdown > 0)
            {
                for (auto& r : ramps)
                    r.next();
                for (auto& r : multRamps)
                    r.next();
                --rampCountdown;
            }

            // Sources.
            float glideStep = glideCoefficient;
            if (glideTimeOffset != 0.0f)
            {
                const float t = glideBaseTime + glideTimeOffset;
                glideStep = t <= 0.0f ? 1.0f : (float) (1.0 - std::exp (-1.0 / (hostRate * std::min (t, 2.0f))));
            }
            glideNote += (targetNote - glideNote) * glideStep;

            const float ampValue = ampEnv.next();
            const float filterValue = filterEnv.next();
            const float dcw1Value = dcw1Env.next();
            const float dcw2Value = dcw2Env.next();

            float ampShaped = ampValue * ampVelocityScale;
            const int curve = readChoice (p.ampEnvCurve);
            if (curve == 1)
                ampShaped = ampShaped > 0.0f ? std::pow (ampShaped, 0.4f) : 0.0f;
            else if (curve == 2)
                ampShaped = ampShaped * ampShaped * ampShaped;

            lfo.setRate (std::clamp (ramp (rLfoRate) + lfoRateOffset, 0.001f, 200.0f));
            lfo.setPhaseOffsetDegrees (ramp (rLfoPhase));
            const float lfoDepth = std::clamp (ramp (rLfoDepth) + lfoDepthOffset, 0.0f, 1.0f);

            float* src = sourceValues;
            src[modsrc::off] = 0.0f;
            src[modsrc::velocity] = velocity;
            src[modsrc::key] = key;
            src[modsrc::modWheel] = ramp (rModWheel);
            src[modsrc::aftertouch] = ramp (rAftertouch);
            src[modsrc::lfo1] = lfo.next (lfoDepth);
            src[modsrc::dcwEnvOsc1] = dcw1Value;
            src[modsrc::dcwEnvOsc2] = dcw2Value;
            src[modsrc::filterEnv] = filterValue;
            src[modsrc::ampEnv] = ampShaped;
            src[modsrc::noteRandom] = noteRandom;
            src[modsrc::smoothRandom] = smoothRandom.next();
            src[modsrc::beatPhase] = sin2Pi (beatPhase);
            for (int m = 0; m < 4; ++m)
                src[modsrc::macro1 + m] = macroValues != nullptr ? macroValues[m] : 0.0f;
            src[modsrc::unisonVoice] = 2.0f * unisonPosition - 1.0f;

            if (modulated)
            {
                mods.clear();
                std::fill (std::begin (slotOutputs), std::end (slotOutputs), 0.0f);
                matrix->evaluate (src, mods, slotOutputs);

                if (clone)
                {
                    for (int d : { moddst::osc2Dcw, moddst::osc2Pw, moddst::osc2Level })
                    {
                        mods.offset[d] = mods.offset[d - 1];
                        mods.absolute[d] = mods.absolute[d - 1];
                    }
                    mods.offset[moddst::osc2Semi] = mods.offset[moddst::osc1Semi];
                    for (int k = 0; k < 4; ++k)
                        mods.offset[moddst::osc2DcwAttack + k] = mods.offset[moddst::osc1DcwAttack + k];
                    mods.offset[moddst::reeseBeat] = mods.offset[moddst::reeseSpread] = 0.0f;
                }
            }

            std::copy (src, src + modsrc::count, snapshot.sources);
            std::copy (std::begin (slotOutputs), std::end (slotOutputs), snapshot.slotOutputs);
            snapshot.level = filterValue;

            const float* off = mods.offset;
            const float* abs = mods.absolute;

            // Pitch.
            const float pitchOffset = off[moddst::pitch] + ramp (rPitchBend) + 0.01f * unisonDetuneCents;
            const float baseFrequency = 440.0f * exp2Fast ((glideNote - 69.0f + pitchOffset) * (1.0f / 12.0f));

            // Oscillator 2's detuned pair.
            const float spread = clone ? 0.0f : std::clamp (ramp (rReeseSpread) + ramp (rStereoWidth) + off[moddst::reeseSpread], 0.0f, 1.0f);
            const float mirror = 1.0f - 2.0f * spread;
            const float beat = clone ? 0.0f : std::clamp (ramp (rReeseBeat) + off[moddst::reeseBeat], 0.0f, 40.0f);
            float fA, fB;

            if (hzDetune)
            {
                const float base = abs[moddst::osc2DetuneHz] >= 0.0f ? 40.0f * abs[moddst::osc2DetuneHz] - 20.0f : ramp (rOsc2DetuneHz);
                const float detuneHz = base + off[moddst::osc2DetuneHz];
                fA = baseFrequency + detuneHz + beat;
                fB = baseFrequency + mirror * (detuneHz + beat);
            }
            else
            {
                const float base = abs[moddst::osc2Detune] >= 0.0f ? 200.0f * abs[moddst::osc2Detune] - 100.0f : ramp (rOsc2DetuneCents);
                const float octaves = (base + off[moddst::osc2Detune]) * (1.0f / 1200.0f);
                fA = baseFrequency * exp2Fast (octaves) + beat;
                fB = (mirror == 1.0f ? baseFrequency * exp2Fast (octaves) : baseFrequency * exp2Fast (mirror * octaves)) + mirror * beat;
            }

            beatPhase += std::abs (fA - fB) / fs;
            if (beatPhase >= 1.0f)
                beatPhase -= std::floor (beatPhase);

            // Drift.
            float driftRatio = 1.0f;
            const float driftAmount = (abs[moddst::drift] >= 0.0f ? abs[moddst::drift] : ramp (rDrift)) + off[moddst::drift];
            if (driftAmount > 0.0f)
                driftRatio = exp2Fast (std::min (driftAmount, 1.0f) * driftWalk.next() * (60.0f / 1200.0f));

            // Core frequencies.
            const float r1 = exp2Fast ((ramp (rOsc1Pitch) + off[moddst::osc1Semi]) * (1.0f / 12.0f));
            const float r2 = exp2Fast ((ramp (rOsc2Pitch) + off[moddst::osc2Semi]) * (1.0f / 12.0f));
            const float inc1 = std::clamp (r1 * baseFrequency / driftRatio * inverseFs4, 0.0f, 0.45f);
            const float incA = std::clamp (r2 * fA * driftRatio * inverseFs4, 0.0f, 0.45f);
            const float incB = std::clamp (r2 * fB * driftRatio * inverseFs4, 0.0f, 0.45f);
            const float incSub = std::clamp (baseFrequency * subRatio * inverseFs4, 0.0f, 0.45f);
            osc1L.setIncrement (inc1);
            osc1R.setIncrement (inc1);
            osc2A.setIncrement (incA);
            osc2B.setIncrement (incB);
            subA.setIncrement (incSub);
            subB.setIncrement (incSub);

            // Shape controls.
            const float dcw1 = std::clamp ((abs[moddst::osc1Dcw] >= 0.0f ? abs[moddst::osc1Dcw] : ramp (rOsc1Dcw)) + off[moddst::osc1Dcw], 0.0f, 1.0f);
            const float dcw2Base = abs[moddst::osc2Dcw] >= 0.0f ? abs[moddst::osc2Dcw] : (reeseLock ? ramp (rOsc1Dcw) : ramp (rOsc2Dcw));
            const float dcw2 = std::clamp (dcw2Base + off[moddst::osc2Dcw], 0.0f, 1.0f);
            const float morph = std::clamp ((abs[moddst::pdMorph] >= 0.0f ? abs[moddst::pdMorph] : ramp (rPdMorph)) + off[moddst::pdMorph], 0.0f, 1.0f);
            const float subDcw = std::clamp ((abs[moddst::subDcw] >= 0.0f ? abs[moddst::subDcw] : ramp (rSubDcw)) + off[moddst::subDcw], 0.0f, 1.0f);
            const float pw1 = std::clamp ((abs[moddst::osc1Pw] >= 0.0f ? 0.9f * abs[moddst::osc1Pw] + 0.05f : ramp (rOsc1Pw)) + off[moddst::osc1Pw], 0.05f, 0.95f);
            const float pw2Base = abs[moddst::osc2Pw] >= 0.0f ? 0.9f * abs[moddst::osc2Pw] + 0.05f : (reeseLock ? pw1 : ramp (rOsc2Pw));
            const float pw2 = std::clamp (pw2Base + off[moddst::osc2Pw], 0.05f, 0.95f);

            for (auto* core : { &osc1L, &osc1R })
            {
                core->setDcwDepth (dcw1);
                core->setPulseWidth (pw1);
                core->setMorph (morph);
            }
            for (auto* core : { &osc2A, &osc2B })
            {
                core->setDcwDepth (dcw2);
                core->setPulseWidth (pw2);
                core->setMorph (morph);
            }
            subA.setDcw (subDcw);
            subB.setDcw (subDcw);

            // Levels.
            auto level = [&] (int d, int rampId, float absScale, float absOffset)
            {
                const float base = abs[d] >= 0.0f ? dBgain (absScale * abs[d] + absOffset) : ramp (rampId);
                return off[d] != 0.0f ? base * dBgain (off[d]) : base;
            };
            const float g1 = level (moddst::osc1Level, rOsc1Level, 96.0f, -90.0f);
            const float g2 = level (moddst::osc2Level, rOsc2Level, 96.0f, -90.0f);
            const float gSub = level (moddst::subLevel, rSubLevel, 120.0f, -120.0f);

            // Drive.
            const float driveBase = abs[moddst::drive] >= 0.0f ? 24.0f * abs[moddst::drive] : ramp (rDrive);
            const float driveDb = driveBase * driveVelocityScale + off[moddst::drive];
            const int makeupMode = sets[primarySet].shaper[0].getMode();
            const float makeupExponent = makeupMode == 1 ? 0.55f : (makeupMode == 2 ? 0.4f : 0.5f);
            const float makeup = ramp (rDriveMakeup) * ((autoMakeup && driveDb > 0.01f) ? exp2Fast (makeupExponent * driveDb * 0.16609640474f) : 1.0f);
            const float driveMixNow = std::clamp (ramp (rDriveMix) + off[moddst::driveMix], 0.0f, 1.0f);
            const float filterWet = std::clamp (ramp (rFilterOn), 0.0f, 1.0f);
            const float shaperDb = std::clamp (driveDb, 0.0f, 24.0f);

            // Filter controls.
            const float cutoffBase = abs[moddst::cutoff] >= 0.0f ? 20.0f * exp2Fast (log2Of1000 * abs[moddst::cutoff]) : multRamps[mCutoff].getCurrent();
            const float envAmount = abs[moddst::filterEnv] >= 0.0f ? 96.0f * abs[moddst::filterEnv] - 48.0f : ramp (rEnvAmount);
            const float envDepth = std::clamp ((envAmount * filterVelocityScale + off[moddst::filterEnv]) / 48.0f, -1.0f, 1.0f);
            float cutoff;
            if (envDepth == 0.0f && off[moddst::cutoff] == 0.0f)
            {
                cutoff = std::clamp (cutoffBase, 20.0f, 20000.0f);
            }
            else
            {
                const float position = envDepth * filterValue + std::log2 (std::clamp (cutoffBase, 20.0f, 20000.0f) / 20.0f) / log2Of1000;
                cutoff = std::clamp (20.0f * exp2Fast (log2Of1000 * std::clamp (position, 0.0f, 1.0f) + off[moddst::cutoff] / 12.0f), 20.0f, 20000.0f);
            }
            const float resonance = std::clamp ((abs[moddst::resonance] >= 0.0f ? abs[moddst::resonance] : ramp (rResonance)) + off[moddst::resonance], 0.0f, 1.0f);
            const float phaseMixNow = std::clamp ((abs[moddst::phaseMix] >= 0.0f ? abs[moddst::phaseMix] : ramp (rPhaseMix)) + off[moddst::phaseMix], 0.0f, 1.0f);
            const float phaseNotchNow = std::clamp ((abs[moddst::phaseNotch] >= 0.0f ? abs[moddst::phaseNotch] : ramp (rPhaseNotch)) + off[moddst::phaseNotch], 0.0f, 1.0f);
            const float stereoOffset = std::clamp (ramp (rPhaseStereo), 0.0f, 1.0f);

            for (auto& set : sets)
                for (int c = 0; c < 2; ++c)
                {
                    set.shaper[c].setDriveDb (shaperDb);
                    set.filter[c].setCutoff (cutoff);
                    set.filter[c].setResonance (resonance);
                    set.filter[c].setPhaseMix (phaseMixNow);
                    set.filter[c].setPhaseNotch (phaseNotchNow);
                    set.filter[c].setPhaseStereoOffset (c == 0 ? -stereoOffset : stereoOffset);
                }

            // Multiband drive, modulation effect and post EQ.
            {
                int modes[3];
                for (int b = 0; b < 3; ++b)
                    modes[b] = mbdModeParams[b] == 0 ? makeupMode : std::clamp (mbdModeParams[b] - 1, 0, 2);
                const float bandDb[3] = {
                    std::clamp ((abs[moddst::mbdLow] >= 0.0f ? 24.0f * abs[moddst::mbdLow] : ramp (rMbdLow)) + off[moddst::mbdLow], 0.0f, 24.0f),
                    std::clamp ((abs[moddst::mbdMid] >= 0.0f ? 24.0f * abs[moddst::mbdMid] : ramp (rMbdMid)) + off[moddst::mbdMid], 0.0f, 24.0f),
                    std::clamp ((abs[moddst::mbdHigh] >= 0.0f ? 24.0f * abs[moddst::mbdHigh] : ramp (rMbdHigh)) + off[moddst::mbdHigh], 0.0f, 24.0f)
                };
                const float lowCross = std::clamp (multRamps[mLowCross].getCurrent(), 60.0f, 600.0f);
                const float highCross = std::clamp (multRamps[mHighCross].getCurrent(), 800.0f, 8000.0f);
                for (auto& mb : multiband)
                    mb.setParameters (multibandEnabled, std::clamp (ramp (rMbdMix), 0.0f, 1.0f), lowCross, highCross,
                                      bandDb[0], bandDb[1], bandDb[2], modes[0], modes[1], modes[2]);

                const float rateBase = abs[moddst::modFxRate] >= 0.0f ? 0.05f * exp2Fast (7.32192809489f * abs[moddst::modFxRate])
                                                                      : (modFxSynced ? syncedModFxRate : ramp (rModFxRate));
                modFxRateRow[i] = std::clamp (rateBase + off[moddst::modFxRate], 0.05f, 8.0f);
                modFxDepthRow[i] = std::clamp ((abs[moddst::modFxDepth] >= 0.0f ? abs[moddst::modFxDepth] : ramp (rModFxDepth)) + off[moddst::modFxDepth], 0.0f, 1.0f);
                float notch = abs[moddst::eqNotchHz] >= 0.0f ? 80.0f * exp2Fast (6.64385618977f * abs[moddst::eqNotchHz]) : multRamps[mNotchHz].getCurrent();
                if (off[moddst::eqNotchHz] != 0.0f)
                    notch *= exp2Fast (off[moddst::eqNotchHz] / 12.0f);
                notchHzRow[i] = std::clamp (notch, 50.0f, 12000.0f);
            }

            // Amplitude.
            const float outputDb = abs[moddst::output] >= 0.0f ? 66.0f * abs[moddst::output] - 60.0f : 0.0f;
            const float ampBase = abs[moddst::amp] >= 0.0f ? abs[moddst::amp] : 1.0f;
            ampGainRow[i] = dBgain (outputDb + off[moddst::output]) * ampShaped * ampBase * off[moddst::amp];

            // Offsets that act at the next sample or the next note or chunk.
            lfoRateOffset = off[moddst::lfo1Rate] + (abs[moddst::lfo1Rate] >= 0.0f ? 0.05f * exp2Fast (8.64385618977f * abs[moddst::lfo1Rate]) - ramp (rLfoRate) : 0.0f);
            lfoDepthOffset = off[moddst::lfo1Depth] + (abs[moddst::lfo1Depth] >= 0.0f ? abs[moddst::lfo1Depth] - ramp (rLfoDepth) : 0.0f);
            glideTimeOffset = off[moddst::glideTime];
            osc2PhaseModOffset = off[moddst::osc2Phase];
            std::copy (off + moddst::osc1DcwAttack, off + moddst::osc1DcwAttack + 16, envelopeOffsets);

            // Noise.
            const float noiseGain = level (moddst::noiseLevel, rNoiseLevel, 90.0f, -90.0f);
            const float routing = std::clamp (ramp (rNoiseRouting), 0.0f, 1.0f);
            const float noisePre = (1.0f - routing) * noiseGain;
            const bool noiseAudible = noiseGain > 0.0f;

            if (noiseAudible)
            {
                float h = ramp (rNoiseHpf);
                if (off[moddst::noiseHpf] != 0.0f)
                    h = std::clamp (h * exp2Fast (off[moddst::noiseHpf]), 20.0f, 8000.0f);
                for (int c = 0; c < 2; ++c)
                {
                    noisePreHp[c].setFrequency (h);
                    noisePostHp[c].setFrequency (h);
                }
                noisePostRowL[i] = routing * noiseGain * noisePostHp[0].process (noiseL.next());
                noisePostRowR[i] = routing * noiseGain * noisePostHp[1].process (noiseR.next());
            }
            else
            {
                noisePostRowL[i] = noisePostRowR[i] = 0.0f;
            }

            // Sub routing and feedback.
            const float send = std::clamp (ramp (rSubDriveSend) + off[moddst::subDrive], 0.0f, 1.0f);
            const float feedbackGain = 0.35f * std::clamp ((abs[moddst::feedback] >= 0.0f ? abs[moddst::feedback] : ramp (rFeedback)) + off[moddst::feedback], 0.0f, 1.0f);
            const float feedbackCoefficient = 1.0f - std::exp (-twoPi * ramp (rFeedbackTone) * inverseFs4);

            // Four oversampled steps.
            for (int k = 0; k < 4; ++k)
            {
                const float o1L = osc1L.tick();
                const float o1R = osc1R.tick();
                const float o2A = osc2A.tick();
                const float o2B = osc2B.tick();
                const float subL = gSub * subA.tick();
                const float subR = gSub * subB.tick();

                float L, R;
                if (ringMode)
                {
                    L = (g1 * o1L) * (g2 * o2A);
                    R = (g1 * o1R) * (g2 * o2B);
                }
                else
                {
                    L = g2 * o2A + g1 * o1L;
                    R = g1 * o1R + g2 * o2B;
                }

                L = character1[0].process (L);
                R = character1[1].process (R);

                if (noiseAudible)
                {
                    L += noisePre * noisePreHp[0].process (noiseL.next());
                    R += noisePre * noisePreHp[1].process (noiseR.next());
                }

                const float xL = preDriveHp[0].process (L);
                const float xR = preDriveHp[1].process (R);

                // Sub routing (equal-power between drive blend and clean post).
                advanceFade (subRoutingFade.position, subRoutingFade.target, fadeStep);
                float sendEff, bypass;
                {
                    const float t = subRoutingFade.position; // 0 = drive blend, 1 = clean post
                    if (t == 0.0f)
                    {
                        sendEff = send;
                        bypass = 1.0f - send;
                    }
                    else if (t == 1.0f)
                    {
                        sendEff = 0.0f;
                        bypass = 1.0f;
                    }
                    else
                    {
                        const float wBlend = fadeOldWeight (t), wClean = fadeNewWeight (t);
                        sendEff = wBlend * send;
                        bypass = wBlend * (1.0f - send) + wClean;
                    }
                }

                // Feedback tap weight: 0 before the drive, 1 after the filter.
                advanceFade (feedbackPositionFade.position, feedbackPositionFade.target, fadeStep);
                const float tap = feedbackPositionFade.position;
                const float w = (tap == 0.0f || tap == 1.0f) ? tap : fadeNewWeight (tap);

                const float aL = feedbackGain * fbL * (1.0f - w) + sendEff * subL + xL;
                const float aR = feedbackGain * fbR * (1.0f - w) + sendEff * subR + xR;

                const float tL = character2[0].process (aL);
                const float tR = character2[1].process (aR);

                DriveFilterSet& primary = sets[primarySet];
                DriveFilterSet& secondary = sets[1 - primarySet];

                auto chain = [&] (DriveFilterSet& set, int c, float x, bool postFilter)
                {
                    auto filt = [&] (float v) { return v + (set.filter[c].process (v) - v) * filterWet; };
                    auto drv = [&] (float v) { return v + (set.shaper[c].process (v) * makeup - v) * driveMixNow; };
                    return postFilter ? drv (filt (x)) : filt (drv (x));
                };

                float yL, yR;

                if (drivePositionFade.position == 0.0f && drivePositionFade.target == 0.0f)
                {
                    yL = chain (primary, 0, tL, primaryOrder == 1);
                    yR = chain (primary, 1, tR, primaryOrder == 1);
                }
                else
                {
                    // Both orders run; the primary set holds the old order, the secondary the new.
                    advanceFade (drivePositionFade.position, drivePositionFade.target, fadeStep);
                    const float t = drivePositionFade.position;
                    const float wOld = fadeOldWeight (t), wNew = fadeNewWeight (t);
                    yL = wOld * chain (primary, 0, tL, primaryOrder == 1) + wNew * chain (secondary, 0, tL, primaryOrder == 0);
                    yR = wOld * chain (primary, 1, tR, primaryOrder == 1) + wNew * chain (secondary, 1, tR, primaryOrder == 0);

                    if (t == 1.0f)
                    {
                        // The new order has taken over: its set becomes the primary one and the
                        // other starts from cleared memories next time.
                        primarySet = 1 - primarySet;
                        primaryOrder = 1 - primaryOrder;
                        drivePositionFade.position = 0.0f;
                        drivePositionFade.target = currentDrivePosition == primaryOrder ? 0.0f : 1.0f;
                        sets[1 - primarySet].clear();
                    }
                    else if (t == 0.0f && drivePositionFade.target == 0.0f)
                    {
                        sets[1 - primarySet].clear();
                    }
                }

                yL += feedbackGain * fbL * w;
                yR += feedbackGain * fbR * w;
                fbL += (yL - fbL) * feedbackCoefficient;
                fbR += (yR - fbR) * feedbackCoefficient;

                yL = multiband[0].process (yL);
                yR = multiband[1].process (yR);

                const int index = 4 * i + k;
                overL[index] = yL + bypass * subL;
                overR[index] = yR + bypass * subR;
            }
        }

        // 4. Down to the host rate.
        oversampler->processSamplesDown (hostBlock);
    }

    // 5. Host-rate output.
    const int numChannels = buffer.getNumChannels();
    const float panLeft = std::sqrt (1.0f - unisonPan);
    const float panRight = std::sqrt (unisonPan);
    bool finishing = false;
    float guard = 0.0f;

    for (int i = 0; i < numSamples; ++i)
    {
        if (tailChunk && rampCountdown > 0)
        {
            for (auto& r : ramps)
                r.next();
            for (auto& r : multRamps)
                r.next();
            --rampCountdown;
        }

        float g = ampGainRow[i];
        if (fadeInRemaining > 0)
        {
            g *= smoothStep (1.0f - (float) fadeInRemaining / (float) fadeInLength);
            --fadeInRemaining;
        }

        float stealGain = 1.0f;
        if (finishing)
        {
            stealGain = 0.0f;
            g = 0.0f;
        }
        else if (stealFadeRemaining > 0)
        {
            stealGain = 1.0f - smoothStep (1.0f - (float) stealFadeRemaining / (float) stealFadeTotal);
            if (--stealFadeRemaining == 0)
                finishing = true;
        }

        const float rateHz = tailChunk ? (modFxSynced ? syncedModFxRate : ramp (rModFxRate)) : modFxRateRow[i];
        const float depth = tailChunk ? ramp (rModFxDepth) : modFxDepthRow[i];
        const float notchHz = tailChunk ? std::clamp (multRamps[mNotchHz].getCurrent(), 50.0f, 12000.0f) : notchHzRow[i];
        const float feedbackSetting = std::clamp (ramp (rModFxFeedback), 0.0f, 0.95f);
        const float mix = std::clamp (ramp (rModFxMix), 0.0f, 1.0f);
        const float tilt = std::clamp (ramp (rTilt), -12.0f, 12.0f);
        const float notchDepth = std::clamp (ramp (rNotchDepth), 0.0f, 1.0f);

        float L = (noisePostRowL[i] + outL[i]) * g;
        float R = (noisePostRowR[i] + outR[i]) * g;

        for (int c = 0; c < 2; ++c)
        {
            modFx[c].setParameters (modFxEnabled, modFxMode, rateHz, depth, feedbackSetting, mix);
            postEq[c].setParameters (postEqEnabled, tilt, notchHz, notchDepth);
        }

        L = character3[0].process (postEq[0].process (modFx[0].process (L)));
        R = character3[1].process (postEq[1].process (modFx[1].process (R)));
        L = dcBlock[0].process (L);
        R = dcBlock[1].process (R);

        monoLowHp.setFrequency (std::clamp (ramp (rMonoLowFreq), 0.0f, 0.45f * fs));
        const float mid = (L + R) * 0.5f;
        float side = (L - R) * 0.5f;
        side += (monoLowHp.process (side) - side) * ramp (rMonoLowOn);

        const float left = (mid + side) * panLeft * stealGain;
        const float right = (mid - side) * panRight * stealGain;
        outL[i] = left;
        outR[i] = right;
        guard += left * 0.0f + right * 0.0f; // becomes NaN if anything was not finite
    }

    if (guard != 0.0f || std::isnan (guard))
    {
        // A non-finite value means the state is beyond repair: silence this chunk, clear
        // everything and let the voice fall silent.
        clearState();
        oversampler->reset();
        finished = true;
        return;
    }

    if (numChannels >= 2)
    {
        buffer.addFrom (0, startSample, outL, numSamples);
        buffer.addFrom (1, startSample, outR, numSamples);
    }
    else if (numChannels == 1)
    {
        float* mono = buffer.getWritePointer (0, startSample);
        for (int i = 0; i < numSamples; ++i)
            mono[i] += (outL[i] + outR[i]) * 0.7071068f;
    }

    // 6. Chunk end.
    for (auto& r : envelopeRamps)
        r.skip (numSamples);

    if (finishing)
    {
        clearState();
        finished = true;
    }
}
} // namespace vantrel::dsp
