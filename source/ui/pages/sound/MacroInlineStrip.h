#pragma once

#include "corvel/widgets/SectionFrame.h"

#include <array>
#include <memory>

class VantrelAudioProcessor;

namespace vantrel::ui::widgets
{
class MacroDiscKnob;

/** The Sound page's 2 x 2 block of the four macro knobs, each named after its macro ("M1" ..
    while unnamed) and bound to its macro value. */
class MacroInlineStrip : public corvel::widgets::SectionFrame, private juce::ChangeListener
{
public:
    explicit MacroInlineStrip (VantrelAudioProcessor& processor);
    ~MacroInlineStrip() override;

    MacroDiscKnob& getKnob (int macroIndex) noexcept { return *knobs[(size_t) macroIndex]; }

    /** Each knob's label from its macro's name. */
    void refreshLabels();

    void resized() override;

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    VantrelAudioProcessor& processor;
    std::array<std::unique_ptr<MacroDiscKnob>, 4> knobs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MacroInlineStrip)
};
} // namespace vantrel::ui::widgets
