/*
 * Renders one synthesizer voice, one host sample at a time. A control step turns ramped
 * parameters, envelopes, the LFO and the modulation matrix into increments, levels and filter
 * settings. Four oversampled steps then run the oscillators, sub, noise, drive, filter, feedback
 * and multiband drive. The oversampler's downward half brings that signal to the host rate, where
 * post noise, modulation effects, post EQ, character, DC block, mono low and pan follow. Work runs
 * in chunks of at most chunkSize samples, with parameters and switches read at each chunk start.
 * prepare must run before render; noteOn, noteOff and quickRelease start and end the envelopes and
 * the fades.
 */
#include "engine/voice/Voice.h"

#include "engine/oscillators/PdWaveform.h"

namespace vantrel::dsp
{
namespace
{
// Converts decibels to linear gain with -90 dB passed to decibelsToGain as its lower limit. Every
// level target in this file uses it except the sub level target, which passes -110 dB.
inline float dBgain (float dB) noexcept { return decibelsToGain (dB, -90.0f); }

// Equal-power weights of a two-state crossfade at position t (0 = old state, 1 = new state).
inline float fadeOldWeight (float t) noexcept { return cos2Pi (0.25f * t); }
inline float fadeNewWeight (float t) noexcept { return sin2Pi (0.25f * t); }

// Moves a crossfade position toward its target by one step; returns true while it moves.
inline bool advanceFade (float& position, float target, float step) noexcept
{
    // Returning false once the target is reached lets callers skip weight work. min and max clamp
    // the last step so the position lands exactly on the target (0.95 plus a step of 0.1 toward 1
    // stops at 1.0). The exact comparisons with 0 and 1 elsewhere depend on that.
    if (position == target)
        return false;

    position = position < target ? std::min (position + step, target) : std::max (position - step, target);
    return true;
}

inline juce::int64 mixSeed (juce::int64 base, int index) noexcept
{
    // Moves the base seed by a fixed multiple of the voice index, so voices with different indices
    // start their generators from different seeds. Index 0 keeps the base seed itself.
    return base + (juce::int64) index * (juce::int64) 0x9E3779B1;
}

inline std::uint32_t mixNoiseSeed (std::uint32_t base, int index) noexcept
{
    // If the xor cancels to 0, the base is returned instead, so a nonzero base never yields a zero
    // seed.
    const auto seed = base ^ ((std::uint32_t) index * 0x9E3779B9u);
    return seed != 0 ? seed : base;
}
} // namespace

//==============================================================================
// The ramps that only move the oscillator frequencies, and those that only move the cutoff.
const std::uint64_t Voice::frequencyRampBits = (std::uint64_t (1) << rPitchBend) | (std::uint64_t (1) << rReeseSpread)
                                               | (std::uint64_t (1) << rStereoWidth) | (std::uint64_t (1) << rReeseBeat)
                                               | (std::uint64_t (1) << rOsc2DetuneCents) | (std::uint64_t (1) << rOsc2DetuneHz)
                                               | (std::uint64_t (1) << rDrift) | (std::uint64_t (1) << rOsc1Pitch)
                                               | (std::uint64_t (1) << rOsc2Pitch);
// Linear ramps own bits 0 to numLinearRamps - 1 of movingRamps, and multRamps the bits after them,
// hence the shift on mCutoff. When only ramps in these two masks move, controlStep recomputes just
// the frequencies or just the cutoff instead of every control.
const std::uint64_t Voice::cutoffRampBits = (std::uint64_t (1) << rEnvAmount) | (std::uint64_t (1) << (numLinearRamps + mCutoff));

// Builds an oversampler for two channels with two stages (2 to the power 2, four times the host
// rate). It uses half-band polyphase IIR filters, maximum quality, and no rounding to integer
// latency. Its fractional delay is therefore measured by measureDownsamplingDelay.
Voice::Voice (VoiceParameterSource& parameters)
    : parameterSource (parameters),
      oversampler (std::make_unique<juce::dsp::Oversampling<float>> (
          2, 2, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false))
{
    // The loudness table is built here, on the constructing thread, never on the audio thread.
    waveLoudnessGains();

    // The cores are cross-wired as each other's sync sources: left with copy A, right with copy B.
    // updateOscillatorPairing later repoints the right-hand cores while a pair runs as one core.
    osc1L.setSyncSource (&osc2A);
    osc2A.setSyncSource (&osc1L);
    osc1R.setSyncSource (&osc2B);
    osc2B.setSyncSource (&osc1R);

    // Seeds with the seeds and host rate the members hold now. setVoiceIndex and prepare seed
    // again with the per-voice seeds and the real rate.
    seedGenerators();
    noteRandomGenerator.setSeed (noteRandomSeed);
}

Voice::~Voice() = default;

void Voice::setVoiceIndex (int index) noexcept
{
    // Each generator mixes its own base constant with the index, so drift, note random, smooth
    // random and both noise channels differ from one another and between voices. The walks restart
    // here; the noise seeds take effect at the next prepare or clearState.
    driftSeed = mixSeed (0x5A0D1234, index);
    noteRandomSeed = mixSeed (0x51A7E11, index);
    smoothRandomSeed = mixSeed (0x5A771CE, index);
    noiseSeedL = mixNoiseSeed (0xA1B2C3D4u, index);
    noiseSeedR = mixNoiseSeed (0xD4C3B2A1u, index);
    seedGenerators();
}

void Voice::setModulationMatrix (std::unique_ptr<VoiceModulationMatrix> newMatrix) noexcept
{
    // Takes ownership of the matrix. A null matrix means renderChunk marks every chunk
    // unmodulated, and bindParameters binds a matrix only if one is set when it runs.
    matrix = std::move (newMatrix);
}

void Voice::seedGenerators() noexcept
{
    // The drift walk and smooth random are rebuilt at hostRate, so this has to run again whenever
    // hostRate changes, as prepare does.
    driftWalk.prepare (hostRate, 0.22, 0.035, driftSeed);
    smoothRandom.prepare (hostRate, 0.125, 0.05, smoothRandomSeed);
    noteRandomGenerator.setSeed (noteRandomSeed);
}

//==============================================================================
void Voice::bindParameters()
{
// Each parameter listed by VANTREL_VOICE_PARAMETERS gets a pointer to its raw value, looked up
// under its member name turned into a string. readRaw and readChoice read through these pointers.
#define VANTREL_BIND(name) p.name = parameterSource.getRawParameterValue (#name);
    VANTREL_VOICE_PARAMETERS (VANTREL_BIND)
#undef VANTREL_BIND

    lfoRateRange = parameterSource.getParameterRange ("lfo1Rate", juce::NormalisableRange<float> (0.05f, 20.0f));

    // The matrix is bound here, in each prepare, so it reads its rows from the same parameter
    // source as the voice.
    if (matrix != nullptr)
        matrix->bind (parameterSource);
}

void Voice::prepare (double sampleRate, int maxBlockSize)
{
    // A zero or negative rate falls back to 44100 Hz, and prepare sets the oversampled rate to
    // four times the host rate. The block size has a floor of 64 samples; that becomes chunkSize,
    // the longest chunk render hands to renderChunk.
    hostRate = sampleRate > 0.0 ? sampleRate : 44100.0;
    oversampledRate = 4.0 * hostRate;
    const int block = std::max (64, maxBlockSize);

    for (auto* core : { &osc1L, &osc1R, &osc2A, &osc2B })
        core->prepare (oversampledRate);

    inverseHostRate = (float) (1.0 / hostRate);
    inverseOversampledRate = (float) (1.0 / oversampledRate);
    sub.prepare (oversampledRate);
    noiseL.prepare (hostRate, noiseSeedL);
    noiseR.prepare (hostRate, noiseSeedR);

    // Both drive/filter sets are prepared, including the one that only runs while the drive/filter
    // order crossfades.
    for (auto& set : sets)
        for (int c = 0; c < 2; ++c)
        {
            set.shaper[c].prepare (oversampledRate);
            set.filter[c].prepare (oversampledRate);
        }

    for (int c = 0; c < 2; ++c)
    {
        multiband[c].prepare (oversampledRate);
        feedbackPath[c].prepare (oversampledRate);
        modFx[c].prepare (hostRate, c == 1);
        postEq[c].prepare (hostRate);
        // The pre-drive and pre-noise high-passes run inside the oversampled chain, while the
        // post-noise high-pass and the DC block run at the host rate.
        preDriveHp[c].setRate (oversampledRate);
        noisePreHp[c].setRate (oversampledRate);
        noisePostHp[c].setRate (hostRate);
        dcBlock[c].setRate (hostRate);
        dcBlock[c].setFrequency (10.0f);
    }

    monoLowHp.setRate (hostRate);

    for (auto* env : { &ampEnv, &filterEnv, &dcw1Env, &dcw2Env })
        env->setSampleRate (hostRate);

    // The three two-state switches share one length: 5 ms of oversampled steps. Their positions
    // move once per oversampled step, by 1 / length each time.
    const int switchLength = fadeLengthSamples (oversampledRate, 0.005);
    for (auto* fade : { &drivePositionFade, &subRoutingFade, &feedbackPositionFade })
        fade->length = switchLength;

    seedGenerators();
    lfo.prepare (hostRate);

    // The note fade-in (3 ms) and steal fade (5 ms) count host samples, because the host-rate
    // output loop applies them.
    fadeInLength = fadeLengthSamples (hostRate, 0.003);
    stealFadeLength = fadeLengthSamples (hostRate, 0.005);
    fadeInRemaining = stealFadeRemaining = stealFadeTotal = 0;

    oversampler->initProcessing ((size_t) block);
    // The measurement resets and drives the oversampler itself. The reset after the block setup
    // below clears whatever the probing runs left in its filters.
    downsamplingDelay = measureDownsamplingDelay (block);
    {
        // The voice writes its oversampled signal straight into the oversampler's internal block
        // and runs only the downward half: upsampling the silent chunk would give silence at a
        // cost. The block lives as long as this preparation (the framework sizes it here only).
        chunkBuffer.setSize (2, block, false, false, true);
        chunkBuffer.clear();
        juce::dsp::AudioBlock<float> hostBlock (chunkBuffer);
        // The returned block is the oversampler's internal oversampled buffer. The control loop
        // writes four samples per host sample into it at offset 4 * i, and processSamplesDown
        // reads them from there.
        auto over = oversampler->processSamplesUp (hostBlock);
        oversampledBlock[0] = over.getChannelPointer (0);
        oversampledBlock[1] = over.getChannelPointer (1);
    }
    oversampler->reset();

    // Rows are reallocated only when the block size changes. One zero-filled allocation holds
    // numRows rows of block samples each, and row[r] points at the start of its slice.
    if (chunkSize != block)
    {
        chunkBuffer.setSize (2, block);
        rows.allocate ((size_t) block * numRows, true);
        for (int r = 0; r < numRows; ++r)
            row[r] = rows.get() + (size_t) r * (size_t) block;
    }

    chunkSize = block;

    bindParameters();

    // Ramp lengths count host samples because ramps step once per control step: 5 ms, e.g. 240
    // steps at 48 kHz. Character takes 20 ms and is skipped a whole chunk at a time instead.
    const int rampLength = (int) std::floor (hostRate * 0.005);
    for (auto& r : ramps)
        r.setLength (rampLength);
    for (auto& r : multRamps)
        r.setLength (rampLength);
    for (auto& r : envelopeRamps)
        r.setLength (rampLength);
    characterRamp.setLength ((int) std::floor (hostRate * 0.02));

    // reset reads the parameters only when prepared is set, so the flag has to be raised before
    // the call.
    prepared = true;
    reset();
}

//==============================================================================
void Voice::updateParameterTargets() noexcept
{
    // oscRelation at 1.5 or above is clone mode: every oscillator 2 target below then reads
    // oscillator 1's parameter instead of its own.
    const bool clone = readRaw (p.oscRelation) >= 1.5f;

    // Setting a target that differs from the current value starts the ramp, and only then is its
    // bit added to movingRamps for advanceRamps to step. A ramp that is already moving keeps its
    // bit.
    auto set = [&] (int id, float value)
    {
        ramps[id].setTarget (value);
        if (ramps[id].isRamping())
            movingRamps |= std::uint64_t (1) << id;
    };
    auto setMult = [&] (int id, float value)
    {
        multRamps[id].setTarget (value);
        if (multRamps[id].isRamping())
            movingRamps |= std::uint64_t (1) << (numLinearRamps + id);
    };

    set (rOsc1Level, dBgain (readRaw (p.osc1Level)));
    set (rOsc2Level, dBgain (readRaw (clone ? p.osc1Level : p.osc2Level)));
    // The sub level floor is -110 dB rather than the -90 dB used by dBgain.
    set (rSubLevel, decibelsToGain (readRaw (p.subLevel), -110.0f));
    set (rDrive, readRaw (p.drive));
    set (rOsc2DetuneCents, readRaw (p.osc2Detune));
    set (rOsc2DetuneHz, readRaw (p.osc2DetuneHz));
    set (rStereoWidth, std::clamp (readRaw (p.stereoWidth), 0.0f, 1.0f));
    set (rOsc1Dcw, std::clamp (readRaw (p.osc1DcwDepth), 0.0f, 1.0f));
    set (rOsc2Dcw, std::clamp (readRaw (clone ? p.osc1DcwDepth : p.osc2DcwDepth), 0.0f, 1.0f));
    set (rDrift, std::clamp (readRaw (p.oscDrift), 0.0f, 1.0f));
    set (rSubDcw, std::clamp (readRaw (p.subDcwDepth), 0.0f, 1.0f));
    // The cutoff, crossovers and notch frequency go to multRamps; their bits sit above
    // numLinearRamps in movingRamps.
    setMult (mCutoff, std::clamp (readRaw (p.filterCutoff), 20.0f, 20000.0f));
    set (rResonance, std::clamp (readRaw (p.filterReso), 0.0f, 1.0f));
    set (rEnvAmount, readRaw (p.filterEnvAmount));
    // Mod wheel and aftertouch are read with relaxed loads: each is a single value with no
    // ordering needed against other data here.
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
    // Character ramps over its own 20 ms and is stepped once per chunk in renderChunk, not per
    // sample.
    characterRamp.setTarget (std::clamp (readRaw (p.character), 0.0f, 1.0f));

    // The pre-drive high-pass is not ramped; both channels get the clamped frequency directly at
    // each chunk start.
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

    // i / 4 picks the envelope (amp, filter, DCW 1, DCW 2) and i % 4 the stage; only the filter
    // envelope has nonzero fallbacks. Stage 2 is a sustain level clamped to 0..1, and the others
    // are times clamped to 0.001..8 s.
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
    // Every ramp lands on its target and the moving mask is emptied, so advanceRamps has no bit
    // left for a ramp that no longer moves.
    for (auto& r : ramps)
        r.jumpToTarget();
    for (auto& r : multRamps)
        r.jumpToTarget();
    for (auto& r : envelopeRamps)
        r.jumpToTarget();
    characterRamp.jumpToTarget();
    movingRamps = 0;
}

//==============================================================================
void Voice::applyDiscreteChanges() noexcept
{
    const bool clone = readRaw (p.oscRelation) >= 1.5f;
    const bool lock = readRaw (p.reeseLock) > 0.5f;

    const int wave1 = readChoice (p.osc1Wave);
    // Reese lock, like clone mode, makes oscillator 2 use oscillator 1's wave.
    const int wave2 = (clone || lock) ? wave1 : readChoice (p.osc2Wave);

    // Only a wave that differs from the last one sent reaches the cores; their requestWave handles
    // any crossfade.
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

    // Mode and wave go to the sub together, and the sub decides whether the change needs a
    // crossfade.
    if (subModeNow != currentSubMode || subWaveNow != currentSubWave)
    {
        currentSubMode = subModeNow;
        currentSubWave = subWaveNow;
        sub.requestModeAndWave (subModeNow, subWaveNow);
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
    // The drive position target is relative to primaryOrder. It is 0 while the wanted order is the
    // one the primary set runs, and 1 while the other set has to fade in. recursiveSteps swaps the
    // sets when the position reaches 1.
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

    // Unlike applyDiscreteChanges, every switch here is set without a crossfade. The current*
    // copies are updated too, so the next chunk start finds nothing changed.
    currentOsc1Wave = readChoice (p.osc1Wave);
    currentOsc2Wave = (clone || lock) ? currentOsc1Wave : readChoice (p.osc2Wave);
    osc1L.setWaveImmediately (currentOsc1Wave);
    osc1R.setWaveImmediately (currentOsc1Wave);
    osc2A.setWaveImmediately (currentOsc2Wave);
    osc2B.setWaveImmediately (currentOsc2Wave);

    currentSubMode = readChoice (p.subMode);
    currentSubWave = readChoice (p.subWave);
    sub.setModeAndWaveImmediately (currentSubMode, currentSubWave);

    // Clone mode turns sync off for both oscillators, whatever the sync parameters say.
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
    // If an order fade was under way, the set that is not primary holds state from it and is
    // cleared. The fade then ends at 0, with the wanted order as primaryOrder on the primary set.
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
        // Time offsets act in octaves, so an offset of 1 doubles an attack, decay or release,
        // while sustain offsets add and are clamped to 0..1. exp2Fast is skipped at 0 so an
        // unmodulated time equals the ramp value exactly, which lets the comparison below skip
        // unchanged envelopes.
        const float* off = envelopeOffsets + offsetBase[e];
        const LinearRamp* r = envelopeRamps + e * 4;
        effective[e].attack = r[0].getCurrent() * (off[0] != 0.0f ? exp2Fast (off[0]) : 1.0f);
        effective[e].decay = r[1].getCurrent() * (off[1] != 0.0f ? exp2Fast (off[1]) : 1.0f);
        effective[e].sustain = std::clamp (r[2].getCurrent() + off[2], 0.0f, 1.0f);
        effective[e].release = r[3].getCurrent() * (off[3] != 0.0f ? exp2Fast (off[3]) : 1.0f);
    }

    // In clone mode the oscillator 2 DCW envelope takes oscillator 1's effective parameters.
    if (readRaw (p.oscRelation) >= 1.5f)
        effective[3] = effective[2];

    Adsr* envelopes[4] = { &ampEnv, &filterEnv, &dcw1Env, &dcw2Env };

    for (int e = 0; e < 4; ++e)
    {
        // Without force, only envelopes whose effective parameters changed are set again. The
        // first call after construction applies all four, because envelopesApplied is still false.
        if (! force && envelopesApplied && effective[e] == appliedEnvelope[e])
            continue;

        appliedEnvelope[e] = effective[e];
        envelopes[e]->setParameters (effective[e]);

        // Index 2 also drives the DCW envelopes inside both oscillator 1 cores, and index 3 those
        // inside both oscillator 2 cores.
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
    // Octave choice 2 shifts nothing, each step either side shifts 12 semitones, and the result is
    // clamped to 0..127. For example, note 60 at choice 3 targets 72, with key 72 / 127.
    targetNote = (float) std::clamp (note + (readChoice (p.octave, 2) - 2) * 12, 0, 127);
    key = targetNote / 127.0f;
    updateGlideCoefficient();
}

void Voice::updateGlideCoefficient() noexcept
{
    glideBaseTime = std::clamp (readRaw (p.glideTime), 0.0f, 2.0f);
    // One-pole glide: glideNote moves this fraction of the remaining distance per host sample, a
    // time constant of glideBaseTime seconds. For example, 0.1 s at 48 kHz gives 1 - exp(-1/4800),
    // about 0.000208. A time of 0 gives 1, an instant jump.
    glideCoefficient = glideBaseTime <= 0.0f ? 1.0f : (float) (1.0 - std::exp (-1.0 / (hostRate * glideBaseTime)));
}

void Voice::updateLfoChunkSettings() noexcept
{
    // Without a host tempo the LFO's synced divisions follow 120 BPM.
    lfo.setTempo (tempoBpm > 0.0f ? tempoBpm : 120.0f);
    lfo.setShape ((int) readRaw (p.lfo1Shape));
    lfo.setSynced ((int) readRaw (p.lfo1Sync) == 1);
    const float base = ramp (rLfoRate);
    // The ramped rate does double duty. Its normalised position within the parameter's range picks
    // the sync division, and the same value is the free-running rate.
    lfo.setSyncDivisionFromPosition (lfoRateRange.convertTo0to1 (juce::jlimit (lfoRateRange.start, lfoRateRange.end, base)));
    lfo.setRate (base);
    lfo.setPhaseOffsetDegrees (ramp (rLfoPhase));
}

float Voice::modFxSyncedRate() const noexcept
{
    // Beats per cycle for the seven divisions; the rate is tempo / 60 / beats. For example, 120
    // BPM at index 2 (half a beat) gives 4 Hz. The choice is rounded to the nearest index, an
    // index outside 0..6 uses one beat, and no tempo gives 0.6 Hz.
    static constexpr float beats[7] = { 1.0f, 2.0f / 3.0f, 0.5f, 1.0f / 3.0f, 0.25f, 1.0f / 6.0f, 0.125f };
    const int index = (int) (readRaw (p.modFxSyncDiv) + 0.5f);
    const float b = (index >= 0 && index < 7) ? beats[index] : 1.0f;
    return tempoBpm > 0.0f ? std::clamp (tempoBpm / 60.0f / b, 0.05f, 8.0f) : 0.6f;
}

void Voice::resetPhases() noexcept
{
    osc1L.resetPhase (0.0f);
    osc1R.resetPhase (0.0f);
    // Oscillator 2 restarts at its offset in degrees plus the modulated offset, wrapped to one
    // cycle: 450 degrees gives phase 0.25.
    const float osc2Start = fractionalPart ((readRaw (p.osc2PhaseOffset) + osc2PhaseModOffset) / 360.0f);
    osc2A.resetPhase (osc2Start);
    osc2B.resetPhase (osc2Start);
    sub.resetPhase (0.0f);
}

//==============================================================================
void Voice::noteOn (int newNote, float newVelocity, bool legato) noexcept
{
    // A voice taken over during its steal fade rises again from the gain the fade has reached,
    // instead of jumping back to full level.
    if (stealFadeRemaining > 0 && stealFadeTotal > 0)
    {
        // The product of the two fade gains is the level the takeover fade rises from, over
        // fadeInLength host samples.
        takeoverStart = currentStealGain() * currentTakeoverGain();
        takeoverRemaining = fadeInLength;
    }
    stealFadeRemaining = stealFadeTotal = 0;
    // A voice counts as idle when finished or when its amp envelope is no longer active. Only then
    // does glide start at the target note and do the settings jump.
    const bool wasIdle = finished || ! ampEnv.isActive();
    finished = false;
    note = newNote;

    targetNote = (float) std::clamp (note + (readChoice (p.octave, 2) - 2) * 12, 0, 127);
    if (wasIdle)
        glideNote = targetNote;

    velocity = std::clamp (newVelocity, 0.0f, 1.0f);
    key = targetNote / 127.0f;
    // One random value in -1..1 per note, for the note random source.
    noteRandom = 2.0f * noteRandomGenerator.nextFloat() - 1.0f;

    // Velocity scaling blends from 1 toward the velocity by the amount. Velocity 0.5 gives 0.5 at
    // amount 1 and 1 at amount 0.
    auto velocityScale = [this] (const std::atomic<float>* amount)
    { return (velocity - 1.0f) * std::clamp (readRaw (amount), 0.0f, 1.0f) + 1.0f; };
    driveVelocityScale = velocityScale (p.velToDrive);
    filterVelocityScale = velocityScale (p.velToFilterEnv);
    ampVelocityScale = velocityScale (p.velToAmpEnv);

    updateGlideCoefficient();

    if (! legato)
    {
        // Phase mode 2 restarts the phases on every non-legato note, mode 1 only when starting
        // from idle, and mode 0 never.
        const int phaseModeNow = readChoice (p.phaseMode, 2);
        if (phaseModeNow == 2 || (phaseModeNow == 1 && wasIdle))
            resetPhases();

        if (readChoice (p.lfo1Retrig) == 1)
            lfo.restart();
    }

    // A voice starting from silence takes the current settings at once, envelope times included.
    if (wasIdle)
    {
        // Targets are set before ramps jump to them, and the LFO settings are read after the jump,
        // so all three see the current parameters.
        updateParameterTargets();
        jumpRampsToTargets();
        updateLfoChunkSettings();
        fadeInRemaining = fadeInLength;
        joinChain();
    }

    // Runs for legato notes too, so waves, sync and switches follow the parameters. Envelope
    // parameters are forced before the envelopes are triggered below.
    applyNoteStartSettings();
    applyEnvelopeParameters (true);

    if (! legato)
    {
        // A legato note leaves every envelope running and only moves the pitch targets.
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

    // With note at -1, renderChunk stops calling refreshNoteTargets, so the releasing voice keeps
    // its target pitch.
    note = -1;
}

void Voice::quickRelease() noexcept
{
    // A sounding voice fades out over stealFadeLength host samples and is cleared in renderChunk
    // when the fade ends. A silent voice is finished at once.
    if (isSounding())
    {
        // A fade already running keeps going; starting it again would jump back to full level.
        if (stealFadeRemaining == 0)
            stealFadeRemaining = stealFadeTotal = stealFadeLength;
    }
    else
    {
        finished = true;
        note = -1;
        stealFadeRemaining = stealFadeTotal = 0;
    }
}

bool Voice::hasEffectTail() const noexcept
{
    // The effect tail counts while either channel's modulation effect reports a level above 1e-5.
    return modFx[0].tailLevel() > 1.0e-5f || modFx[1].tailLevel() > 1.0e-5f;
}

bool Voice::hasTail() const noexcept
{
    // lastChunkPeak holds the peak of the last rendered chunk, so rendering goes on while that
    // peak stayed above silentLevel.
    return hasEffectTail() || lastChunkPeak > silentLevel;
}

void Voice::setUnisonPlacement (float detuneCents, float pan, float position) noexcept
{
    unisonDetuneCents = detuneCents;
    unisonPan = std::clamp (pan, 0.0f, 1.0f);
    // Pan and position are clamped to 0..1. Pan 0.5 gives both channels sqrt(0.5) in the output
    // stage, and position feeds the unison source as 2 * position - 1.
    unisonPosition = std::clamp (position, 0.0f, 1.0f);
}

double Voice::getExactLatencySamples() const noexcept
{
    // The cores hold their output back by one oversampled step (a quarter of a host sample).
    return downsamplingDelay + 0.25;
}

double Voice::measureDownsamplingDelay (int block)
{
    // The voice synthesises at the oversampled rate and runs only the oversampler's downward half,
    // so its delay is that half's alone (the framework's figure is the round trip, up and down).
    // It is the centre of gravity of the downsampled response to an impulse at oversampled step 0,
    // which for these filters is their delay at low frequencies, where a bass voice lives.
    constexpr int length = 2048;
    // host holds block samples per channel, and each pass sends that many host samples down. The
    // loop therefore covers at least 2048 host samples of the response; a block of 512 takes four
    // passes.
    juce::AudioBuffer<float> host (2, block);
    double moment = 0.0, area = 0.0;

    oversampler->reset();
    for (int start = 0; start < length; start += block)
    {
        host.clear();
        juce::dsp::AudioBlock<float> hostBlock (host);
        auto over = oversampler->processSamplesUp (hostBlock);
        over.clear();
        // The impulse is a single 1 at oversampled step 0 of the first pass; every other
        // oversampled step is 0.
        if (start == 0)
            over.setSample (0, 0, 1.0f);
        oversampler->processSamplesDown (hostBlock);

        for (int i = 0; i < block; ++i)
        {
            // moment sums each output weighted by its host-sample index and area sums the outputs,
            // so their ratio is the centroid in host samples.
            const double h = host.getSample (0, i);
            moment += h * (double) (start + i);
            area += h;
        }
    }

    // A zero area falls back to the oversampler's own reported latency.
    return area != 0.0 ? moment / area : (double) oversampler->getLatencyInSamples();
}

// The whole-sample figure truncates the exact latency toward zero.
int Voice::getLatencySamples() const noexcept { return (int) getExactLatencySamples(); }

//==============================================================================
void Voice::clearState() noexcept
{
    for (auto* core : { &osc1L, &osc1R, &osc2A, &osc2B })
        core->clear();

    sub.clear();
    // Cleared cores and stages hold equal state, so both oscillator pairs and the chain run joined
    // again.
    osc1Paired = osc2Paired = true;
    chainMono = true;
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
    feedbackPath[0].reset();
    feedbackPath[1].reset();

    // End every switched-setting crossfade: the old setting becomes the new one.
    if (drivePositionFade.target != 0.0f)
    {
        // A fade toward the other set ends on the order it was heading for, without swapping sets.
        // Both sets were cleared above, so neither carries old state.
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
    // Reseeding makes the noise and note random sequences repeat after each clear.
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
    // The offsets that act later (LFO rate and depth, glide time, oscillator 2 phase, envelope
    // times) return to neutral along with the rest.
    lfoRateOffset = lfoDepthOffset = glideTimeOffset = osc2PhaseModOffset = 0.0f;
    std::fill (std::begin (envelopeOffsets), std::end (envelopeOffsets), 0.0f);

    fadeInRemaining = 0;
    stealFadeRemaining = stealFadeTotal = 0;
    takeoverRemaining = 0;
    takeoverStart = 1.0f;
    lastChunkPeak = 0.0f;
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
        // The jump comes after the matrix has read its rows, so no ramp or setting starts a
        // crossfade from a previous state.
        jumpRampsToTargets();
        applyNoteStartSettings();
        applyEnvelopeParameters (true);
        updateLfoChunkSettings();
        oversampler->reset();
    }

    // finished is cleared even when unprepared; render still returns at once until prepare sets
    // prepared.
    finished = false;
}

//==============================================================================
void Voice::render (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept
{
    // Returns at once for an empty span, before prepare, after the voice has finished, or when
    // neither the amp envelope nor a tail remains.
    if (numSamples <= 0 || ! prepared || finished || (! ampEnv.isActive() && ! hasTail()))
        return;

    juce::ScopedNoDenormals noDenormals;

    // A voice that falls silent mid-span adds nothing more, so silence after the release is exact.
    while (numSamples > 0 && ! finished && (ampEnv.isActive() || hasTail()))
    {
        // No chunk exceeds chunkSize, the length the rows and the oversampled block were sized
        // for.
        const int n = std::min (numSamples, chunkSize);
        renderChunk (buffer, startSample, n);
        startSample += n;
        numSamples -= n;
    }
}

void Voice::advanceRamps() noexcept
{
    // Only the ramps that move are stepped.
    for (auto mask = movingRamps; mask != 0; mask &= mask - 1)
    {
        // Each pass takes the lowest set bit, and mask &= mask - 1 removes it, so the loop runs
        // once per moving ramp. Bits below numLinearRamps index ramps; the rest index multRamps.
        const int id = __builtin_ctzll (mask);
        const bool moving = id < numLinearRamps ? (ramps[id].next(), ramps[id].isRamping())
                                                : (multRamps[id - numLinearRamps].next(), multRamps[id - numLinearRamps].isRamping());
        if (! moving)
            movingRamps &= ~(std::uint64_t (1) << id);
    }
}

void Voice::updateOscillatorPairing() noexcept
{
    // A pair runs as one core while both cores would compute the same samples: their inputs are
    // equal (always for oscillator 1; for oscillator 2 while its copies share a frequency) and so
    // is any sync partner. The idle core's state is refreshed from the running one on a split.
    const bool sync1 = osc1L.isSyncEnabled();
    const bool sync2 = osc2A.isSyncEnabled();

    // A synced oscillator 1 must split while oscillator 2 is split, because its right core then
    // syncs to a different partner than its left core.
    if (osc1Paired && sync1 && ! osc2Paired)
        splitOscillator1();

    // Rejoining needs both copies in identical state. A synced pair may only rejoin while its
    // partner oscillator is joined.
    if (! osc2Paired && (! sync2 || osc1Paired) && osc2A.hasSameStateAs (osc2B))
        osc2Paired = true;

    if (! osc1Paired && (! sync1 || osc2Paired) && osc1L.hasSameStateAs (osc1R))
        osc1Paired = true;

    // A joined pair's right core is never ticked, so a right-hand partner then points at the
    // running left core.
    osc2B.setSyncSource (osc1Paired ? &osc1L : &osc1R);
    osc1R.setSyncSource (osc2Paired ? &osc2A : &osc2B);
}

void Voice::splitOscillator1() noexcept
{
    // osc1R sat idle while joined, so it takes osc1L's state before running alone. osc2B's sync
    // then follows the separate osc1R.
    osc1R.copyStateFrom (osc1L);
    osc1Paired = false;
    osc2B.setSyncSource (&osc1R);
}

void Voice::splitOscillator2() noexcept
{
    osc2B.copyStateFrom (osc2A);
    osc2Paired = false;
    osc1R.setSyncSource (&osc2B);

    // A synced oscillator 1 cannot stay joined once its two partners differ, so it splits too.
    if (osc1Paired && osc1L.isSyncEnabled())
        splitOscillator1();
}

void Voice::joinChain() noexcept
{
    // A voice starting from silence (its fade-in hides the difference) runs its chain as one
    // channel again until the sound needs two.
    if (! chainMono)
    {
        splitChain();
        chainMono = true;
    }
}

void Voice::splitChain() noexcept
{
    // Until now the right channel of the oversampled chain was the left one; give it that state.
    character1[1] = character1[0];
    character2[1] = character2[0];
    // Every per-channel stage of the oversampled chain is copied. Character stage 3, the DC block
    // and the other host-rate stages always run on both channels.
    preDriveHp[1] = preDriveHp[0];
    noisePreHp[1] = noisePreHp[0];
    for (auto& set : sets)
    {
        set.shaper[1] = set.shaper[0];
        set.filter[1] = set.filter[0];
    }
    multiband[1] = multiband[0];
    feedbackPath[1] = feedbackPath[0];
    chainMono = false;
}

Voice::ChunkSettings Voice::readChunkSettings() const noexcept
{
    ChunkSettings c;
    // Chunk-constant switches and derived values, read once at the chunk start and passed to every
    // control step of the chunk.
    c.ringMode = readChoice (p.mode) == 1;
    c.hzDetune = readChoice (p.detuneMode) == 1;
    c.clone = readRaw (p.oscRelation) >= 1.5f;
    c.autoMakeup = readRaw (p.driveAutoMakeup) > 0.5f;
    c.reeseLock = readRaw (p.reeseLock) > 0.5f;
    c.modFxSynced = readRaw (p.modFxSync) > 0.5f;
    c.syncedModFxRate = modFxSyncedRate();
    c.mbdModes[0] = readChoice (p.mbdLowMode);
    c.mbdModes[1] = readChoice (p.mbdMidMode);
    c.mbdModes[2] = readChoice (p.mbdHighMode);
    c.ampCurve = readChoice (p.ampEnvCurve);
    // The sub ratio in octaves is semitones / 12 plus octave choice minus 2 plus fine cents /
    // 1200. For example, octave choice 1 with no semitones or cents gives 2^-1 = 0.5, one octave
    // below.
    c.subRatio = exp2Fast (readRaw (p.subSemitone) / 12.0f + (float) (readChoice (p.subOctave, 1) - 2) + readRaw (p.subFine) / 1200.0f);
    return c;
}

void Voice::controlStep (int i, const ChunkSettings& chunk, StepControls& step) noexcept
{
    // Whatever moved since the last sample makes the controls be worked out again; a voice whose
    // settings stand still (the usual case) reuses them and only steps its sources.
    const std::uint64_t moving = movingRamps;
    const bool glideMoving = glideNote != targetNote;
    advanceRamps();

    // Sources.
    float glideStep = glideCoefficient;
    // A modulated glide time recomputes the coefficient per sample, capped at 2 s; a time at or
    // below 0 jumps straight to the target.
    if (glideTimeOffset != 0.0f)
    {
        const float t = glideBaseTime + glideTimeOffset;
        glideStep = t <= 0.0f ? 1.0f : (float) (1.0 - std::exp (-1.0 / (hostRate * std::min (t, 2.0f))));
    }
    glideNote += (targetNote - glideNote) * glideStep;
    if (std::abs (targetNote - glideNote) < 1.0e-5f)
        glideNote = targetNote; // an exponential approach would otherwise hover an ulp away

    const float ampValue = ampEnv.next();
    const float filterValue = filterEnv.next();
    const float dcw1Value = dcw1Env.next();
    const float dcw2Value = dcw2Env.next();

    float ampShaped = ampValue * ampVelocityScale;
    // Curve 1 raises the level to the power 0.4 (0.5 gives about 0.76), curve 2 cubes it (0.5
    // gives 0.125), and other values leave it linear.
    if (chunk.ampCurve == 1)
        ampShaped = ampShaped > 0.0f ? std::pow (ampShaped, 0.4f) : 0.0f;
    else if (chunk.ampCurve == 2)
        ampShaped = ampShaped * ampShaped * ampShaped;

    // The LFO rate and depth use the offsets from the previous sample's evaluation, because the
    // new ones are only worked out after the sources below are read.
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

    // While the sources the routes read stand still, the previous sample's result still holds.
    const bool modulationChanged = chunk.modulated && matrix->needsEvaluation (src);

    if (modulationChanged)
    {
        mods.clear();
        std::fill (std::begin (slotOutputs), std::end (slotOutputs), 0.0f);
        matrix->evaluate (src, mods, slotOutputs);

        if (chunk.clone)
        {
            // Oscillator 2 follows oscillator 1's modulation; the pair's own spread and beat stay still.
            for (int d : { moddst::osc2Dcw, moddst::osc2Level, moddst::osc2Pw })
            {
                // Each oscillator 2 destination takes the value of the destination just before it,
                // oscillator 1's counterpart.
                mods.offset[d] = mods.offset[d - 1];
                mods.absolute[d] = mods.absolute[d - 1];
            }
            mods.offset[moddst::osc2Semi] = mods.offset[moddst::osc1Semi];
            for (int k = 0; k < 4; ++k)
                mods.offset[moddst::osc2DcwAttack + k] = mods.offset[moddst::osc1DcwAttack + k];
            mods.offset[moddst::reeseBeat] = mods.offset[moddst::reeseSpread] = 0.0f;
        }
    }

    if (chunk.modulated)
    {
        // Offsets that act at the next sample, chunk or note.
        const float* off = mods.offset;
        const float* abs = mods.absolute;
        // An absolute rate route maps 0..1 to 0.05 * 2^(8.64385618977 x), 0.05 Hz up to 20 Hz. The
        // ramp value is subtracted so that ramp plus offset gives that rate, and a negative
        // absolute value leaves the ramp in charge.
        lfoRateOffset = off[moddst::lfo1Rate] + (abs[moddst::lfo1Rate] >= 0.0f ? 0.05f * exp2Fast (8.64385618977f * abs[moddst::lfo1Rate]) - ramp (rLfoRate) : 0.0f);
        lfoDepthOffset = off[moddst::lfo1Depth] + (abs[moddst::lfo1Depth] >= 0.0f ? abs[moddst::lfo1Depth] - ramp (rLfoDepth) : 0.0f);
        glideTimeOffset = off[moddst::glideTime];
        osc2PhaseModOffset = off[moddst::osc2Phase];
        // The 16 envelope offsets (DCW 1, DCW 2, amp, filter) are kept for the next
        // applyEnvelopeParameters call at a chunk start.
        std::copy (off + moddst::osc1DcwAttack, off + moddst::osc1DcwAttack + 16, envelopeOffsets);
    }

    std::copy (src, src + modsrc::count, snapshot.sources);
    std::copy (std::begin (slotOutputs), std::end (slotOutputs), snapshot.slotOutputs);
    // The snapshot keeps this step's sources, slot outputs and filter envelope level for readers
    // outside the audio loop.
    snapshot.level = filterValue;

    // controlsDirty is set at each chunk start, so the first step of a chunk always recomputes
    // every control. So does a new modulation result, or a moving ramp outside the frequency and
    // cutoff masks.
    if (controlsDirty || modulationChanged || (moving & ~(frequencyRampBits | cutoffRampBits)) != 0)
    {
        computeControls (chunk);
        controlsDirty = false;
    }
    else
    {
        // Only the pitch (glide, drift, bend, detune) or the cutoff is moving.
        if (glideMoving || controls.driftActive || (moving & frequencyRampBits) != 0)
            computeFrequencies (chunk);
        if ((moving & cutoffRampBits) != 0)
            computeCutoff();
    }

    // Per-sample parts.
    beatPhase += controls.beatIncrement;
    // beatPhase is wrapped only once it passes 1; its sine feeds the beat phase source.
    if (beatPhase >= 1.0f)
        beatPhase -= floorFast (beatPhase);

    // The cutoff is set per sample only while the envelope depth or a cutoff offset can move it;
    // otherwise computeCutoff has set it once.
    if (controls.envDepth != 0.0f || controls.cutoffOffset != 0.0f)
    {
        // The filter envelope moves the cutoff on a log axis from 20 Hz to 20 kHz.
        const float cutoff = VoiceFilter::cutoffAt (controls.envDepth * filterValue + controls.cutoffPosition, controls.cutoffOffset);
        for (auto& set : sets)
            for (auto& filter : set.filter)
                filter.setCutoff (cutoff);
    }

    row[rowModFxRate][i] = controls.modFxRate;
    row[rowModFxDepth][i] = controls.modFxDepth;
    row[rowNotchHz][i] = controls.notchHz;
    storeHostRateSettings (i);
    // The amp gain row leaves out the fade-in, steal and takeover fades, which the host-rate
    // output loop applies.
    row[rowAmpGain][i] = controls.ampGainScale * ampShaped;

    if (controls.step.noiseAudible)
    {
        const float post = controls.noisePostGain;
        // Post noise is generated and high-passed here at the host rate and added after
        // downsampling.
        row[rowNoiseL][i] = post * noisePostHp[0].process (noiseL.next());
        row[rowNoiseR][i] = post * noisePostHp[1].process (noiseR.next());
    }
    else
    {
        row[rowNoiseL][i] = row[rowNoiseR][i] = 0.0f;
    }

    step = controls.step;

    // The oversampled chain runs on one channel while both channels would be equal.
    if (chainMono && ! ((osc1Paired || ! step.osc1Audible) && (osc2Paired || ! step.osc2Audible) && ! step.noiseAudible && controls.stereoOffset == 0.0f))
        splitChain();
}

void Voice::storeHostRateSettings (int i) noexcept
{
    // The host-rate stages read their ramps per sample through these rows.
    row[rowModFxFeedback][i] = std::clamp (ramp (rModFxFeedback), 0.0f, 0.95f);
    row[rowModFxMix][i] = std::clamp (ramp (rModFxMix), 0.0f, 1.0f);
    row[rowTilt][i] = std::clamp (ramp (rTilt), -12.0f, 12.0f);
    row[rowNotchDepth][i] = std::clamp (ramp (rNotchDepth), 0.0f, 1.0f);
    // The mono low crossover is capped at 0.45 of the host rate, below the Nyquist frequency.
    row[rowMonoLowHz][i] = std::clamp (ramp (rMonoLowFreq), 0.0f, 0.45f * (float) hostRate);
    row[rowMonoLowOn][i] = ramp (rMonoLowOn);
}

void Voice::computeControls (const ChunkSettings& chunk) noexcept
{
    computeFrequencies (chunk);
    computeCutoff();
    computeOtherControls (chunk);
}

void Voice::computeFrequencies (const ChunkSettings& chunk) noexcept
{
    const float* off = mods.offset;
    const float* abs = mods.absolute;
    auto based = [abs] (int d, float rampValue) { return abs[d] >= 0.0f ? abs[d] : rampValue; };

    // Pitch.
    const float pitchOffset = off[moddst::pitch] + ramp (rPitchBend) + 0.01f * unisonDetuneCents;
    // With no offsets, glideNote 57 gives 440 * 2^-1 = 220 Hz. Bend, the pitch route and unison
    // detune (cents divided by 100) all add semitones.
    const float baseFrequency = 440.0f * exp2Fast ((glideNote - 69.0f + pitchOffset) * (1.0f / 12.0f));

    // Oscillator 2's detuned pair: copy A on the left, copy B on the right.
    const float spread = chunk.clone ? 0.0f : std::clamp (based (moddst::reeseSpread, ramp (rReeseSpread)) + ramp (rStereoWidth) + off[moddst::reeseSpread], 0.0f, 1.0f);
    const float mirror = 1.0f - 2.0f * spread;
    // An absolute beat route maps 0..1 to 0..20 Hz, and the total clamps to 0..40 Hz. Clone mode
    // forces both spread and beat to 0.
    const float beat = chunk.clone ? 0.0f : std::clamp ((abs[moddst::reeseBeat] >= 0.0f ? 20.0f * abs[moddst::reeseBeat] : ramp (rReeseBeat)) + off[moddst::reeseBeat], 0.0f, 40.0f);
    float fA, fB;

    if (chunk.hzDetune)
    {
        // An absolute Hz detune maps 0..1 to -20..20 Hz; the absolute cents detune below maps it
        // to -100..100 cents.
        const float base = abs[moddst::osc2DetuneHz] >= 0.0f ? 40.0f * abs[moddst::osc2DetuneHz] - 20.0f : ramp (rOsc2DetuneHz);
        const float detuneHz = base + off[moddst::osc2DetuneHz];
        fA = baseFrequency + detuneHz + beat;
        fB = spread == 0.0f ? fA : baseFrequency + mirror * (detuneHz + beat);
    }
    else
    {
        const float base = abs[moddst::osc2Detune] >= 0.0f ? 200.0f * abs[moddst::osc2Detune] - 100.0f : ramp (rOsc2DetuneCents);
        const float octaves = (base + off[moddst::osc2Detune]) * (1.0f / 1200.0f);
        fA = (octaves == 0.0f ? baseFrequency : baseFrequency * exp2Fast (octaves)) + beat;
        fB = spread == 0.0f ? fA : baseFrequency * exp2Fast (mirror * octaves) + mirror * beat;
    }

    // The beat source runs at the difference of the two copies: A at base + 3 Hz and B at base - 3
    // Hz give 6 cycles per second.
    controls.beatIncrement = std::abs (fA - fB) * inverseHostRate;

    // Drift.
    float driftRatio = 1.0f;
    const float driftAmount = based (moddst::drift, ramp (rDrift)) + off[moddst::drift];
    controls.driftActive = driftAmount > 0.0f;
    if (controls.driftActive)
        driftRatio = exp2Fast (std::min (driftAmount, 1.0f) * driftWalk.next() * (60.0f / 1200.0f));

    // Core increments.
    const float osc1Semis = ramp (rOsc1Pitch) + off[moddst::osc1Semi];
    const float osc2Semis = ramp (rOsc2Pitch) + off[moddst::osc2Semi];
    const float r1 = osc1Semis == 0.0f ? 1.0f : exp2Fast (osc1Semis * (1.0f / 12.0f));
    const float r2 = osc2Semis == 0.0f ? 1.0f : exp2Fast (osc2Semis * (1.0f / 12.0f));
    // Increments are cycles per oversampled step, clamped to 0..0.45. For example, 220 Hz at 192
    // kHz is about 0.00115.
    const float inc1 = std::clamp (r1 * baseFrequency / driftRatio * inverseOversampledRate, 0.0f, 0.45f);
    const float incA = std::clamp (r2 * fA * driftRatio * inverseOversampledRate, 0.0f, 0.45f);
    const float incB = std::clamp (r2 * fB * driftRatio * inverseOversampledRate, 0.0f, 0.45f);
    if (osc2Paired && incA != incB)
        splitOscillator2(); // before the increments: the split copies copy A's state into copy B

    osc1L.setIncrement (inc1);
    osc1R.setIncrement (inc1);
    osc2A.setIncrement (incA);
    osc2B.setIncrement (incB);
    sub.setIncrement (std::clamp (baseFrequency * chunk.subRatio * inverseOversampledRate, 0.0f, 0.45f));
}

void Voice::computeCutoff() noexcept
{
    const float* off = mods.offset;
    const float* abs = mods.absolute;

    // The base cutoff and envelope depth; the cutoff itself is set per sample while the filter
    // envelope or modulation moves it.
    const float cutoffBase = std::clamp (abs[moddst::cutoff] >= 0.0f ? VoiceFilter::cutoffAt (abs[moddst::cutoff], 0.0f) : multRamps[mCutoff].getCurrent(), 20.0f, 20000.0f);
    const float envAmount = abs[moddst::filterEnv] >= 0.0f ? 96.0f * abs[moddst::filterEnv] - 48.0f : ramp (rEnvAmount);
    controls.envDepth = VoiceFilter::envelopeDepth (envAmount, filterVelocityScale, off[moddst::filterEnv]);
    controls.cutoffOffset = off[moddst::cutoff];
    controls.cutoffPosition = VoiceFilter::cutoffPosition (cutoffBase);

    // With no envelope depth or cutoff offset the cutoff cannot move within the step, so it is set
    // once here instead of per sample in controlStep.
    if (controls.envDepth == 0.0f && controls.cutoffOffset == 0.0f)
        for (auto& set : sets)
            for (auto& filter : set.filter)
                filter.setCutoff (cutoffBase);
}

void Voice::computeOtherControls (const ChunkSettings& chunk) noexcept
{
    const float* off = mods.offset;
    const float* abs = mods.absolute;
    auto based = [abs] (int d, float rampValue) { return abs[d] >= 0.0f ? abs[d] : rampValue; };
    StepControls& step = controls.step;

    // Shape controls.
    const float dcw1 = std::clamp (based (moddst::osc1Dcw, ramp (rOsc1Dcw)) + off[moddst::osc1Dcw], 0.0f, 1.0f);
    // Reese lock takes oscillator 1's DCW ramp, and further down its pulse width, for oscillator
    // 2.
    const float dcw2 = std::clamp (based (moddst::osc2Dcw, chunk.reeseLock ? ramp (rOsc1Dcw) : ramp (rOsc2Dcw)) + off[moddst::osc2Dcw], 0.0f, 1.0f);
    const float morph = std::clamp (based (moddst::pdMorph, ramp (rPdMorph)) + off[moddst::pdMorph], 0.0f, 1.0f);
    const float subDcw = std::clamp (based (moddst::subDcw, ramp (rSubDcw)) + off[moddst::subDcw], 0.0f, 1.0f);
    // An absolute pulse width route maps 0..1 to 0.05..0.95.
    const float pw1 = std::clamp ((abs[moddst::osc1Pw] >= 0.0f ? 0.9f * abs[moddst::osc1Pw] + 0.05f : ramp (rOsc1Pw)) + off[moddst::osc1Pw], 0.05f, 0.95f);
    const float pw2Base = abs[moddst::osc2Pw] >= 0.0f ? 0.9f * abs[moddst::osc2Pw] + 0.05f : (chunk.reeseLock ? pw1 : ramp (rOsc2Pw));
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
    sub.setDcw (subDcw);

    // Levels.
    auto level = [&] (int d, int rampId, float absScale, float absOffset)
    {
        // An absolute level route maps 0..1 through absScale and absOffset in dB, so the
        // oscillators cover -90..6 dB. A level offset is in dB and multiplies the base gain.
        const float base = abs[d] >= 0.0f ? dBgain (absScale * abs[d] + absOffset) : ramp (rampId);
        return off[d] != 0.0f ? base * dBgain (off[d]) : base;
    };
    step.g1 = level (moddst::osc1Level, rOsc1Level, 96.0f, -90.0f);
    step.g2 = level (moddst::osc2Level, rOsc2Level, 96.0f, -90.0f);
    step.gSub = level (moddst::subLevel, rSubLevel, 120.0f, -120.0f);
    // Ring mode multiplies the two oscillators, so either one is audible only while both levels
    // are nonzero.
    step.osc1Audible = step.g1 != 0.0f && (! chunk.ringMode || step.g2 != 0.0f);
    step.osc2Audible = step.g2 != 0.0f && (! chunk.ringMode || step.g1 != 0.0f);
    step.subAudible = step.gSub != 0.0f;
    step.ringMode = chunk.ringMode;

    // Drive.
    const float driveBase = abs[moddst::drive] >= 0.0f ? 24.0f * abs[moddst::drive] : ramp (rDrive);
    const float driveDb = driveBase * driveVelocityScale + off[moddst::drive];
    const int primaryMode = sets[primarySet].shaper[0].getMode();
    // The makeup exponent follows the primary set's drive mode. Since exp2(x * 0.16609640474)
    // equals 10^(x / 20), auto makeup adds exponent times the drive in dB: 12 dB of drive at 0.5
    // adds about 6 dB.
    const float makeupExponent = primaryMode == 1 ? 0.55f : (primaryMode == 2 ? 0.4f : 0.5f);
    step.makeup = ramp (rDriveMakeup)
                  * ((chunk.autoMakeup && driveDb > 0.01f) ? exp2Fast (makeupExponent * driveDb * 0.16609640474f) : 1.0f);
    step.driveMix = std::clamp (ramp (rDriveMix) + off[moddst::driveMix], 0.0f, 1.0f);
    step.filterWet = std::clamp (ramp (rFilterOn), 0.0f, 1.0f);
    // The shapers get the drive clamped to 0..24 dB, while the makeup above uses the unclamped
    // value.
    const float shaperDb = std::clamp (driveDb, 0.0f, 24.0f);

    // Filter controls.
    const float resonance = std::clamp (based (moddst::resonance, ramp (rResonance)) + off[moddst::resonance], 0.0f, 1.0f);
    const float phaseMixNow = std::clamp (based (moddst::phaseMix, ramp (rPhaseMix)) + off[moddst::phaseMix], 0.0f, 1.0f);
    const float phaseNotchNow = std::clamp (based (moddst::phaseNotch, ramp (rPhaseNotch)) + off[moddst::phaseNotch], 0.0f, 1.0f);
    controls.stereoOffset = std::clamp (ramp (rPhaseStereo), 0.0f, 1.0f);

    for (auto& set : sets)
        for (int c = 0; c < 2; ++c)
        {
            set.shaper[c].setDriveDb (shaperDb);
            set.filter[c].setResonance (resonance);
            set.filter[c].setPhaseMix (phaseMixNow);
            set.filter[c].setPhaseNotch (phaseNotchNow);
            // The phase stereo offset goes to the left filter with a negative sign and to the
            // right with a positive one.
            set.filter[c].setPhaseStereoOffset (c == 0 ? -controls.stereoOffset : controls.stereoOffset);
        }

    // Multiband drive; the host-rate effects' settings.
    {
        int modes[3];
        for (int b = 0; b < 3; ++b)
            modes[b] = chunk.mbdModes[b] == 0 ? primaryMode : std::clamp (chunk.mbdModes[b] - 1, 0, 2);
        const float lowDb = std::clamp ((abs[moddst::mbdLow] >= 0.0f ? 24.0f * abs[moddst::mbdLow] : ramp (rMbdLow)) + off[moddst::mbdLow], 0.0f, 24.0f);
        const float midDb = std::clamp ((abs[moddst::mbdMid] >= 0.0f ? 24.0f * abs[moddst::mbdMid] : ramp (rMbdMid)) + off[moddst::mbdMid], 0.0f, 24.0f);
        const float highDb = std::clamp ((abs[moddst::mbdHigh] >= 0.0f ? 24.0f * abs[moddst::mbdHigh] : ramp (rMbdHigh)) + off[moddst::mbdHigh], 0.0f, 24.0f);
        const float lowCross = std::clamp (multRamps[mLowCross].getCurrent(), 60.0f, 600.0f);
        const float highCross = std::clamp (multRamps[mHighCross].getCurrent(), 800.0f, 8000.0f);
        const float mbdMix = std::clamp (ramp (rMbdMix), 0.0f, 1.0f);
        for (auto& mb : multiband)
            mb.setParameters (multibandEnabled, mbdMix, lowCross, highCross, lowDb, midDb, highDb, modes[0], modes[1], modes[2]);

        // An absolute route maps 0..1 to 0.05..8 Hz. Otherwise the synced rate or the ramp is
        // used.
        const float rateBase = abs[moddst::modFxRate] >= 0.0f ? 0.05f * exp2Fast (7.32192809489f * abs[moddst::modFxRate])
                                                              : (chunk.modFxSynced ? chunk.syncedModFxRate : ramp (rModFxRate));
        controls.modFxRate = std::clamp (rateBase + off[moddst::modFxRate], 0.05f, 8.0f);
        controls.modFxDepth = std::clamp (based (moddst::modFxDepth, ramp (rModFxDepth)) + off[moddst::modFxDepth], 0.0f, 1.0f);
        // An absolute notch route maps 0..1 to 80..8000 Hz. Offsets are in semitones, so +12
        // doubles the notch frequency.
        float notch = abs[moddst::eqNotchHz] >= 0.0f ? 80.0f * exp2Fast (6.64385618977f * abs[moddst::eqNotchHz]) : multRamps[mNotchHz].getCurrent();
        if (off[moddst::eqNotchHz] != 0.0f)
            notch *= exp2Fast (off[moddst::eqNotchHz] / 12.0f);
        controls.notchHz = std::clamp (notch, 50.0f, 12000.0f);
    }

    // Amplitude, without the amp envelope.
    const float outputDb = abs[moddst::output] >= 0.0f ? 66.0f * abs[moddst::output] - 60.0f : 0.0f;
    const float ampBase = abs[moddst::amp] >= 0.0f ? abs[moddst::amp] : 1.0f;
    const float outputGain = (outputDb == 0.0f && off[moddst::output] == 0.0f) ? 1.0f : dBgain (outputDb + off[moddst::output]);
    controls.ampGainScale = outputGain * ampBase * off[moddst::amp];

    // Noise: the post part is added after downsampling, the pre part runs through the chain.
    const float noiseGain = level (moddst::noiseLevel, rNoiseLevel, 90.0f, -90.0f);
    // Routing 0 sends all the noise through the chain before the drive, routing 1 adds it all
    // after downsampling, and values in between split the gain linearly.
    const float routing = std::clamp (ramp (rNoiseRouting), 0.0f, 1.0f);
    step.noisePre = (1.0f - routing) * noiseGain;
    step.noiseAudible = noiseGain != 0.0f;
    controls.noisePostGain = routing * noiseGain;

    if (step.noiseAudible)
    {
        float h = ramp (rNoiseHpf);
        if (off[moddst::noiseHpf] != 0.0f)
            h = std::clamp (h * exp2Fast (off[moddst::noiseHpf]), 20.0f, 8000.0f);
        for (int c = 0; c < 2; ++c)
        {
            noisePreHp[c].setFrequency (h);
            noisePostHp[c].setFrequency (h);
        }
    }

    // Sub send and feedback.
    step.send = std::clamp (ramp (rSubDriveSend) + off[moddst::subDrive], 0.0f, 1.0f);
    const float feedbackAmount = std::clamp (based (moddst::feedback, ramp (rFeedback)) + off[moddst::feedback], 0.0f, 1.0f);
    step.feedbackActive = feedbackAmount > 0.0f;
    for (auto& path : feedbackPath)
    {
        path.setAmount (feedbackAmount);
        path.setTone (ramp (rFeedbackTone));
    }
}

void Voice::renderOscillators (const StepControls& step, float* o1L, float* o1R, float* o2A, float* o2B) noexcept
{
    const bool sync1 = osc1L.isSyncEnabled(), sync2 = osc2A.isSyncEnabled();
    PdOscillator* active[4] = { &osc1L, osc1Paired ? nullptr : &osc1R, &osc2A, osc2Paired ? nullptr : &osc2B };
    // The four-step path needs every running core to allow it, and not both oscillators synced,
    // since each would then need the other's wrap of the same step. Otherwise the cores tick step
    // by step below.
    bool blockable = ! (sync1 && sync2);
    for (auto* core : active)
        blockable = blockable && (core == nullptr || core->canRunFour());

    if (blockable)
    {
        // Plan the masters first. Oscillator 1 ticks before oscillator 2 at every step, so a core of
        // oscillator 1 sees its partner's wrap from the step before (the state before the block at
        // the first step), and a core of oscillator 2 its partner's wrap from the same step.
        auto planPair = [&] (PdOscillator& core, PdOscillator* partner, bool partnerTicksFirst)
        {
            if (! core.isSyncEnabled() || partner == nullptr)
            {
                core.planFour (nullptr, nullptr);
                return;
            }
            if (partnerTicksFirst)
            {
                core.planFour (partner->plannedWraps(), partner->plannedWrapFractions());
                return;
            }
            const bool wraps[4] = { partner->wrappedBeforePlan(), partner->plannedWraps()[0], partner->plannedWraps()[1], partner->plannedWraps()[2] };
            const float fractions[4] = { partner->wrapFractionBeforePlan(), partner->plannedWrapFractions()[0],
                                         partner->plannedWrapFractions()[1], partner->plannedWrapFractions()[2] };
            core.planFour (wraps, fractions);
        };

        PdOscillator& partnerOfA = osc1L;
        PdOscillator& partnerOfB = osc1Paired ? osc1L : osc1R;
        PdOscillator& partnerOfL = osc2A;
        PdOscillator& partnerOfR = osc2Paired ? osc2A : osc2B;

        if (sync1)
        {
            // With oscillator 1 synced, oscillator 2 is planned free first. Oscillator 1 then
            // follows its wraps one step late, because oscillator 2 ticks after it.
            planPair (osc2A, nullptr, false);
            if (! osc2Paired)
                planPair (osc2B, nullptr, false);
            planPair (osc1L, &partnerOfL, false);
            if (! osc1Paired)
                planPair (osc1R, &partnerOfR, false);
        }
        else
        {
            planPair (osc1L, nullptr, false);
            if (! osc1Paired)
                planPair (osc1R, nullptr, false);
            // Otherwise oscillator 1 runs free, and oscillator 2 takes oscillator 1's wraps from
            // the same steps.
            planPair (osc2A, &partnerOfA, true);
            if (! osc2Paired)
                planPair (osc2B, &partnerOfB, true);
        }

        // An inaudible core still skips ahead, so its phase ends where rendering would have left
        // it.
        auto render = [] (PdOscillator& core, bool audible, float* out)
        {
            if (audible)
                core.renderFour (out);
            else
                core.skipRender();
        };

        render (osc1L, step.osc1Audible, o1L);
        if (osc1Paired)
            std::copy (o1L, o1L + 4, o1R);
        else
            render (osc1R, step.osc1Audible, o1R);

        render (osc2A, step.osc2Audible, o2A);
        if (osc2Paired)
            std::copy (o2A, o2A + 4, o2B);
        else
            render (osc2B, step.osc2Audible, o2B);
        return;
    }

    for (int k = 0; k < 4; ++k)
    {
        // Each step ticks oscillator 1 before oscillator 2, the order the four-step planning above
        // reproduces.
        if (step.osc1Audible)
        {
            o1L[k] = osc1L.tick();
            o1R[k] = osc1Paired ? o1L[k] : osc1R.tick();
        }
        else
        {
            osc1L.tickSilently();
            if (! osc1Paired)
                osc1R.tickSilently();
        }

        if (step.osc2Audible)
        {
            o2A[k] = osc2A.tick();
            o2B[k] = osc2Paired ? o2A[k] : osc2B.tick();
        }
        else
        {
            osc2A.tickSilently();
            if (! osc2Paired)
                osc2B.tickSilently();
        }
    }
}

void Voice::oversampledSteps (const StepControls& step, float* overL, float* overR) noexcept
{
    const float fadeStep = 1.0f / (float) drivePositionFade.length;
    const int numChannels = chainMono ? 1 : 2;

    // The four steps of one host sample run stage by stage: first everything that does not depend
    // on the chain's own output (oscillators, sub, noise, switched-setting weights, character
    // stage 1), so those stages can work on all four steps at once; then the recursive part.
    float mix[2][4], subSamples[4], noise[2][4];
    StepWeights w[4];

    // Oscillators: four steps of every core at once where possible, else step by step in the
    // order osc 1 left, osc 1 right, osc 2 A, osc 2 B (sync reads the partner's latest step).
    float o1L[4] {}, o1R[4] {}, o2A[4] {}, o2B[4] {};
    renderOscillators (step, o1L, o1R, o2A, o2B);
    auto loadFour = [] (const float* four)
    {
        Float4 v;
        std::memcpy (&v, four, sizeof (v));
        return v;
    };

    // A silent sub still ticks, so its phase and fades stay in step for when it is heard again.
    if (step.subAudible)
    {
        sub.tickFour (subSamples);
        const Float4 scaled = loadFour (subSamples) * step.gSub;
        std::memcpy (subSamples, &scaled, sizeof (scaled));
    }
    else
    {
        for (int k = 0; k < 4; ++k)
        {
            sub.tickSilently();
            subSamples[k] = 0.0f;
        }
    }

    if (step.noiseAudible)
    {
        // Each generator's four pre-drive samples follow its post sample of this host sample.
        noiseL.nextFour (noise[0]);
        noiseR.nextFour (noise[1]);
        for (int k = 0; k < 4; ++k)
        {
            noise[0][k] = noisePreHp[0].process (noise[0][k]);
            noise[1][k] = noisePreHp[1].process (noise[1][k]);
        }
    }

    {
        // The oscillator mix of the four steps at once, stored whole so that the character stage's
        // four-step load does not wait on separate stores.
        const Float4 a = loadFour (o1L), b = loadFour (o1R), c = loadFour (o2A), d = loadFour (o2B);
        const Float4 g1 = splat (step.g1), g2 = splat (step.g2);
        // Ring mode multiplies the scaled oscillators and normal mode sums them. Left pairs osc1L
        // with copy A, right pairs osc1R with copy B.
        const Float4 left = step.ringMode ? (g1 * a) * (g2 * c) : g2 * c + g1 * a;
        const Float4 right = step.ringMode ? (g1 * b) * (g2 * d) : g1 * b + g2 * d;
        std::memcpy (mix[0], &left, sizeof (left));
        std::memcpy (mix[1], &right, sizeof (right));
    }

    for (int k = 0; k < 4; ++k)
    {
        // Sub routing, equal power between drive blend (0) and clean post (1).
        advanceFade (subRoutingFade.position, subRoutingFade.target, fadeStep);
        const float route = subRoutingFade.position;
        // At route 0 the send amount goes into the drive and the rest bypasses it. At route 1 all
        // of the sub bypasses the drive.
        if (route == 0.0f)
        {
            w[k].sendEff = step.send;
            w[k].bypass = 1.0f - step.send;
        }
        else if (route == 1.0f)
        {
            w[k].sendEff = 0.0f;
            w[k].bypass = 1.0f;
        }
        else
        {
            const float wBlend = fadeOldWeight (route), wClean = fadeNewWeight (route);
            w[k].sendEff = wBlend * step.send;
            w[k].bypass = wBlend * (1.0f - step.send) + wClean;
        }

        // Feedback tap: 0 before the drive, 1 after the filter.
        advanceFade (feedbackPositionFade.position, feedbackPositionFade.target, fadeStep);
        const float tap = feedbackPositionFade.position;
        // Tap positions 0 and 1 are used as they are; between them the weight follows the
        // equal-power curve. recursiveSteps feeds the tap back with 1 - weight before the drive
        // and weight after the filter.
        w[k].tap = (tap == 0.0f || tap == 1.0f) ? tap : fadeNewWeight (tap);
    }

    const bool feedback = step.feedbackActive;
    float drive[2][4];

    // While the chain is mono, only the left channel's stages run; the right channel's memories
    // wait for splitChain.
    for (int ch = 0; ch < numChannels; ++ch)
    {
        character1[ch].processFour (mix[ch]);

        for (int k = 0; k < 4; ++k)
        {
            float x = mix[ch][k];
            if (step.noiseAudible)
                x += step.noisePre * noise[ch][k];
            // Noise passes the pre-drive high-pass with the oscillator mix, while the sub send
            // joins after it.
            drive[ch][k] = w[k].sendEff * subSamples[k] + preDriveHp[ch].process (x);
        }

        // Without feedback the drive input does not depend on the chain's output either.
        if (! feedback)
            character2[ch].processFour (drive[ch]);
    }

    if (chainMono)
        recursiveSteps<false> (step, drive, subSamples, w, overL, overR);
    else
        recursiveSteps<true> (step, drive, subSamples, w, overL, overR);
}

template <bool stereo>
void Voice::recursiveSteps (const StepControls& step, float (&drive)[2][4], const float* subSamples, const StepWeights* w,
                            float* overL, float* overR) noexcept
{
    // The recursive part: feedback, drive and filter (in either order, crossfading on a change of
    // order), feedback memory, multiband drive. Both channels go through each stage side by side.
    const float fadeStep = 1.0f / (float) drivePositionFade.length;
    const bool feedback = step.feedbackActive;
    const float wet = step.filterWet, makeup = step.makeup, driveMix = step.driveMix;

    auto filterStage = [&] (DriveFilterSet& set, float& l, float& r)
    {
        float fl = l, fr = r;
        if constexpr (stereo)
            VoiceFilterStage::processPair (set.filter[0], set.filter[1], fl, fr);
        else
            fl = set.filter[0].process (fl);
        l += (fl - l) * wet;
        if constexpr (stereo)
            r += (fr - r) * wet;
    };
    auto driveStage = [&] (DriveFilterSet& set, float& l, float& r)
    {
        float d[2] = { l, r };
        if constexpr (stereo)
        {
            DriveShaperStage* const pair[2] = { &set.shaper[0], &set.shaper[1] };
            DriveShaperStage::processLanes<2> (pair, d);
            r += (d[1] * makeup - r) * driveMix;
        }
        else
        {
            d[0] = set.shaper[0].process (l);
        }
        l += (d[0] * makeup - l) * driveMix;
    };
    float chain[2][4]; // the chain's output before the multiband drive
    auto runOrder = [&] (DriveFilterSet& set, bool filterFirst, float& l, float& r)
    {
        if (filterFirst)
        {
            filterStage (set, l, r);
            driveStage (set, l, r);
        }
        else
        {
            driveStage (set, l, r);
            filterStage (set, l, r);
        }
    };

    const bool orderSteady = drivePositionFade.position == 0.0f && drivePositionFade.target == 0.0f;
    if constexpr (stereo)
    {
        // The usual case, one drive/filter order and steady stages: both channels' recursion runs
        // with every state in vector lanes for the four steps, loaded and stored once.
        auto& set = sets[primarySet];
        VoiceFilterStage::PairRun filter (set.filter[0], set.filter[1]);
        DriveShaperStage::PairRun shaper (set.shaper[0], set.shaper[1]);
        AdaaTanhStage::PairRun shape (character2[0], character2[1]);
        // The vector path needs a steady order and valid filter and shaper pair runs. With
        // feedback it also needs a valid character stage, because the tap passes through
        // character2 inside the loop. Otherwise the scalar loop below runs.
        if (orderSteady && filter.isValid() && shaper.isValid() && (! feedback || shape.valid))
        {
            DriveFeedbackStage::PairRun feedbackPair (feedbackPath[0], feedbackPath[1]);
            const bool filterFirst = primaryOrder == 1;
            for (int k = 0; k < 4; ++k)
            {
                // Only lanes 0 and 1 carry the left and right channels; lanes 2 and 3 stay zero.
                Float4 y { drive[0][k], drive[1][k], 0.0f, 0.0f };
                Float4 tap {};
                if (feedback)
                {
                    tap = feedbackPair.tap();
                    y = shape.process (y + tap * (1.0f - w[k].tap));
                }

                const auto filterStep = [&]
                {
                    // The filter pair runs in double precision, and its output is blended by the
                    // filter-on amount.
                    const Double2 f = filter.process (Double2 { (double) y[0], (double) y[1] });
                    y += (Float4 { (float) f[0], (float) f[1], 0.0f, 0.0f } - y) * wet;
                };
                const auto driveStep = [&] { y += (shaper.process (y) * makeup - y) * driveMix; };
                if (filterFirst)
                {
                    filterStep();
                    driveStep();
                }
                else
                {
                    driveStep();
                    filterStep();
                }

                if (feedback)
                    y += tap * w[k].tap;
                feedbackPair.update (y);
                chain[0][k] = y[0];
                chain[1][k] = y[1];
            }
            // The pair runs write their lane state back to the stages once, after all four steps.
            // character2's state changed only if feedback used it.
            filter.store();
            shaper.store();
            feedbackPair.store();
            if (feedback)
                shape.store();
            finishSteps<stereo> (chain, subSamples, w, overL, overR);
            return;
        }
    }

    for (int k = 0; k < 4; ++k)
    {
        const bool orderFading = drivePositionFade.position != 0.0f || drivePositionFade.target != 0.0f;
        float orderOld = 1.0f, orderNew = 0.0f;
        if (orderFading)
        {
            advanceFade (drivePositionFade.position, drivePositionFade.target, fadeStep);
            orderOld = fadeOldWeight (drivePositionFade.position);
            orderNew = fadeNewWeight (drivePositionFade.position);
        }

        float tapL = 0.0f, tapR = 0.0f;
        float tL = drive[0][k], tR = stereo ? drive[1][k] : 0.0f;

        if (feedback)
        {
            tapL = feedbackPath[0].tap();
            tL += tapL * (1.0f - w[k].tap);
            if constexpr (stereo)
            {
                tapR = feedbackPath[1].tap();
                tR += tapR * (1.0f - w[k].tap);
                AdaaTanhStage::processPair (character2[0], character2[1], tL, tR);
            }
            else
            {
                tL = character2[0].process (tL);
            }
        }

        float yL = tL, yR = tR;
        // The primary set runs primaryOrder, where 1 means filter first. During a fade the other
        // set runs the opposite order on the same input, and the two outputs are mixed with
        // equal-power weights.
        runOrder (sets[primarySet], primaryOrder == 1, yL, yR);

        if (orderFading)
        {
            float oL = tL, oR = tR;
            runOrder (sets[1 - primarySet], primaryOrder == 0, oL, oR);
            yL = orderOld * yL + orderNew * oL;
            yR = orderOld * yR + orderNew * oR;
        }

        if (feedback)
        {
            yL += tapL * w[k].tap;
            yR += tapR * w[k].tap;
        }
        feedbackPath[0].update (yL);
        if constexpr (stereo)
            feedbackPath[1].update (yR);
        chain[0][k] = yL;
        chain[1][k] = yR;

        if (orderFading)
        {
            if (drivePositionFade.position == 1.0f)
            {
                // The new order has taken over: its set becomes the primary one, and the other
                // starts from cleared memories the next time it is needed.
                primarySet = 1 - primarySet;
                primaryOrder = 1 - primaryOrder;
                drivePositionFade.position = 0.0f;
                // The target is worked out again against the new primaryOrder. If the setting
                // changed again during the fade, a new fade starts at the next step.
                drivePositionFade.target = currentDrivePosition == primaryOrder ? 0.0f : 1.0f;
                sets[1 - primarySet].clear();
            }
            else if (drivePositionFade.position == 0.0f && drivePositionFade.target == 0.0f)
            {
                // A fade that reversed back to 0 leaves the other set unused, so its state is
                // cleared.
                sets[1 - primarySet].clear();
            }
        }
    }

    finishSteps<stereo> (chain, subSamples, w, overL, overR);
}

template <bool stereo>
void Voice::finishSteps (float (&chain)[2][4], const float* subSamples, const StepWeights* w, float* overL,
                         float* overR) noexcept
{
    // The multiband drive is outside the recursion, so it takes the four steps at once.
    if constexpr (stereo)
        MultibandDriveStage::processFourPair (multiband[0], multiband[1], chain[0], chain[1]);
    else
        multiband[0].processFour (chain[0]);

    for (int k = 0; k < 4; ++k)
    {
        // The bypassed sub joins after the multiband drive, equal on both channels.
        const float bypassSub = w[k].bypass * subSamples[k];
        overL[k] = chain[0][k] + bypassSub;
        overR[k] = chain[stereo ? 1 : 0][k] + bypassSub;
    }
}

void Voice::renderChunk (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept
{
    // 1. Chunk start.
    applyDiscreteChanges();
    updateParameterTargets();

    // A tail chunk, after the amp envelope has ended, renders only the host-rate effects ringing
    // out: no oscillators, chain or modulation.
    const bool tailChunk = ! ampEnv.isActive();
    ChunkSettings chunk = readChunkSettings();
    // The comma operator makes the matrix read its rows before hasActiveRoutes is asked. Neither
    // happens in a tail chunk or without a matrix.
    chunk.modulated = ! tailChunk && matrix != nullptr && (matrix->readRows(), matrix->hasActiveRoutes());

    if (! tailChunk && ! chunk.modulated && modulationWasActive)
    {
        // The last route went away: every offset returns to neutral, the later-acting ones too.
        mods.clear();
        std::fill (std::begin (slotOutputs), std::end (slotOutputs), 0.0f);
        lfoRateOffset = lfoDepthOffset = glideTimeOffset = osc2PhaseModOffset = 0.0f;
        std::fill (std::begin (envelopeOffsets), std::end (envelopeOffsets), 0.0f);
    }
    // modulationWasActive keeps its value through tail chunks, so offsets are cleared only when a
    // sounding chunk finds the routes gone.
    if (! tailChunk)
        modulationWasActive = chunk.modulated;

    if (! tailChunk)
    {
        applyEnvelopeParameters (false);
        // After noteOff, note is -1, so the octave setting no longer moves the pitch target.
        if (note >= 0)
            refreshNoteTargets();
        updateOscillatorPairing();
    }

    updateLfoChunkSettings();
    // controlsDirty makes the first control step recompute every control with this chunk's
    // switches and settings.
    controlsDirty = true;

    // Character steps over the whole chunk at once and holds its value for the chunk.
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

    float* outL = chunkBuffer.getWritePointer (0);
    float* outR = chunkBuffer.getWritePointer (1);
    std::fill (outL, outL + numSamples, 0.0f);
    std::fill (outR, outR + numSamples, 0.0f);

    if (tailChunk)
    {
        // Only the effects ring: their settings follow the ramps, without modulation.
        std::fill (row[rowAmpGain], row[rowAmpGain] + numSamples, 0.0f);
        std::fill (row[rowNoiseL], row[rowNoiseL] + numSamples, 0.0f);
        std::fill (row[rowNoiseR], row[rowNoiseR] + numSamples, 0.0f);
        for (int i = 0; i < numSamples; ++i)
        {
            // Ramps still step per sample, so the effect settings glide as they do in sounding
            // chunks.
            advanceRamps();
            row[rowModFxRate][i] = chunk.modFxSynced ? chunk.syncedModFxRate : ramp (rModFxRate);
            row[rowModFxDepth][i] = ramp (rModFxDepth);
            row[rowNotchHz][i] = std::clamp (multRamps[mNotchHz].getCurrent(), 50.0f, 12000.0f);
            storeHostRateSettings (i);
        }
    }
    else
    {
        juce::dsp::AudioBlock<float> hostBlock (chunkBuffer.getArrayOfWritePointers(), 2, (size_t) numSamples);
        float* overL = oversampledBlock[0];
        float* overR = oversampledBlock[1];

        // 2. and 3. Control step, then four oversampled steps, per host sample.
        StepControls step;
        for (int i = 0; i < numSamples; ++i)
        {
            controlStep (i, chunk, step);
            // Each host sample writes four oversampled samples at offset 4 * i of the
            // oversampler's internal block.
            oversampledSteps (step, overL + 4 * i, overR + 4 * i);
        }

        // 4. Down to the host rate.
        oversampler->processSamplesDown (hostBlock);
    }

    // 5. Host-rate output.
    const float panLeft = std::sqrt (1.0f - unisonPan);
    // Constant-power pan: pan 0.5 gives about 0.707 on each side, and pan 0 gives left 1, right 0.
    const float panRight = std::sqrt (unisonPan);
    bool finishing = false;
    float guard = 0.0f;
    float level = 0.0f;
    float* stealRow = row[rowAmpGain]; // once read, the gain row carries the steal fade

    for (int i = 0; i < numSamples; ++i)
    {
        float g = row[rowAmpGain][i];
        if (fadeInRemaining > 0)
        {
            // The fade-in rises along smoothStep over fadeInLength host samples; the fade-in
            // counter carries over between chunks.
            g *= smoothStep (1.0f - (float) fadeInRemaining / (float) fadeInLength);
            --fadeInRemaining;
        }

        // The steal fade acts on the voice's finished output, after its effects, so the effects'
        // memories never hold a level that the clearing at the end of the fade would cut.
        float stealGain = 1.0f;
        // After the steal fade's last sample, finishing mutes the rest of the chunk; the voice is
        // cleared at the chunk end.
        if (finishing)
        {
            stealGain = 0.0f;
            g = 0.0f;
        }
        else if (stealFadeRemaining > 0)
        {
            stealGain = currentStealGain();
            if (--stealFadeRemaining == 0)
                finishing = true;
        }

        if (takeoverRemaining > 0 && ! finishing)
        {
            stealGain *= currentTakeoverGain();
            --takeoverRemaining;
        }

        float L = (row[rowNoiseL][i] + outL[i]) * g;
        float R = (row[rowNoiseR][i] + outR[i]) * g;

        for (int c = 0; c < 2; ++c)
        {
            modFx[c].setParameters (modFxEnabled, modFxMode, row[rowModFxRate][i], row[rowModFxDepth][i],
                                    row[rowModFxFeedback][i], row[rowModFxMix][i]);
            postEq[c].setParameters (postEqEnabled, row[rowTilt][i], row[rowNotchHz][i], row[rowNotchDepth][i]);
        }

        // Left and right side by side.
        ModFxStage::processPair (modFx[0], modFx[1], L, R);
        PostEqStage::processPair (postEq[0], postEq[1], L, R);
        outL[i] = L;
        outR[i] = R;
        // This sample's amp gain has already been read, so its slot is reused for the steal and
        // takeover gain, applied after the mono low stage.
        stealRow[i] = stealGain;
    }

    // Character stage 3 has no feedback, so it runs over the whole chunk at once.
    character3[0].processBlock (outL, numSamples);
    character3[1].processBlock (outR, numSamples);

    for (int i = 0; i < numSamples; ++i)
    {
        const float L = dcBlock[0].process (outL[i]);
        const float R = dcBlock[1].process (outR[i]);

        // Mono low: below the crossover the side signal is removed.
        monoLowHp.setFrequency (row[rowMonoLowHz][i]);
        const float mid = (L + R) * 0.5f;
        float side = (L - R) * 0.5f;
        // With mono low at 1 the side signal keeps only its high-passed part, at 0 it passes
        // unchanged, and values between blend the two.
        side += (monoLowHp.process (side) - side) * row[rowMonoLowOn][i];

        const float left = (mid + side) * panLeft * stealRow[i];
        const float right = (mid - side) * panRight * stealRow[i];
        outL[i] = left;
        outR[i] = right;
        guard += left * 0.0f + right * 0.0f; // stays 0 unless a value was not finite
        // The peak becomes lastChunkPeak, which hasTail compares with silentLevel.
        level = std::max (level, std::max (std::abs (left), std::abs (right)));
    }
    lastChunkPeak = level;

    if (guard != 0.0f || std::isnan (guard))
    {
        // A non-finite value leaves the state beyond repair: nothing of this chunk is output, the
        // whole voice is cleared (its oversampler too) and it falls silent.
        clearState();
        oversampler->reset();
        finished = true;
        return;
    }

    const int numChannels = buffer.getNumChannels();
    // Stereo buffers get both channels added; a mono buffer gets their sum scaled by 0.7071068 (-3
    // dB); a buffer with no channels gets nothing.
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

    // The steal fade has ended: the voice is cleared and marked finished, so render does nothing
    // until noteOn clears the flag.
    if (finishing)
    {
        clearState();
        finished = true;
    }
}
} // namespace vantrel::dsp
