#pragma once

#include "corvel/widgets/ButtonVariant.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvel::widgets
{
/** A compact text chip that can be marked selected (a filter, a category, a choice among few). */
class ChipButton : public juce::Button
{
public:
    ChipButton (const juce::String& text, int variant = ButtonVariant::secondary);
    ~ChipButton() override;

    void setVariant (int variant);
    int getVariant() const noexcept { return variant; }

    void setSelected (bool shouldBeSelected);
    bool isSelected() const noexcept { return selected; }

protected:
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

private:
    int variant;
    bool selected = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChipButton)
};
} // namespace corvel::widgets
