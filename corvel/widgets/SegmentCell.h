#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvel::widgets
{
/** One cell of a segmented control: a toggling button whose label is written in capitals. It is
    made at its ideal width and 44 pixels high. */
class SegmentCell : public juce::Button
{
public:
    explicit SegmentCell (const juce::String& text);
    ~SegmentCell() override;

    /** The capitalised text's width in the section-title style, rounded up, plus 24; at least 44. */
    static int idealWidthFor (const juce::String& text);
    int getIdealWidth() const { return idealWidthFor (getButtonText()); }

protected:
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SegmentCell)
};
} // namespace corvel::widgets
