#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace corvel::widgets
{
/** The bipolar depth slider that knobs and scrub fields put inside their context menu, so the
    depth of a route can be set without leaving the menu. Dragging runs onBegin, onChange for every
    move and onEnd; releasing closes the menu.

    The begin/end pair always balances: when the menu is dismissed or torn down while a drag is
    still running (Escape, a click elsewhere, the owning control deleted), the destructor runs
    onEnd. The callbacks are copies owned by the item, so they may outlive the control that built
    the menu. */
class DepthSliderItem : public juce::PopupMenu::CustomComponent
{
public:
    DepthSliderItem (juce::Colour colour, float initialDepth, std::function<void()> onBegin,
                     std::function<void (float)> onChange, std::function<void()> onEnd);
    ~DepthSliderItem() override;

    float getDepth() const noexcept { return depth; }
    bool isDragging() const noexcept { return dragging; }
    juce::Colour getColour() const noexcept { return colour; }

    /** "+35%", "-20%", "+0%": the nearest whole percent, signed unless negative. */
    static juce::String depthText (float depth);

    void getIdealSize (int& idealWidth, int& idealHeight) override;
    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

private:
    void setDepthFromX (float x);
    void endDrag();

    juce::Colour colour;
    float depth = 0.0f;
    bool dragging = false;
    std::function<void()> onBegin;
    std::function<void (float)> onChange;
    std::function<void()> onEnd;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DepthSliderItem)
};
} // namespace corvel::widgets
