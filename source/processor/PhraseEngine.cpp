/*
 * Turns held keys, or the editor's preview loop, into timed note-on and release events one audio
 * block at a time, either by stepping a shared pattern (sequencer) or by cycling through the held
 * keys (arpeggiator). Once per block the caller sets transport and parameter snapshots, then
 * generatePhraseEvents picks the effective mode, settles any pending pause, aligns the step grid
 * to a host start and runs one mode's block. At most one note sounds at a time, tracked by
 * soundingNote; each new note is preceded by releaseSounding, and every event goes through emit
 * into the caller's buffer. Pattern steps, step count, preview flag and current step and note are
 * relaxed atomics shared with other threads; all other state belongs to the audio thread.
 */
#include "processor/PhraseEngine.h"

#include "processor/ModulationTables.h"

#include <cmath>
#include <utility>

namespace vantrel
{
namespace
{
// Each shared value is read and written on its own; no ordering between fields is needed, since
// readers clamp whatever they get.
constexpr auto relaxed = std::memory_order_relaxed;

// A missing parameter or a non-finite value yields the fallback, so NaN never reaches the
// snapshot.
float readOr (const std::atomic<float>* raw, float fallback) noexcept
{
    if (raw == nullptr)
        return fallback;
    const auto v = raw->load (relaxed);
    return std::isfinite (v) ? v : fallback;
}

/** The raw value truncated towards zero, as choices and steppers are read; the fallback when the
    parameter is missing or the value does not fit an int. */
int truncatedOr (const std::atomic<float>* raw, int fallback) noexcept
{
    if (raw == nullptr)
        return fallback;
    const auto v = raw->load (relaxed);
    // The bound keeps the cast to int defined, since converting a float outside int's range is
    // undefined behaviour.
    if (! std::isfinite (v) || std::abs (v) > 1.0e6f)
        return fallback;
    return static_cast<int> (v);
}

int clampNote (int note) noexcept { return juce::jlimit (-1, 127, note); }

float clampStepVelocity (float velocity) noexcept
{
    // A non-finite velocity becomes the default rather than being clamped to an edge.
    return std::isfinite (velocity) ? juce::jlimit (0.0f, 1.0f, velocity) : PatternStep::defaultVelocity;
}

/** Non-negative remainder of a (possibly huge) whole number of steps. */
int wrapStep (double index, int count) noexcept
{
    // The division stays in double so grid indices beyond int range still wrap. For example, index
    // -3 with count 16 gives fmod -3, plus 16 is 13.
    auto r = std::fmod (index, static_cast<double> (count));
    if (r < 0.0)
        r += count;
    // Guards rounding at the top: a tiny negative remainder plus 16 can round to exactly 16.0,
    // which clamps to 15.
    return juce::jlimit (0, count - 1, static_cast<int> (r));
}
} // namespace

// Must run before snapshotPerformParameters takes useful values; until then every pointer is null
// and every reader returns its default.
void PerformParameterPointers::lookUp (juce::AudioProcessorValueTreeState& parameters)
{
    keyRoot = parameters.getRawParameterValue ("keyRoot");
    keyScale = parameters.getRawParameterValue ("keyScale");
    performMode = parameters.getRawParameterValue ("performMode");
    holdReleaseMode = parameters.getRawParameterValue ("holdReleaseMode");
    seqRetrigger = parameters.getRawParameterValue ("seqRetrigger");
    patternRoot = parameters.getRawParameterValue ("patternRoot");
    patternSyncDiv = parameters.getRawParameterValue ("patternSyncDiv");
    arpMode = parameters.getRawParameterValue ("arpMode");
    arpRate = parameters.getRawParameterValue ("arpRate");
    arpOctaves = parameters.getRawParameterValue ("arpOctaves");
    arpGate = parameters.getRawParameterValue ("arpGate");
    arpSwing = parameters.getRawParameterValue ("arpSwing");
    polyphony = parameters.getRawParameterValue ("polyphony");
    voiceSteal = parameters.getRawParameterValue ("voiceSteal");
    unisonCount = parameters.getRawParameterValue ("unisonCount");
    unisonDetune = parameters.getRawParameterValue ("unisonDetune");
    unisonSpread = parameters.getRawParameterValue ("unisonSpread");
    legato = parameters.getRawParameterValue ("legato");
}

//==============================================================================
double PhraseEngine::syncDivisionBeats (int divisionIndex) noexcept
{
    const auto table = syncDivisionTable();
    // Any index outside the table gives a quarter of a beat.
    if (divisionIndex >= 0 && divisionIndex < table.count)
        return table[divisionIndex].beats;
    return 0.25;
}

int PhraseEngine::scalePitchClassMask (int scaleIndex) noexcept
{
    static constexpr int masks[] = { 4095, 2741, 1453, 2477, 1709, 1451, 2773, 1717, 1387, 661, 1193, 1257 };
    // Out-of-range indices fall back to 4095, which quantise treats as no scale and only clamps.
    if (scaleIndex >= 0 && scaleIndex < static_cast<int> (std::size (masks)))
        return masks[scaleIndex];
    return 4095;
}

int PhraseEngine::quantise (int pitch, int root, int mask) noexcept
{
    // Only the low twelve bits count. An empty mask and a full mask both mean no quantising, just
    // a clamp to 0..127.
    mask &= 0xFFF;
    if (mask == 0 || mask == 0xFFF)
        return juce::jlimit (0, 127, pitch);
    if (pitch < 0)
        return 0;

    // The double modulo wraps negative classes upward, so pitchClass - d below zero still tests a
    // real class: -1 tests 11.
    const auto inScale = [mask] (int pitchClass) { return ((mask >> (((pitchClass % 12) + 12) % 12)) & 1) != 0; };
    const int pitchClass = (((pitch - root) % 12) + 12) % 12;
    if (inScale (pitchClass))
        return juce::jmin (pitch, 127);

    // At each distance the lower neighbour is tried first, so ties go down. Example: root 0, mask
    // with only bits 0 and 4, pitch 62 (class 2). At d=1, classes 1 and 3 are out; at d=2, class 0
    // is found first, giving 60 rather than 64.
    for (int d = 1; d <= 6; ++d)
    {
        if (inScale (pitchClass - d))
            return juce::jlimit (0, 127, pitch - d);
        if (inScale (pitchClass + d))
            return juce::jlimit (0, 127, pitch + d);
    }
    return juce::jlimit (0, 127, pitch);
}

//==============================================================================
PhraseEngine::PhraseEngine() = default;

PatternStep PhraseEngine::getStep (int step) const noexcept
{
    // An out-of-range index reads as a rest with the default velocity. Flags are masked to tie and
    // accent, as they are when written.
    if (step < 0 || step >= numSteps)
        return {};
    const auto& s = steps[static_cast<size_t> (step)];
    return { clampNote (s.note.load (relaxed)), s.flags.load (relaxed) & (PatternStep::tieFlag | PatternStep::accentFlag),
             clampStepVelocity (s.velocity.load (relaxed)) };
}

void PhraseEngine::setStep (int step, const PatternStep& value) noexcept
{
    if (step < 0 || step >= numSteps)
        return;
    auto& s = steps[static_cast<size_t> (step)];
    s.note.store (clampNote (value.note), relaxed);
    s.flags.store (value.flags & (PatternStep::tieFlag | PatternStep::accentFlag), relaxed);
    s.velocity.store (clampStepVelocity (value.velocity), relaxed);
}

// Also clamped on read because playPattern uses the count as a modulus, which must never be zero.
int PhraseEngine::getStepCount() const noexcept { return juce::jlimit (1, numSteps, stepCount.load (relaxed)); }

void PhraseEngine::setStepCount (int count) noexcept { stepCount.store (juce::jlimit (1, numSteps, count), relaxed); }

void PhraseEngine::clearSteps() noexcept
{
    // Goes through setStep, so each field is stored with the same clamping; stepCount is
    // untouched.
    for (int i = 0; i < numSteps; ++i)
        setStep (i, {});
}

//==============================================================================
void PhraseEngine::setSampleRate (double newSampleRate) noexcept
{
    sampleRate = std::isfinite (newSampleRate) ? juce::jmax (1.0, newSampleRate) : 48000.0;
}

void PhraseEngine::setTransport (double beatsPerMinute, double quarterNotePosition, bool isHostPlaying) noexcept
{
    // The tempo floor keeps stepLengthSamples from dividing by zero. ppqPosition is stored
    // unchecked; alignToTransport validates it before use.
    tempo = std::isfinite (beatsPerMinute) ? juce::jmax (20.0, beatsPerMinute) : 120.0;
    ppqPosition = quarterNotePosition;
    hostPlaying = isHostPlaying;
}

void PhraseEngine::snapshotPerformParameters (const PerformParameterPointers& p) noexcept
{
    mode = truncatedOr (p.performMode, 0);
    holdReleaseMode = truncatedOr (p.holdReleaseMode, 0);
    retrigger = readOr (p.seqRetrigger, 0.0f) > 0.5f;
    patternRoot = juce::jlimit (0, 127, truncatedOr (p.patternRoot, 60));
    patternDivision = juce::jlimit (0, 6, truncatedOr (p.patternSyncDiv, 4));
    arpRate = juce::jlimit (0, 6, truncatedOr (p.arpRate, 4));
    arpMode = truncatedOr (p.arpMode, 0);
    const auto octaves = truncatedOr (p.arpOctaves, 1);
    // Zero or negative counts give one octave; larger counts cap at 4.
    arpOctaves = octaves <= 0 ? 1 : juce::jlimit (1, 4, octaves);
    arpGate = juce::jlimit (0.05f, 1.0f, readOr (p.arpGate, 0.5f));
    arpSwing = juce::jlimit (0.0f, 0.75f, readOr (p.arpSwing, 0.0f));
    // Wraps any root into 0..11: -1 becomes 11, 14 becomes 2.
    keyRoot = ((truncatedOr (p.keyRoot, 0) % 12) + 12) % 12;
    scaleMask = scalePitchClassMask (truncatedOr (p.keyScale, 0));
}

// lastMode, wasHostPlaying, the pattern and the preview flag are kept.
void PhraseEngine::resetCounters() noexcept
{
    running = false;
    stepIndex = -1;
    samplesToNextStep = 0.0;
    soundingNote = -1;
    soundingKey = -1;
    gateCountdown = -1;
    arpIndex = 0;
    arpDirection = 1;
    arpOctave = 0;
    arpStepCounter = 0;
    finishCounter = 0;
    lastNewestNote = -1;
    lastHeldCount = 0;
    currentStep.store (-1, relaxed);
    currentNote.store (-1, relaxed);
}

// Example: 0.25 beat at 48000 Hz and 120 bpm is 0.25 × 60 × 48000 / 120 = 6000 samples.
double PhraseEngine::stepLengthSamples (double beats) const noexcept { return beats * 60.0 * sampleRate / tempo; }

void PhraseEngine::emit (bool release, int offset, int note, float velocity) noexcept
{
    // Events beyond maxEventsPerBlock are dropped without notice. Releases always carry velocity
    // 0.
    if (out == nullptr || outCount >= maxEventsPerBlock)
        return;
    out[outCount++] = { release, offset, note, release ? 0.0f : velocity };
}

void PhraseEngine::releaseSounding (int offset) noexcept
{
    if (soundingNote < 0)
        return;
    emit (true, offset, soundingNote, 0.0f);
    soundingNote = -1;
    soundingKey = -1;
}

//==============================================================================
int PhraseEngine::generatePhraseEvents (int numSamples, const HeldNote* held, int heldCount, PhraseEvent* events) noexcept
{
    // out is set before the early return, so emit can never write into a previous block's buffer.
    out = events;
    outCount = 0;

    if (numSamples < 1 || events == nullptr)
        return 0;
    // A null key list counts as no keys; the count is capped at 128.
    if (held == nullptr)
        heldCount = 0;
    heldCount = juce::jlimit (0, 128, heldCount);

    // The preview loop plays the sequencer while the perform mode is off.
    const int effectiveMode = (mode == off && isPreviewLoopOn()) ? sequencer : mode;
    // The pause flag is consumed even when the mode is off, so a pause while off leaves nothing to
    // settle later.
    const bool resuming = std::exchange (resumePending, false);

    // A mode change ends the sounding note and restarts every counter, so the new mode never
    // inherits the old mode's step, gate or arpeggio position.
    if (effectiveMode != lastMode)
    {
        releaseSounding (0);
        resetCounters();
        lastMode = effectiveMode;
    }

    if (effectiveMode == off)
    {
        releaseSounding (0);
        currentStep.store (-1, relaxed);
        currentNote.store (-1, relaxed);
        // Tracking the transport while off means a host start that happened while off is not
        // treated as a start once a mode is switched on.
        wasHostPlaying = hostPlaying;
        return outCount;
    }

    if (resuming)
        resumeAfterPause (effectiveMode, held, heldCount);

    // Runs after the pause settling and before the block runners, so a host start sets the
    // position the runners step from.
    alignToTransport (effectiveMode);

    if (effectiveMode == sequencer)
        runSequencerBlock (numSamples, held, heldCount);
    else if (effectiveMode == arpeggiator)
        runArpeggiatorBlock (numSamples, held, heldCount);

    currentNote.store (soundingNote, relaxed);
    return outCount;
}

void PhraseEngine::alignToTransport (int effectiveMode) noexcept
{
    // Aligns only when the host goes from stopped to playing with a known, non-negative position.
    if (hostPlaying && ! wasHostPlaying && std::isfinite (ppqPosition) && ppqPosition >= 0.0)
    {
        const auto beats = syncDivisionBeats (effectiveMode == arpeggiator ? arpRate : patternDivision);
        if (beats > 0.0)
        {
            const auto count = getStepCount();
            const auto stepLength = stepLengthSamples (beats);
            // Example: beats 0.25, ppq 1.1, stepLength 6000 gives q 4.4 and k 4, so 2400 samples
            // have passed since grid point 4. That is neither point, so step 4 becomes current,
            // the next step comes in 3600 samples, and arpStepCounter becomes parity(5) = 1.
            const auto q = ppqPosition / beats;
            const auto k = std::floor (q);
            const auto sinceGridPoint = (q - k) * stepLength;

            // A start that lands on a grid point (within half a sample) plays that step at once;
            // otherwise the step in progress becomes current and the next one sounds on its grid
            // point. Swing pairs start on the host's even grid points.
            const bool onThisPoint = sinceGridPoint < 0.5;
            const bool onNextPoint = ! onThisPoint && stepLength - sinceGridPoint < 0.5;
            const auto parity = [] (double gridPoint) { return static_cast<int> (std::fmod (gridPoint, 2.0)); };

            if (onThisPoint || onNextPoint)
            {
                const auto gridPoint = onThisPoint ? k : k + 1.0;
                const auto step = wrapStep (gridPoint, count);
                // Set one before the target, because playPattern advances stepIndex before
                // playing; step 0 maps to -1 for the same reason.
                stepIndex = step == 0 ? -1 : step - 1;
                samplesToNextStep = 0.0;
                // An even grid point gives 0, so the increment after that step makes the counter
                // odd and the following interval the lengthened, on-beat one.
                arpStepCounter = parity (gridPoint);
            }
            else
            {
                stepIndex = wrapStep (k, count);
                samplesToNextStep = stepLength - sinceGridPoint;
                arpStepCounter = parity (k + 1.0);
            }

            currentStep.store (stepIndex, relaxed);
        }
    }
    wasHostPlaying = hostPlaying;
}

void PhraseEngine::resumeAfterPause (int effectiveMode, const HeldNote* held, int heldCount) noexcept
{
    // A linear search, bounded by the 128-key cap.
    const auto isHeld = [held, heldCount] (int note) {
        for (int i = 0; i < heldCount; ++i)
            if (held[i].note == note)
                return true;
        return false;
    };

    // Keys let go while paused were never followed here: what they sound ends at once, and the
    // next step (at its own time, the clock having stood still) plays only keys still held.
    if (soundingNote >= 0 && soundingKey >= 0 && ! isHeld (soundingKey))
    {
        releaseSounding (0);
        // Cleared so the arpeggiator's gate handling does not release a second time.
        gateCountdown = -1;
    }

    if (effectiveMode == sequencer)
    {
        // A loop finishing for keys let go, before the pause or during it, is not played on after
        // it; the latch plays on untransposed, as after any release.
        const bool allLetGo = heldCount == 0 && ! isPreviewLoopOn() && holdReleaseMode != 2;
        if (running && (finishCounter > 0 || allLetGo))
        {
            releaseSounding (0);
            running = false;
            finishCounter = 0;
        }

        // The keys held now are where a retrigger counts from, not those before the pause.
        lastHeldCount = heldCount;
        lastNewestNote = heldCount > 0 ? juce::jlimit (0, 127, held[heldCount - 1].note) : -1;
    }
}

//==============================================================================
void PhraseEngine::runSequencerBlock (int numSamples, const HeldNote* held, int heldCount) noexcept
{
    // Steps shorter than one sample are not played; the block emits nothing and no counters move.
    const auto stepLength = stepLengthSamples (syncDivisionBeats (patternDivision));
    if (stepLength < 1.0)
        return;

    int newest = -1;
    // Without a key (preview or latch), the pattern plays with velocity factor 0.85 and no
    // transposition.
    float keyVelocity = 0.85f;
    if (heldCount > 0)
    {
        newest = juce::jlimit (0, 127, held[heldCount - 1].note);
        keyVelocity = juce::jlimit (0.0f, 1.0f, held[heldCount - 1].velocity);
    }

    const bool wasRunning = running;

    if (isPreviewLoopOn() || heldCount > 0 || (holdReleaseMode == 2 && running))
    {
        if (! running)
        {
            running = true;
            stepIndex = -1;
            // Unlike the arpeggiator, whose first note sounds at the block start.
            samplesToNextStep = stepLength; // the first step sounds one step after the start
            finishCounter = 0;
        }
    }
    else if (running)
    {
        // Mode 0 stops at once, and mode 1 lets the loop run out over at most one more pass.
        if (holdReleaseMode == 0)
        {
            releaseSounding (0);
            running = false;
        }
        else if (holdReleaseMode == 1 && finishCounter == 0)
        {
            finishCounter = getStepCount();
        }
    }

    // Restarts from step 0 at the block start when a new newest key arrives while no key was let
    // go. Letting go of the newest key exposes an older one but lowers heldCount, so it does not
    // retrigger.
    if (retrigger && wasRunning && running && newest >= 0 && newest != lastNewestNote && heldCount >= lastHeldCount)
    {
        releaseSounding (0);
        stepIndex = -1;
        samplesToNextStep = 0.0;
        finishCounter = 0;
        currentStep.store (-1, relaxed);
    }

    if (running)
        playPattern (numSamples, newest, newest >= 0 ? newest - patternRoot : 0, keyVelocity, stepLength);

    // Remembered for the next block's retrigger test.
    lastHeldCount = heldCount;
    lastNewestNote = newest;
}

void PhraseEngine::playPattern (int numSamples, int transposingKey, int transpose, float keyVelocity, double stepLength) noexcept
{
    const int count = getStepCount();
    int offset = 0;
    int remaining = numSamples;

    while (remaining > 0)
    {
        // A step that falls exactly on the next block's start belongs to that block, so it sees
        // the keys held then.
        if (samplesToNextStep >= remaining)
        {
            samplesToNextStep -= remaining;
            break;
        }

        // Only whole samples are consumed; the fraction stays in samplesToNextStep, so with
        // stepLength 5512.5 the offsets alternate and keep the exact long-run spacing.
        const auto whole = static_cast<int> (samplesToNextStep);
        offset += whole;
        remaining -= whole;
        samplesToNextStep -= whole;

        const int previous = stepIndex;
        // Starting from -1 gives 0. Shortening the count mid-run wraps at once: previous 20 with
        // count 16 gives step 5.
        stepIndex = (juce::jmax (previous, -1) + 1) % count;
        currentStep.store (stepIndex, relaxed);

        if (finishCounter > 0)
        {
            --finishCounter;
            // Ends on the countdown or when the pattern wraps to step 0 after a step has played.
            // Example: count 16, released during step 5: steps 6 to 15 count down to 6, then the
            // wrap to 0 releases the note, and step 0 does not play.
            if (finishCounter == 0 || (stepIndex == 0 && previous != -1))
            {
                finishCounter = 0;
                releaseSounding (offset);
                running = false;
                break;
            }
        }

        const auto step = getStep (stepIndex);
        if (step.isRest())
        {
            releaseSounding (offset);
        }
        else
        {
            const int pitch = quantise (step.note + transpose, keyRoot, scaleMask);
            // Accent scales by 1.5 before the clamp. Example: 0.72 × 0.85 = 0.612 plain, 0.918
            // accented; the 0.05 floor keeps quiet steps audible.
            const float velocity = juce::jlimit (0.05f, 1.0f, (step.isAccent() ? 1.5f : 1.0f) * step.velocity * keyVelocity);

            // A tie only holds the note when the quantised pitch is unchanged; a tie to a
            // different pitch plays a new note.
            if (! (step.isTie() && pitch == soundingNote))
            {
                releaseSounding (offset);
                emit (false, offset, pitch, velocity);
                soundingNote = pitch;
            }
            soundingKey = transposingKey; // a tied note goes on for the key that transposes it now
        }

        samplesToNextStep += stepLength;
    }
}

//==============================================================================
void PhraseEngine::runArpeggiatorBlock (int numSamples, const HeldNote* held, int heldCount) noexcept
{
    const auto stepLength = stepLengthSamples (syncDivisionBeats (arpRate));
    if (stepLength < 1.0)
        return;

    if (heldCount > 0)
    {
        if (! running)
        {
            running = true;
            stepIndex = -1;
            samplesToNextStep = 0.0; // the first note sounds at the block start
            arpIndex = 0;
            arpDirection = 1;
            arpOctave = 0;
            arpStepCounter = 0;
        }
        runArpeggiator (numSamples, held, heldCount, stepLength);
    }
    else if (running)
    {
        releaseSounding (0);
        running = false;
    }

    // The gate of the last note; a gate that ends exactly on the block boundary is released at the
    // start of the next block, so the timing does not depend on how the host splits its blocks.
    if (gateCountdown >= 0 && soundingNote >= 0)
    {
        if (gateCountdown >= numSamples)
        {
            gateCountdown -= numSamples;
        }
        else
        {
            releaseSounding (gateCountdown);
            gateCountdown = -1;
        }
    }
}

int PhraseEngine::nextArpIndex (int m) noexcept
{
    // Moves to the next octave once every key has played, returning to octave 0 after arpOctaves
    // octaves.
    const auto wrapOctave = [this] {
        arpIndex = 0;
        if (++arpOctave >= arpOctaves)
            arpOctave = 0;
    };

    const int i = arpIndex;
    switch (arpMode)
    {
        case 0: // up
        case 4: // as played (over the unsorted order)
            if (++arpIndex >= m)
                wrapOctave();
            // arpIndex can exceed m after keys are let go, so the index is wrapped into range.
            return ((i % m) + m) % m;

        case 1: // down
            if (++arpIndex >= m)
                wrapOctave();
            return m - 1 - ((i % m) + m) % m;

        case 2: // up-down
            // Plays each end once and turns there, bumping the octave at the top. With m = 3 the
            // indices run 0,1,2,1,0,1,2. The returned i is unwrapped, and runArpeggiator clamps it
            // if keys were let go.
            arpIndex = i + arpDirection;
            if (arpIndex >= m)
            {
                arpDirection = -1;
                arpIndex = juce::jmax (m - 2, 0);
                if (++arpOctave >= arpOctaves)
                    arpOctave = 0;
            }
            else if (arpIndex < 0)
            {
                arpDirection = 1;
                arpIndex = juce::jmin (1, m - 1);
            }
            return i;

        case 3: // random
        {
            const int index = random.nextInt (m);
            // The octave is re-rolled with probability arpOctaves / (m × arpOctaves) = 1/m, so
            // with four keys about one step in four picks a new octave.
            if (random.nextInt (m * arpOctaves) < arpOctaves)
                arpOctave = random.nextInt (arpOctaves);
            return index;
        }

        default:
            // Unknown modes sort the keys, so they always play the lowest.
            return 0;
    }
}

void PhraseEngine::runArpeggiator (int numSamples, const HeldNote* held, int heldCount, double stepLength) noexcept
{
    std::array<HeldNote, maxArpNotes> notes {};
    // Only the first maxArpNotes held entries take part.
    const int m = juce::jmin (heldCount, maxArpNotes);
    if (m < 1)
        return;

    for (int i = 0; i < m; ++i)
        notes[static_cast<size_t> (i)] = held[i];

    // Random and as-played keep the held order; every other mode plays from the sorted copy.
    if (arpMode != 3 && arpMode != 4)
    {
        // Insertion sort: ascending by note, keeping the held order among equal notes.
        for (int i = 1; i < m; ++i)
        {
            const auto key = notes[static_cast<size_t> (i)];
            int j = i - 1;
            while (j >= 0 && notes[static_cast<size_t> (j)].note > key.note)
            {
                notes[static_cast<size_t> (j + 1)] = notes[static_cast<size_t> (j)];
                --j;
            }
            notes[static_cast<size_t> (j + 1)] = key;
        }
    }

    // Swing shifts each step by up to 0.375 of a step. Example: stepLength 6000 with swing 0.5
    // gives intervals of 7500 then 4500.
    const double swingShift = stepLength * static_cast<double> (arpSwing) * 0.5;
    // At least one sample, so every note gets a release. Example: gate 0.5 of 6000 is 3000
    // samples.
    const int gateLength = juce::jmax (static_cast<int> (static_cast<double> (arpGate) * stepLength), 1);
    int offset = 0;
    int remaining = numSamples;

    while (remaining > 0)
    {
        // A step that falls exactly on the next block's start belongs to that block, so it sees
        // the keys held then.
        if (samplesToNextStep >= remaining)
        {
            samplesToNextStep -= remaining;
            break;
        }

        const auto whole = static_cast<int> (samplesToNextStep);
        offset += whole;
        remaining -= whole;
        samplesToNextStep -= whole;

        // A gate that ends before this step, in this block, closes where it ends, whatever the
        // host's block size.
        if (soundingNote >= 0 && gateCountdown >= 0 && gateCountdown < offset)
        {
            releaseSounding (gateCountdown);
            gateCountdown = -1;
        }

        // Read before nextArpIndex, which may already move arpOctave on for the following step.
        const int octave = arpOctave;
        const int index = juce::jlimit (0, m - 1, nextArpIndex (m));
        const auto& entry = notes[static_cast<size_t> (index)];
        // The octave shift can pass 127 (key 120 two octaves up is 144); quantise brings it back
        // to 127.
        const int pitch = quantise (juce::jlimit (0, 127, entry.note) + 12 * octave, keyRoot, scaleMask);
        const float velocity = juce::jlimit (0.05f, 1.0f, entry.velocity);

        // The previous note is released at the same offset, so its release comes before the new
        // note-on in the event list.
        releaseSounding (offset);
        emit (false, offset, pitch, velocity);
        soundingNote = pitch;
        // The unshifted key is kept so resumeAfterPause can match it against the held list.
        soundingKey = juce::jlimit (0, 127, entry.note);
        gateCountdown = offset + gateLength;

        // Swing lengthens every on-beat interval and shortens the next one by the same amount, so
        // each pair of steps stays exactly two steps long and the arpeggio keeps the host grid.
        ++arpStepCounter;
        samplesToNextStep += (arpStepCounter & 1) != 0 ? stepLength + swingShift : stepLength - swingShift;
    }
}
} // namespace vantrel
