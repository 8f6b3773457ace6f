#pragma once

#include <juce_graphics/juce_graphics.h>

namespace corvel::widgets
{
/** Everything one paint of an inline chip needs; the chips fill one in for every paint. */
struct ChipSpec
{
    juce::String label;
    juce::String value;
    bool hovered = false;
    bool pressed = false;
    bool on = false;
    bool focused = false;
    bool enabled = true;
    bool drawBackground = true;
    int chipStyle = 0; // 0 underline track, 1 bar, 2 status chip
    int kind = 0;      // 0 slider, 1 toggle, 2 readout
    int valueFontRole = 6;
    juce::Colour valueColour { juce::Colours::transparentBlack };
    bool hasValueColour = false;
};

/** The one painter of inline chips: surface and decoration of the kind, then the label in capitals
    at the left and the value in capitals at the right. */
void paintInlineChip (juce::Graphics& g, juce::Rectangle<int> bounds, const ChipSpec& spec);
} // namespace corvel::widgets
