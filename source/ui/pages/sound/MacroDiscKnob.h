#pragma once

#include "ui/MacroRing.h"

#include "corvel/widgets/Knob.h"

namespace vantrel::ui::widgets
{
/** A compact macro knob: the library's knob, drawn as a macro disc in its macro's accent, with the
    knob's own dragging, typing and menus. */
class MacroDiscKnob : public corvel::widgets::Knob
{
public:
    MacroDiscKnob (int macroIndex, bool bipolar);
    ~MacroDiscKnob() override;

    int getMacroIndex() const noexcept { return macroIndex; }

    /** The knob's compact label, which also gives the disc's label rows their height (15, else 24). */
    void setCompactCaption (bool compact);

    /** Where the disc is drawn in the given bounds (the label rows taken from the bottom). */
    juce::Rectangle<float> discArea (juce::Rectangle<int> bounds) const;

    void paint (juce::Graphics& g) override;

private:
    const int macroIndex;
    bool compactCaption = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MacroDiscKnob)
};
} // namespace vantrel::ui::widgets
