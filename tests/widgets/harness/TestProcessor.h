#pragma once

// A small stand-in processor with a parameter tree, for widget tests that bind to parameters (the
// widget library never sees the product's processor).

#include "tests/common/NullProcessor.h"

#include <atomic>

namespace widgets_test
{
class TestProcessor : public vantrel::test::NullProcessor
{
public:
    /** "alpha" and "beta" (float 0..1, default 0.5), "gain" (float -24..24 dB), "mode" (choice of
        five, "A".."E"), "single" (choice of one), "enabled" (switch, on). */
    TestProcessor();

    /** The same processor over a parameter layout of the test's own. */
    explicit TestProcessor (juce::AudioProcessorValueTreeState::ParameterLayout layout);

    juce::AudioProcessorValueTreeState& getState() { return state; }

    const juce::String getName() const override { return "WidgetTest"; }

private:
    juce::AudioProcessorValueTreeState state;
};

/** Counts the host gestures and value notifications of one parameter. */
class GestureCounter : private juce::AudioProcessorParameter::Listener
{
public:
    explicit GestureCounter (juce::AudioProcessorParameter& parameter);
    ~GestureCounter() override;

    std::atomic<int> begins { 0 };
    std::atomic<int> ends { 0 };
    std::atomic<int> changes { 0 };

private:
    void parameterValueChanged (int, float) override { ++changes; }
    void parameterGestureChanged (int, bool starting) override { ++(starting ? begins : ends); }

    juce::AudioProcessorParameter& parameter;
};
} // namespace widgets_test
