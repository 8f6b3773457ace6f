/*
 * Draws a macro's ring as a filled disc, a full-length track arc and, once the value passes the
 * style's threshold, a value arc from the track's left end. The same threshold tints the track
 * with the value colour. Also maps a macro index to a palette accent.
 */
#include "ui/MacroRing.h"

#include "ui/TokenPalette.h"

namespace vantrel::ui::widgets
{
namespace
{
constexpr float arcEnd = 2.4504423f; // 140.4 degrees either side of twelve o'clock

void strokeArc (juce::Graphics& g, juce::Point<float> centre, float radius, float from, float to, float width)
{
    juce::Path arc;
    arc.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, from, to, true);
    g.strokePath (arc, juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}
} // namespace

void drawMacroRing (juce::Graphics& g, juce::Rectangle<float> area, float value, const MacroRingStyle& style)
{
    // The style's inset is left inside the smaller side; an area too small for it draws nothing.
    const auto radius = juce::jmin (area.getWidth(), area.getHeight()) * 0.5f - style.inset;
    if (radius <= 0.0f)
        return;
    const auto centre = area.getCentre();
    const bool active = value > style.activeThreshold;

    const auto disc = 2.0f * radius + style.discGrow;
    g.setColour (style.discColour);
    g.fillEllipse (juce::Rectangle<float> (disc, disc).withCentre (centre));

    g.setColour (active ? style.valueColour.withAlpha (style.activeTrackAlpha) : style.trackColour);
    strokeArc (g, centre, radius, -arcEnd, arcEnd, style.trackWidth);

    if (active)
    {
        g.setColour (style.valueColour);
        // The value is clamped to 0..1 and scales the whole 2 × arcEnd sweep: 0.5 ends at angle 0,
        // at twelve o'clock.
        strokeArc (g, centre, radius, -arcEnd, -arcEnd + juce::jlimit (0.0f, 1.0f, value) * 2.0f * arcEnd, style.valueWidth);
    }
}
juce::Colour macroAccentColour (int macroIndex)
{
    const auto& palette = tokens();
    // Clamping sends any index above 3 to the last colour and any negative one to the first.
    switch (juce::jlimit (0, 3, macroIndex))
    {
        case 0: return palette.accentEmber;
        case 1: return palette.accentModRing;
        case 2: return palette.accentDisplay;
        default: return palette.accentLive;
    }
}
} // namespace vantrel::ui::widgets
