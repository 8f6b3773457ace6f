#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class VantrelAudioProcessor;

namespace vantrel::ui::views
{
/** The Sound page until its cards exist: it holds the framework's generic view of every
    parameter, so the synthesizer stays playable and editable. */
class SoundPageStandIn : public juce::Component
{
public:
    explicit SoundPageStandIn (VantrelAudioProcessor& processor);
    ~SoundPageStandIn() override;

    /** Where the filter cutoff control lies, in this page's coordinates (the guided tutorial points
        at it); empty while the page has no such control. */
    juce::Rectangle<int> cutoffTargetBounds() const { return {}; }

    void resized() override;

private:
    juce::GenericAudioProcessorEditor generic;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SoundPageStandIn)
};
} // namespace vantrel::ui::views
