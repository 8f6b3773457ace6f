#pragma once

#include <juce_graphics/juce_graphics.h>

namespace vantrel::ui::widgets
{
/** How a macro ring is drawn: colours, sizes and the value above which the ring counts as set. */
struct MacroRingStyle
{
    juce::Colour discColour, trackColour, valueColour;
    float activeTrackAlpha = 0.3f;
    float inset = 2.0f;
    float discGrow = 0.0f;
    float trackWidth = 2.0f;
    float valueWidth = 2.0f;
    float activeThreshold = 0.0001f;
};

/** A macro's value as a disc with a 280.8-degree track around it and, above the threshold, the
    value's arc along the track from its left end. */
void drawMacroRing (juce::Graphics& g, juce::Rectangle<float> area, float value, const MacroRingStyle& style);

/** The accent colour of macro 0..3 (an index outside is clamped), from the current palette. */
juce::Colour macroAccentColour (int macroIndex);
} // namespace vantrel::ui::widgets
