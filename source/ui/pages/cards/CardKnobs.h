#pragma once

#include "corvel/widgets/Knob.h"
#include "corvel/widgets/ScrubField.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <vector>

// The knob kit every card shares: the factory, the detent table and the value formatters. The
// values are the bound parameter's plain values.
namespace vantrel::ui::widgets
{
/** A knob with its caption (also its accessible title) and value formatter; it is attached,
    given detents, tooltips and wiring by the card. */
std::unique_ptr<corvel::widgets::Knob> makeKnob (const juce::String& label, std::function<juce::String (double)> formatter,
                                                 int kind = corvel::widgets::Knob::small, bool bipolar = false,
                                                 bool modulated = false);

/** A labelled scrub field bound to a parameter, with its value formatter and tooltip; the card
    adds it and wires it for modulation where the parameter is a destination. */
std::unique_ptr<corvel::widgets::ScrubField> makeScrubField (const juce::String& label, bool bipolar,
                                                             std::function<juce::String (double)> formatter,
                                                             const juce::String& tooltip,
                                                             juce::AudioProcessorValueTreeState& state,
                                                             const juce::String& parameterId);

/** The one detent a knob of this parameter gets (exact, case-sensitive identifier), or none. */
std::vector<corvel::widgets::Knob::SnapPoint> defaultSnapPointsFor (const char* parameterId);

juce::String formatPercent (double value);
juce::String formatFrequency (double hz);
juce::String formatWholeUnit (double value, const char* unit);
juce::String formatDecibels (double db);
juce::String formatTime (double ms);
} // namespace vantrel::ui::widgets
