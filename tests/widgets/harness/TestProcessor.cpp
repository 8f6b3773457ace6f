/*
 * Gives widget tests a small processor with a parameter tree, and a counter for one parameter's
 * notifications. The default constructor delegates to the layout constructor with six fixed
 * parameters. The state tree is built over the processor with no undo manager and the type name
 * PARAMS. The gesture counter registers itself as the parameter's listener when constructed and
 * unregisters when destroyed, so it must be destroyed before the parameter it watches.
 */
#include "widgets/harness/TestProcessor.h"

namespace widgets_test
{
namespace
{
// Every ID carries version 1. Alpha and beta both start at 0.5, and the knob tests check that
// value to tell whether a drag moved the value or only a depth. Gain's range is symmetric around
// its default of 0, and "single" gives a choice with only one entry.
juce::AudioProcessorValueTreeState::ParameterLayout makeLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "alpha", 1 }, "Alpha",
                                                             juce::NormalisableRange<float> (0.0f, 1.0f), 0.5f));
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "beta", 1 }, "Beta",
                                                             juce::NormalisableRange<float> (0.0f, 1.0f), 0.5f));
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "gain", 1 }, "Gain",
                                                             juce::NormalisableRange<float> (-24.0f, 24.0f), 0.0f));
    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "mode", 1 }, "Mode",
                                                              juce::StringArray { "A", "B", "C", "D", "E" }, 0));
    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "single", 1 }, "Single",
                                                              juce::StringArray { "Only" }, 0));
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "enabled", 1 }, "Enabled", true));
    return layout;
}
} // namespace

TestProcessor::TestProcessor() : TestProcessor (makeLayout()) {}

// Members are initialised after the base, so the state tree is attached to a processor that
// already has its stereo output bus.
TestProcessor::TestProcessor (juce::AudioProcessorValueTreeState::ParameterLayout layout)
    : NullProcessor (BusesProperties().withOutput ("Out", juce::AudioChannelSet::stereo(), true)),
      state (*this, nullptr, "PARAMS", std::move (layout))
{
}

// The listener is registered here and removed in the destructor, which keeps registration paired
// for the counter's whole life.
GestureCounter::GestureCounter (juce::AudioProcessorParameter& p) : parameter (p)
{
    parameter.addListener (this);
}

GestureCounter::~GestureCounter()
{
    parameter.removeListener (this);
}
} // namespace widgets_test
