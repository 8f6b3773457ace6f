#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvel::widgets
{
/** A toggling tab, 96 x 44 at construction. Variant 1 marks a destructive tab, whose text turns to
    the error colour while it is hovered or held. */
class Tab : public juce::Button
{
public:
    explicit Tab (const juce::String& text);
    ~Tab() override;

    /** 0 normal, 1 destructive; repaints only on a change. */
    void setVariant (int newVariant);
    int getVariant() const noexcept { return variant; }

protected:
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

private:
    int variant = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Tab)
};
} // namespace corvel::widgets
