#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

namespace vantrel
{
/** A key in the held-note list: what the sequencer and arpeggiator play from. */
struct HeldNote
{
    int note = -1;
    float velocity = 0.0f;
};

/** One step of the pattern. Notes are kept within -1 (a rest) .. 127 wherever a step is written or
    read, so a crafted state cannot push arithmetic on the audio thread out of range. */
struct PatternStep
{
    static constexpr int tieFlag = 1;
    static constexpr int accentFlag = 2;
    static constexpr float defaultVelocity = 0.72f;

    int note = -1;
    int flags = 0;
    float velocity = defaultVelocity;

    bool isRest() const noexcept { return note < 0; }
    bool isTie() const noexcept { return (flags & tieFlag) != 0; }
    bool isAccent() const noexcept { return (flags & accentFlag) != 0; }
};

/** A note event generated for one block: a note-on, or a release of the sounding note. */
struct PhraseEvent
{
    bool release = false;
    int sampleOffset = 0;
    int note = 0;
    float velocity = 0.0f;
};

/** Raw values of the perform and voice parameters, looked up once by identifier. A missing
    parameter stays null and its reader uses the default. */
struct PerformParameterPointers
{
    std::atomic<float>* keyRoot = nullptr;
    std::atomic<float>* keyScale = nullptr;
    std::atomic<float>* performMode = nullptr;
    std::atomic<float>* holdReleaseMode = nullptr;
    std::atomic<float>* seqRetrigger = nullptr;
    std::atomic<float>* patternRoot = nullptr;
    std::atomic<float>* patternSyncDiv = nullptr;
    std::atomic<float>* arpMode = nullptr;
    std::atomic<float>* arpRate = nullptr;
    std::atomic<float>* arpOctaves = nullptr;
    std::atomic<float>* arpGate = nullptr;
    std::atomic<float>* arpSwing = nullptr;
    std::atomic<float>* polyphony = nullptr;
    std::atomic<float>* voiceSteal = nullptr;
    std::atomic<float>* unisonCount = nullptr;
    std::atomic<float>* unisonDetune = nullptr;
    std::atomic<float>* unisonSpread = nullptr;
    std::atomic<float>* legato = nullptr;

    void lookUp (juce::AudioProcessorValueTreeState& parameters);
};

/** The pattern sequencer and the arpeggiator: turns held keys (or the preview loop) into timed note
    events for one block at a time.

    Threads: the audio thread owns generation and all counters. The editor writes the steps, the
    step count and the preview-loop flag and reads the steps and the current step and note; those
    are relaxed atomics, so a step read during an edit may mix old and new fields for one block. */
class PhraseEngine
{
public:
    static constexpr int numSteps = 128;
    static constexpr int maxEventsPerBlock = 64;
    static constexpr int maxArpNotes = 16;
    static constexpr int defaultStepCount = 16;

    enum Mode
    {
        off = 0,
        sequencer = 1,
        arpeggiator = 2
    };

    /** Beats per step of a sync division index ("1/4" .. "1/32"); 1/4 beat for any other index. */
    static double syncDivisionBeats (int divisionIndex) noexcept;

    /** 12-bit pitch-class mask of a scale index, bit n = n semitones above the key; 4095 otherwise. */
    static int scalePitchClassMask (int scaleIndex) noexcept;

    /** Moves a pitch onto the scale (the nearest degree, downward on a tie) within 0..127. */
    static int quantise (int pitch, int keyRoot, int scaleMask) noexcept;

    PhraseEngine();

    //==============================================================================
    // Pattern, shared with the editor and the state (any thread, lock-free).
    PatternStep getStep (int step) const noexcept;
    /** Stores a step in 0..127 (others are ignored); note clamped to -1..127, velocity to 0..1. */
    void setStep (int step, const PatternStep& value) noexcept;
    int getStepCount() const noexcept;
    /** Clamps to 1..128. */
    void setStepCount (int count) noexcept;
    /** Every step becomes a rest with the default velocity; the step count is kept. */
    void clearSteps() noexcept;

    void setPreviewLoop (bool shouldRun) noexcept { previewLoop.store (shouldRun, std::memory_order_relaxed); }
    bool isPreviewLoopOn() const noexcept { return previewLoop.load (std::memory_order_relaxed); }

