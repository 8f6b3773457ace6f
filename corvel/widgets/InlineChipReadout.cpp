#include "corvel/widgets/InlineChipReadout.h"

#include "corvel/widgets/InlineChipPainter.h"

#include <utility>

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

// A readout refreshed on every tick of its owner's timer repaints only when what it shows changed.
void InlineChipReadout::setLabel (const juce::String& newLabel)
{
    if (std::exchange (label, newLabel) != newLabel)
        repaint();
}

void InlineChipReadout::setValueText (const juce::String& text)
{
    if (std::exchange (valueText, text) != text)
        repaint();
}

void InlineChipReadout::setValueColour (juce::Colour colour)
{
    if (std::exchange (valueColour, colour) != colour || ! std::exchange (hasValueColour, true))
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
