#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

namespace corvel::widgets
{
/** A one-line switch chip: label at the left, the state's text and a small switch at the right. */
class InlineChipToggle : public juce::Button
{
public:
    explicit InlineChipToggle (const juce::String& label);
    ~InlineChipToggle() override;

    void setValueFontRole (int role);

    /** The value text for a state; "ON" and "OFF" by default. */
    void setValueTextFunction (std::function<juce::String (bool)> fn);

    void attachToParameter (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId);

protected:
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

private:
    juce::String label;
    std::function<juce::String (bool)> valueTextFor;
    int valueFontRole = 6;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InlineChipToggle)
};
} // namespace corvel::widgets
