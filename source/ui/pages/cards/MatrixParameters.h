#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

class VantrelAudioProcessor;

namespace vantrel::ui::matrix
{
/** The matrix and macro-target parameters of one processor, looked up by identifier once, so that
    a control's hooks can answer from the current values on every repaint without composing and
    looking up some two hundred identifiers each time. Holds only pointers into the processor's
    tree (which outlives every editor control); every answer reads the values at the moment. */
class MatrixParameters
{
public:
    static constexpr int numSlots = 8;
    static constexpr int numTargets = 8;
    static constexpr int numMacros = 4;

    explicit MatrixParameters (VantrelAudioProcessor& processor);

    VantrelAudioProcessor& getProcessor() const noexcept { return processor; }

    /** Slots, targets and macros are numbered from 1; a missing parameter reads as index -1. */
    int slotSource (int slot) const;
    int targetDestination (int slot, int target) const;
    juce::RangedAudioParameter* targetDepth (int slot, int target) const;
    int macroTargetDestination (int macro, int target) const;
    /** The macro target's depth in its own units; 0 when missing. */
    float macroTargetDepth (int macro, int target) const;

    /** First target of the slot routed to the destination, or 0. */
    int findTarget (int slot, int destination) const;
    /** First slot with a source and a target routed to the destination, or 0. */
    int findSlotForDestination (int destination) const;
    /** First slot holding this source with a target routed to the destination, or 0. */
    int findRouteSlot (int source, int destination) const;

private:
    VantrelAudioProcessor& processor;
    std::array<juce::AudioParameterChoice*, numSlots> sources {};
    std::array<std::array<juce::AudioParameterChoice*, numTargets>, numSlots> destinations {};
    std::array<std::array<juce::RangedAudioParameter*, numTargets>, numSlots> depths {};
    std::array<std::array<juce::AudioParameterChoice*, numTargets>, numMacros> macroDestinations {};
    std::array<std::array<juce::RangedAudioParameter*, numTargets>, numMacros> macroDepths {};
};
} // namespace vantrel::ui::matrix