    int getCurrentStep() const noexcept { return currentStep.load (std::memory_order_relaxed); }
    int getCurrentNote() const noexcept { return currentNote.load (std::memory_order_relaxed); }

    //==============================================================================
    // Audio thread.
    void setSampleRate (double newSampleRate) noexcept;
    /** Tempo (at least 20 is used), host position in quarter notes (negative when unknown) and
        whether the host transport plays; set once per block. */
    void setTransport (double beatsPerMinute, double quarterNotePosition, bool isHostPlaying) noexcept;
    void snapshotPerformParameters (const PerformParameterPointers& pointers) noexcept;
    /** The perform mode of the last snapshot. */
    int getMode() const noexcept { return mode; }

    /** Fills events (room for maxEventsPerBlock) for a block of numSamples; returns how many. */
    int generatePhraseEvents (int numSamples, const HeldNote* held, int heldCount, PhraseEvent* events) noexcept;

    /** Stops playing and puts every counter back to its start value; the pattern, the preview
        flag and the transport memory stay. */
    void resetCounters() noexcept;

    /** Audio thread: the instance has fallen silent for a host's bypass or pause, during which
        no events are generated (the phrase's clock stands still) while keys may be let go. The
        next generation begins by settling with the keys still held: a step sounding from a key
        let go (the arpeggiator's note of it, the sequencer's note transposed by it) ends at the
        block's first sample, the next step comes at its own time from the keys still held, and
        a loop finishing after keys let go ends there ("finish loop" plays no more of it). */
    void pause() noexcept { resumePending = true; }

private:
    struct SharedStep
    {
        std::atomic<int> note { -1 };
        std::atomic<int> flags { 0 };
        std::atomic<float> velocity { PatternStep::defaultVelocity };
    };

    double stepLengthSamples (double beats) const noexcept;
    void alignToTransport (int effectiveMode) noexcept;
    void runSequencerBlock (int numSamples, const HeldNote* held, int heldCount) noexcept;
    void playPattern (int numSamples, int transposingKey, int transpose, float keyVelocity, double stepLength) noexcept;
    void resumeAfterPause (int effectiveMode, const HeldNote* held, int heldCount) noexcept;
    void runArpeggiatorBlock (int numSamples, const HeldNote* held, int heldCount) noexcept;
    void runArpeggiator (int numSamples, const HeldNote* held, int heldCount, double stepLength) noexcept;
    int nextArpIndex (int noteCount) noexcept;
    void emit (bool release, int offset, int note, float velocity) noexcept;
    void releaseSounding (int offset) noexcept;

    std::array<SharedStep, numSteps> steps;
    std::atomic<int> stepCount { defaultStepCount };
    std::atomic<bool> previewLoop { false };
    std::atomic<int> currentStep { -1 };
    std::atomic<int> currentNote { -1 };

    // Snapshot of the perform parameters, taken once per block.
    int mode = off;
    int patternDivision = 4;
    int arpRate = 4;
    int arpMode = 0;
    int arpOctaves = 1;
    float arpGate = 0.5f;
    float arpSwing = 0.0f;
    int holdReleaseMode = 0;
    bool retrigger = false;
    int patternRoot = 60;
    int keyRoot = 0;
    int scaleMask = 4095;

    double sampleRate = 48000.0;
    double tempo = 120.0;
    double ppqPosition = -1.0;
    bool hostPlaying = false;
    bool wasHostPlaying = false;
    int lastMode = off;

    bool running = false;
    int stepIndex = -1;
    double samplesToNextStep = 0.0;
    int soundingNote = -1;
    int soundingKey = -1; // the held key the sounding note comes from (-1: none, untransposed)
    bool resumePending = false;
    int gateCountdown = -1;
    int arpIndex = 0;
    int arpDirection = 1;
    int arpOctave = 0;
    int arpStepCounter = 0; // parity of the swing: odd after an on-beat step
    int finishCounter = 0;
    int lastNewestNote = -1;
    int lastHeldCount = 0;
    juce::Random random;

    PhraseEvent* out = nullptr;
    int outCount = 0;
};
} // namespace vantrel
