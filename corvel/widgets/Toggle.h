#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace corvel::widgets
{
/** A labelled on/off switch with a round indicator, optionally bound to a parameter. */
class Toggle : public juce::Button
{
public:
    explicit Toggle (const juce::String& text);
    ~Toggle() override;

    /** Binds the toggle to a parameter, replacing any earlier binding; from then on the framework
        keeps the toggle state and the parameter in step (clicks write inside host gestures). */
    void attachToParameter (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId);

    /** Makes the label say the state, the first text while on and the second while off, for a
        toggle a caption beside it names; its name stays its title. */
    void setStateTexts (const juce::String& onText, const juce::String& offText);

protected:
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

private:
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> attachment;
    juce::String textWhileOn, textWhileOff;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Toggle)
};
} // namespace corvel::widgets
