#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

namespace vantrel
{
/** A macro's label and the destination and depth that travel with states and presets. The sound a
    macro makes comes from its eight target parameters alone. */
struct MacroSlot
{
    juce::String name;
    juce::String dest;
    float depth = 0.0f;
};

/** One of a macro's eight targets as the editor shows it. */
struct MacroTargetInfo
{
    int slot = 0;             // target number 1..8, 0 for no target
    int destinationIndex = 0; // index in the destination choice list, 0 = none
    juce::String destinationId;
    float depth = 0.0f;
    bool assigned = false;
};

using MacroTargetArray = std::array<MacroTargetInfo, 8>;

/** The four macros: their slots (names), the values the audio thread uses, gesture-safe value
    setters, randomising and reset.

    Threads: the slots are guarded by a lock taken only on the message thread. The values are
    relaxed atomics written once per block by the audio thread (from the value parameters) and by
    setValue on the message thread, read by the voices and the editor. */
class MacroBank
{
public:
    static constexpr int numMacros = 4;
    static constexpr int numTargets = 8;

    MacroBank (juce::AudioProcessorValueTreeState& parameters, juce::ChangeBroadcaster& changes);

    /** The slots a new processor starts with, and the base before stored slots are read. */
    static std::array<MacroSlot, numMacros> defaultSlots();

    //==============================================================================
    // Audio thread.
    /** Takes each macro value parameter's current value when it moved or a restore flagged it. */
    void updateFromParameters() noexcept;
    /** Also called by the voices on the audio thread. 0 for an index outside 0..3. */
    float getValue (int macro) const noexcept;

    //==============================================================================
    // Message thread.
    /** Phase 0 begins a host gesture, 1 sets only, 2 ends the gesture; the value is clamped to 0..1
        and used at once. */
    void setValue (int macro, float value, int phase);
    juce::String getName (int macro) const;
    /** Returns false (and changes nothing) for an index outside 0..3. */
    bool setName (int macro, const juce::String& name);
    MacroTargetInfo getTarget (int macro, int target) const;
    MacroTargetArray getTargets (int macro) const;
    bool hasTargets (int macro) const;
    void randomize (int macro, float amount);
    void randomizeAll (float amount);
    void resetAll();

    // For state and preset code.
    std::array<MacroSlot, numMacros> getSlots() const;
    void setSlots (const std::array<MacroSlot, numMacros>& newSlots);
    /** Sets the value the voices use (clamped to 0..1); with forceNextBlock the next block takes
        the parameter's value even when it did not move. */
    void setCachedValue (int macro, float value, bool forceNextBlock) noexcept;
    /** After a state restore: each value is its parameter's value; a value above 0 is forced into
        the next block. Sends a change message. */
    void restoreValuesFromParameters();
    /** After a preset load (which wrote 0 into the value parameters): every value is 0.
        Sends a change message. */
    void clearValuesForPresetLoad();

private:
    float parameterValue (int macro, bool& found) const noexcept;
    void randomizeOne (int macro, float amount);

    juce::AudioProcessorValueTreeState& apvts;
    juce::ChangeBroadcaster& macroChanges;

    std::array<juce::RangedAudioParameter*, numMacros> valueParameter {};
    std::array<std::atomic<float>*, numMacros> valueRaw {};
    std::array<std::array<juce::AudioParameterChoice*, numTargets>, numMacros> targetDest {};
    std::array<std::array<std::atomic<float>*, numTargets>, numMacros> targetDepth {};

    juce::CriticalSection lock;
    std::array<MacroSlot, numMacros> slots;

    std::array<std::atomic<float>, numMacros> values {};
    std::array<std::atomic<bool>, numMacros> changed {};
};
} // namespace vantrel
