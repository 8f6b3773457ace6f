/*
 * Draws a macro knob as a disc in its macro's accent colour, and leaves dragging, typing and value
 * handling to the library knob it derives from. discArea and paint split the bounds the same way:
 * a value row at the bottom, a name row above it, each 15 or 24 pixels tall depending on the
 * compact caption, and a square disc centred in what is left. paint then layers a hover wash, the
 * macro ring, an inner dot that grows with the value, the focus ring and the two text rows. A
 * disabled knob draws all of this into one transparency layer at 35% opacity.
 */
#include "ui/pages/sound/MacroDiscKnob.h"

#include "corvel/widgets/SurfacePainter.h"
#include "corvel/widgets/Theme.h"
#include "corvel/widgets/Typography.h"
#include "ui/MacroRing.h"
#include "ui/TokenPalette.h"

#include <optional>

namespace vantrel::ui::widgets
{
MacroDiscKnob::MacroDiscKnob (int index, bool isBipolar) : corvel::widgets::Knob (small, isBipolar, false), macroIndex (index)
{
}

MacroDiscKnob::~MacroDiscKnob() = default;

void MacroDiscKnob::setCompactCaption (bool compact)
{
    compactCaption = compact;
    setCompactLabel (compact);
}

juce::Rectangle<float> MacroDiscKnob::discArea (juce::Rectangle<int> bounds) const
{
    // These heights must match the ones paint uses for its text rows, or the disc would overlap
    // the name and value rows.
    const int rowHeight = compactCaption ? 15 : 24;
    auto rest = bounds;
    // jmin keeps each removal within what remains. For example, a compact caption in bounds 30
    // pixels tall takes 15 and then 15, which leaves 0 for the disc.
    rest.removeFromBottom (juce::jmin (rest.getHeight(), rowHeight));
    rest.removeFromBottom (juce::jmin (rest.getHeight(), rowHeight));
    const int side = juce::jmin (rest.getHeight(), rest.getWidth());
    // When no room is left, the leftover strip is returned as it is (zero height or width) rather
    // than a square with a negative side.
    if (side <= 0)
        return rest.toFloat();
    return rest.withSizeKeepingCentre (side, side).toFloat();
}

void MacroDiscKnob::paint (juce::Graphics& g)
{
    using corvel::ColourRole;
    const auto& theme = corvel::Theme::current();
    const bool enabled = isEnabled();
    // The save state exists only when the layer is begun, and it is destroyed at the end of paint,
    // after endTransparencyLayer.
    std::optional<juce::Graphics::ScopedSaveState> layer;
    if (! enabled)
    {
        layer.emplace (g);
        g.beginTransparencyLayer (0.35f);
    }

    const auto b = getLocalBounds();
    const int rowHeight = compactCaption ? 15 : 24;
    auto rest = b;
    const auto valueRow = rest.removeFromBottom (juce::jmin (rest.getHeight(), rowHeight));
    const auto nameRow = rest.removeFromBottom (juce::jmin (rest.getHeight(), rowHeight));
    const auto disc = discArea (b);

    // u is the value's proportion along the knob's range, from 0 to 1.
    const float u = (float) valueToProportionOfLength (getValue());
    // This is the same threshold as style.activeThreshold below, so the ring and the inner dot
    // agree on when the macro counts as active.
    const bool active = u > 0.0001f;
    const bool focused = hasKeyboardFocus (false);
    const bool hovered = isMouseOver (true);
    const bool pressed = isMouseButtonDown (true);
    const auto accent = macroAccentColour (macroIndex);

    if (hovered || pressed)
    {
        g.setColour (accent.withAlpha (pressed ? 0.18f : 0.12f));
        g.fillEllipse (disc.reduced (1.0f));
    }

    MacroRingStyle style;
    style.discColour = theme.colour (ColourRole::surfaceOverlay);
    style.trackColour = accent.withAlpha (hovered || focused ? 0.85f : 0.62f);
    style.valueColour = accent.withAlpha (0.95f);
    style.activeTrackAlpha = 0.28f;
    style.inset = 3.0f;
    style.discGrow = 2.0f;
    style.trackWidth = 2.0f;
    style.valueWidth = 2.5f;
    style.activeThreshold = 0.0001f;
    drawMacroRing (g, disc, u, style);

    if (active)
    {
        const float side = juce::jmin (disc.getWidth(), disc.getHeight());
        const float d = side * 0.5f * 0.46f;
        // The dot's radius runs from 42% of d at u = 0 to all of d at u = 1. For a 60-pixel disc,
        // d = 13.8, and at u = 0.5 the radius e = 5.796 + 8.004 × 0.5 = 9.798; the halo drawn next
        // is 4 pixels wider in radius.
        const float e = 0.42f * d + (d - 0.42f * d) * juce::jlimit (0.0f, 1.0f, u);
        g.setColour (accent.withAlpha (0.16f));
        g.fillEllipse (juce::Rectangle<float> ((e + 4.0f) * 2.0f, (e + 4.0f) * 2.0f).withCentre (disc.getCentre()));
        g.setColour (accent.withAlpha (hovered || focused ? 0.98f : 0.9f));
        g.fillEllipse (juce::Rectangle<float> (2.0f * e, 2.0f * e).withCentre (disc.getCentre()));
    }

    if (focused)
        corvel::paint::drawFocusRing (g, disc.reduced (1.0f), corvel::paint::FocusShape::ellipse, 4.0f);

    corvel::typography::drawText (g, compactCaption ? corvel::TextStyle::labelCompact : corvel::TextStyle::label,
                                  getLabel(), nameRow.toFloat(), theme.colour (ColourRole::textPrimary),
                                  juce::Justification::centred);
    // A disabled knob shows "n/a" instead of its formatted value.
    const auto valueText = enabled ? formatValue (getValue()) : juce::String ("n/a");
    // The value text is muted unless the knob is enabled and either active or hovered.
    const auto valueColour = enabled && (active || hovered) ? ColourRole::textPrimary : ColourRole::textMuted;
    corvel::typography::drawText (g, corvel::TextStyle::value, valueText, valueRow.toFloat(), theme.colour (valueColour),
                                  juce::Justification::centred);

    // The layer is closed only when it was begun above.
    if (layer)
        g.endTransparencyLayer();
}
} // namespace vantrel::ui::widgets
