#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class VantrelAudioProcessor;

namespace vantrel::ui
{
/** The plug-in's editor window. For now a generic view of every parameter. */
class Editor : public juce::AudioProcessorEditor
{
public:
    explicit Editor (VantrelAudioProcessor& processor);
    ~Editor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    VantrelAudioProcessor& processor;
    juce::GenericAudioProcessorEditor generic;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Editor)
};
} // namespace vantrel::ui
