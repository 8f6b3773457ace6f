#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "engine/ScopeRing.h"
#include "engine/effects/MasterEffects.h"
#include "engine/modulation/ModSnapshotExchange.h"
#include "engine/voice/VoiceParameterSource.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

namespace vantrel::dsp
{
class Voice; // engine/voice/Voice.h; kept out of this header, which the whole processor includes

/** Allocation record of one voice of the pool. */
struct VoiceSlot
{
    int note = -1;          // the note last started on the voice; -1 = not used since the last reset
    float velocity = 0.0f;  // 0..1, as passed to noteOn
    std::uint64_t age = 0;  // larger = started later; unique
    bool held = false;      // the note's key is still down (a voice not held is releasing or silent)
};

/** The synthesis engine the processor owns: a fixed pool of 16 voices with the polyphony limit,
    unison copies, reuse of released voices, stealing and the common 1/sqrt(n) gain of the sum; the
    master rack, the scope capture ring and the output meter that finish every block.

    Threads: everything but the read-outs runs on the audio thread and never allocates or locks.
    The read-outs (activeVoiceCount, displayModSnapshot, outputLevelDb, readScope) run on the
    message thread and see only atomics published by the audio thread. */
class VoiceEngine
{
public:
    static constexpr int numVoices = 16;
    static constexpr int maxVoiceLimit = 8;
    static constexpr int maxUnison = 8;

    VoiceEngine (juce::AudioProcessorValueTreeState& parameters, juce::AudioProcessor& processor);
    ~VoiceEngine();

    void bindParameters (juce::AudioProcessorValueTreeState& parameters);
    void prepare (double sampleRate, int maxBlockSize);
    void reset();

    /** Audio thread: the same reset for a sound that may still ring, without a step. Every
        sounding voice fades out over its steal fade and the output of the master rack over the
        same time from the start of this block; then the rack's tails are cleared, and what
        follows rises again over that time. */
    void fadeOutAndReset();
    /** True while the fall of a fading reset runs (its last sample not yet rendered). */
    bool isResetFading() const noexcept { return resetFadeRemaining > 0; }

    /** Audio thread, first in every block: whether the host bypasses it (or it is suspended).
        Bypassed, the master output falls to silence over the reset fade's length (the blocks
        render it: samplesUntilSilent); played again, it rises over the same length. Either goes
        on from the gain the other had reached, so toggling fast steps nowhere. */
    void setBypassed (bool shouldBeBypassed) noexcept { bypassed = shouldBeBypassed; }
    /** Samples a bypassed block still renders before the fall reaches silence; 0 once paused. */
    int samplesUntilSilent() const noexcept { return paused ? 0 : pauseGainPosition; }
    bool isPaused() const noexcept { return paused; }

    /** Audio thread, for a bypassed block once its fall has reached silence (or at once, for a
        pause with no time to fall in), after its MIDI has been followed. Every voice whose key is
        no longer held ends here, silently, effects and all, as a reset ends it; so do the master
        rack's tails and a fading reset's fall (there is nothing left for it to fade). The first
        span rendered after it ends, the same way, the voices let go up to its first sample, and
        the master output rises from silence: nothing let go before or during the pause sounds
        after it, and a voice whose key is still held comes back without a step. */
    void pauseBlock() noexcept;

    //==============================================================================
    // Audio thread.
    void noteOn (int note, float velocity, bool legato);
    void releaseNote (int note);
    void releaseAll();
    void setPitchBend (int value14Bit);
    void setModWheel (float value);
    void setAftertouch (float value);
    void setTempo (float bpm);

    /** The value 0..1 of macro 0..3 that the voices' macro sources read; set once per block. */
    void setMacroValue (int macro, float value) noexcept;

    void setVoiceLimit (int limit);
    void setStealMode (int mode);
    void setUnisonCount (int count);
    void setUnisonDetune (float cents);
    void setUnisonSpread (float spread);

    /** The note of the most recently started voice while it plays it, -1 after its note-off. */
    int currentVoiceNote() const noexcept;

    /** Adds every sounding voice into the range and applies the common gain of the sum. */
    void renderVoices (juce::AudioBuffer<float>& buffer, int startSample, int numSamples);

    /** Master rack, scope capture and meter; publishes the read-outs. Returns the meter in dB. */
    float finishBlock (juce::AudioBuffer<float>& buffer, double sampleRate);

    int getLatencySamples() const noexcept;

    //==============================================================================
    // Read-outs for the editor (message thread).

    /** Voices sounding at the end of the last block, at most the voice limit. */
    int activeVoiceCount() const noexcept;

    /** The modulation snapshot of the display voice (the most recently started voice while it
        sounds, else the first sounding one, else voice 0) as of the end of the last block; a whole
        snapshot from one moment. One reader thread. */
    const ModSnapshot& displayModSnapshot() const noexcept { return publishedSnapshot.read(); }

    float outputLevelDb() const noexcept { return meter.currentDb(); }
    int readScope (float* dest, int maxSamples) noexcept { return scope.read (dest, maxSamples); }
    int getVoiceLimit() const noexcept { return voiceLimit.load (std::memory_order_relaxed); }

    //==============================================================================
    // Inspection on the audio thread (or while no block runs), for tests.
    const Voice& getVoice (int index) const noexcept { return *voices[(size_t) juce::jlimit (0, numVoices - 1, index)]; }
    const VoiceSlot& getSlot (int index) const noexcept { return slots[(size_t) juce::jlimit (0, numVoices - 1, index)]; }
    int heldVoiceCount() const noexcept;
    int soundingVoiceCount() const noexcept;
    float currentVoiceGain() const noexcept { return voiceGain.getCurrentValue(); }

    /** How loud a voice is for "quietest" stealing and for reusing released voices: its amp
        envelope after the velocity scale and curve (the amp-envelope modulation source). */
    float voiceLevel (int index) const noexcept;

private:
    void enforceVoiceLimit (int incoming);
    int pickVoiceToSteal (std::uint32_t excludedMask) const noexcept;
    void takeVoiceAway (int index);
    int displayVoiceIndex() const noexcept;
    void publishReadOuts() noexcept;
    void applyResetFade (juce::AudioBuffer<float>& buffer) noexcept;
    void applyPauseGain (juce::AudioBuffer<float>& buffer) noexcept;
    void endVoicesNotHeld() noexcept;
    void resumeAfterPause() noexcept;

    ApvtsVoiceParameterSource parameterSource;
    std::array<std::unique_ptr<Voice>, numVoices> voices;
    std::array<VoiceSlot, numVoices> slots {};
    std::atomic<int> voiceLimit { 1 };
    int stealMode = 0;
    int unisonCount = 1;
    float unisonDetuneCents = 0.0f;
    float unisonSpread = 0.5f;
    std::uint64_t ageCounter = 0;
    int lastVoice = 0;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> voiceGain { 1.0f };
    std::array<float, 4> macroValues {};

    MasterEffects master;
    ScopeRing scope;
    OutputMeter meter;

    ModSnapshotExchange publishedSnapshot;
    std::atomic<int> soundingCount { 0 };
    double currentSampleRate = 44100.0;

    // A fading reset: samples left of the fall of the master output, then of its rise after the
    // rack's tails were cleared.
    int resetFadeLength = 1, resetFadeRemaining = 0, resetRiseRemaining = 0;
    // Set by a paused block; the next rendered span resumes (see pauseBlock).
    bool paused = false;
    // The bypass's fall and the rise after it: samples of the way up, 0 = silent (the fall's end),
    // resetFadeLength = the whole output.
    bool bypassed = false;
    int pauseGainPosition = 1;
};
} // namespace vantrel::dsp
