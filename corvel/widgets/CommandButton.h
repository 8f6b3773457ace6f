#pragma once

#include "corvel/widgets/ButtonVariant.h"
#include "corvel/widgets/SvgIcon.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvel::widgets
{
/** A push button with a text label and an optional leading icon, painted as a command surface. */
class CommandButton : public juce::Button
{
public:
    CommandButton (const juce::String& text, int variant = ButtonVariant::secondary);
    ~CommandButton() override;

    /** Replaces the icon and its size; a negative size hides the icon. */
    void setIcon (IconPainter icon, int iconSize = 16);
    void setVariant (int variant);
    int getVariant() const noexcept { return variant; }

    /** Where the icon and the text go inside the content area, for a text of the given width. The
        icon rectangle is empty when there is no icon, the text rectangle when there is no room. */
    struct ContentLayout
    {
        juce::Rectangle<int> icon;
        juce::Rectangle<int> text;
    };
    static ContentLayout layoutContent (juce::Rectangle<int> content, int textWidth, int iconSize);

    /** The local bounds less 8 pixels at the left and the right. */
    juce::Rectangle<int> getContentArea() const;

protected:
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

private:
    int variant;
    IconPainter icon;
    int iconSize = 16;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CommandButton)
};
} // namespace corvel::widgets
