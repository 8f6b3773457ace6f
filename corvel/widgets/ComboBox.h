#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace corvel::widgets
{
/** A framework combo box painted as a menu-choice surface, optionally bound to a choice parameter. */
class ComboBox : public juce::ComboBox
{
public:
    ComboBox();
    ~ComboBox() override;

    /** Binds the box to a parameter, replacing any earlier binding. */
    void attachToParameter (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId);

    void paint (juce::Graphics& g) override;

private:
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ComboBox)
};
} // namespace corvel::widgets
