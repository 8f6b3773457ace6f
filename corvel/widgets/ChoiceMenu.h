#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace corvel::apvts
{
/** Appends one item per choice of a choice parameter, ticks the current one, and makes choosing an
    item set the parameter inside a host gesture. Labels, when given, replace the choice texts and
    must match their number; a parameter that is missing or not a choice adds nothing. */
void populateChoiceMenu (juce::PopupMenu& menu, juce::AudioProcessorValueTreeState& state,
                         const juce::String& parameterId, const juce::StringArray& labels = {});
} // namespace corvel::apvts
