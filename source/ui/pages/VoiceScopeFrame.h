#pragma once

#include "ui/pages/VoiceScope.h"

namespace vantrel::ui::widgets
{
/** The voice scope in its well, with the OSC 1 / OSC 2 / MIX tabs that pick what the oscillator
    model shows. */
class VoiceScopeFrame : public juce::Component
{
public:
    VoiceScopeFrame (VantrelAudioProcessor& processor, bool showsTabs);
    ~VoiceScopeFrame() override;

    VoiceScope& getScope() noexcept { return scope; }
    juce::Rectangle<int> getTabStripBounds() const noexcept { return tabStrip; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;

private:
    VoiceScope scope;
    juce::Rectangle<int> scopeArea, tabStrip;
    bool showsTabs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VoiceScopeFrame)
};
} // namespace vantrel::ui::widgets
