#include "corvel/widgets/InlineChipReadout.h"

#include "corvel/widgets/InlineChipPainter.h"

namespace corvel::widgets
{
InlineChipReadout::InlineChipReadout (const juce::String& l) : label (l)
{
    setInterceptsMouseClicks (false, false);
}

InlineChipReadout::~InlineChipReadout() = default;

void InlineChipReadout::setClickable (bool clickable)
{
    setInterceptsMouseClicks (clickable, false);
    setMouseCursor (clickable ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
}

void InlineChipReadout::setLabel (const juce::String& newLabel)
{
    label = newLabel;
    repaint();
}

void InlineChipReadout::setValueText (const juce::String& text)
{
    valueText = text;
    repaint();
}

void InlineChipReadout::setValueColour (juce::Colour colour)
{
    valueColour = colour;
    hasValueColour = true;
    repaint();
}

void InlineChipReadout::setValueFontRole (int role)
{
    valueFontRole = role;
    repaint();
}

void InlineChipReadout::paint (juce::Graphics& g)
{
    ChipSpec spec;
    spec.label = label;
    spec.value = valueText;
    spec.drawBackground = false;
    spec.kind = 2;
    spec.valueFontRole = valueFontRole;
    spec.valueColour = valueColour;
    spec.hasValueColour = hasValueColour;
    paintInlineChip (g, getLocalBounds(), spec);
}

void InlineChipReadout::mouseUp (const juce::MouseEvent& e)
{
    if (! getLocalBounds().contains (e.getPosition()))
        return;

    // The owner may remove this chip from inside its callback; nothing touches it afterwards.
    if (auto callback = onClick)
        callback();
}
} // namespace corvel::widgets
