#pragma once

// A small stand-in processor with a parameter tree, for widget tests that bind to parameters (the
// widget library never sees the product's processor).

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace widgets_test
{
class TestProcessor : public juce::AudioProcessor
{
public:
    /** "alpha" and "beta" (float 0..1, default 0.5), "gain" (float -24..24 dB), "mode" (choice of
        five, "A".."E"), "single" (choice of one), "enabled" (switch, on). */
    TestProcessor();

    /** The same processor over a parameter layout of the test's own. */
    explicit TestProcessor (juce::AudioProcessorValueTreeState::ParameterLayout layout);

    juce::AudioProcessorValueTreeState& getState() { return state; }

    const juce::String getName() const override { return "WidgetTest"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    using juce::AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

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
