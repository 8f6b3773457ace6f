#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace vantrel
{
/** The synthesizer's 375 host parameters in their fixed order. Identifiers are the stable contract
    between versions of states, presets and the engine. */
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

constexpr int numParameters = 375;
constexpr int numModSlots = 8;
constexpr int numSlotTargets = 8;
constexpr int numMacros = 4;
constexpr int numMacroTargets = 8;

/** Choice lists shared by every processor instance. */
const juce::StringArray& waveChoiceList();
const juce::StringArray& destinationChoiceList();
const juce::StringArray& sourceChoiceList();
const juce::StringArray& divisionChoiceList();
const juce::StringArray& keyChoiceList();
const juce::StringArray& scaleChoiceList();
} // namespace vantrel
