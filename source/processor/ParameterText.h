#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "corvel/widgets/ValueParsing.h"

namespace vantrel
{
using corvel::widgets::parseValueText;

/** Host-visible attributes of a continuous parameter: unit label, value text and text parsing all
    follow from the identifier, the display name and the range, so no table of units exists. */
juce::AudioParameterFloatAttributes floatAttrsFor (const juce::String& identifier,
                                                   const juce::String& name,
                                                   const juce::NormalisableRange<float>& range);

juce::String parameterUnitLabel (const juce::String& identifier, const juce::NormalisableRange<float>& range);

juce::String parameterValueToText (const juce::String& identifier, const juce::String& name,
                                   const juce::NormalisableRange<float>& range, float value,
                                   int maximumLength);

float parameterTextToValue (const juce::String& identifier, const juce::NormalisableRange<float>& range,
                            const juce::String& text);

juce::String truncateToLength (const juce::String& text, int maximumLength);

/** A range whose skew puts the geometric mean of its ends at the centre of travel. */
juce::NormalisableRange<float> centreSkewedRange (float minimum, float maximum);

/** Texts of switch and choice parameters. */
juce::String switchValueToText (bool value, int maximumLength);
bool switchTextToValue (const juce::String& text);
juce::String choiceValueToText (const juce::StringArray& choices, int index, int maximumLength);
int choiceTextToValue (const juce::StringArray& choices, const juce::String& text);
} // namespace vantrel
