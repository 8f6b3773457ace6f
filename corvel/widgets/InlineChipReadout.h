#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace corvel::widgets
{
/** A one-line label and text value without a surface, for status rails. It lets clicks through
    until it is made clickable. */
class InlineChipReadout : public juce::Component
{
public:
    explicit InlineChipReadout (const juce::String& label);
    ~InlineChipReadout() override;

    /** Runs when a press is released inside the chip (only while clickable). */
    std::function<void()> onClick;

    void setClickable (bool clickable);
    void setLabel (const juce::String& newLabel);
    void setValueText (const juce::String& text);
    void setValueColour (juce::Colour colour);
    void setValueFontRole (int role);

    const juce::String& getLabel() const noexcept { return label; }
    const juce::String& getValueText() const noexcept { return valueText; }

    void paint (juce::Graphics& g) override;
    void mouseUp (const juce::MouseEvent& e) override;

private:
    juce::String label;
    juce::String valueText;
    juce::Colour valueColour { juce::Colours::transparentBlack };
    bool hasValueColour = false;
    int valueFontRole = 6;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InlineChipReadout)
};
} // namespace corvel::widgets
