/*
 * Draws a round power button and builds the toggle used in card headers. PowerToggleButton only
 * picks a look and hands painting to paintPowerButton. That function derives every colour from the
 * current theme's accent and from the button's toggle, focus, hover and press states.
 * makePowerToggle sets up a new button as a clickable, focusable 24 x 24 toggle and marks it so
 * its card's dimming leaves it alone.
 */
#include "ui/pages/cards/PowerToggleButton.h"

#include "ui/theme/HierarchyTier.h"

#include "corvel/widgets/SurfacePainter.h"
#include "corvel/widgets/Theme.h"

namespace vantrel::ui::primitives
{
// The button has an empty name; makePowerToggle sets its accessible title separately.
PowerToggleButton::PowerToggleButton() : juce::Button ({}) {}

PowerToggleButton::~PowerToggleButton() = default;

void PowerToggleButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto glyphOff = corvel::Theme::current().colour (corvel::ColourRole::textPrimary).withAlpha (highlighted ? 0.92f : 0.78f);
    // The braced list fills PowerButtonLook in declaration order: ring alphas 0.55/0.72 while on
    // and 0.72/0.90 while off, fill alphas 0.16/0.22/0.26, halo alphas 0.10/0.06, an on stroke of
    // 1.7, no inner glow, and a glyph colour that brightens on hover.
    paintPowerButton (g, *this, highlighted, down, { 0.55f, 0.72f, 0.72f, 0.90f, 0.16f, 0.22f, 0.26f, 0.10f, 0.06f, 1.7f, false, glyphOff });
}

void paintPowerButton (juce::Graphics& g, const juce::Button& button, bool highlighted, bool down, const PowerButtonLook& look)
{
    using corvel::ColourRole;
    const auto& theme = corvel::Theme::current();
    const auto accent = theme.colour (ColourRole::accentPrimary);

    // Inset by one unit, with width and height clamped at zero so that a button under 2 units
    // across gives an empty ellipse rather than a negative one.
    auto r = button.getLocalBounds().toFloat().reduced (1.0f);
    r.setSize (juce::jmax (0.0f, r.getWidth()), juce::jmax (0.0f, r.getHeight()));
    const bool on = button.getToggleState();
    const bool focused = button.hasKeyboardFocus (false);

    // Focus overrides the on/off ring colour; otherwise the on ring uses the accent and the off
    // ring a subtle border, each at the look's hover-dependent alpha.
    const auto ring = focused ? theme.colour (ColourRole::borderFocus)
                    : on      ? accent.withAlpha (highlighted ? look.ringOnHighlighted : look.ringOn)
                              : theme.colour (ColourRole::borderSubtle).withAlpha (highlighted ? look.ringOffHighlighted : look.ringOff);
    // The off fill alphas are fixed here rather than taken from the look.
    const auto fill = on ? accent.withAlpha (down ? look.fillOnDown : highlighted ? look.fillOnHighlighted : look.fillOn)
                         : theme.colour (ColourRole::surfaceOverlay).withAlpha (down ? 0.34f : highlighted ? 0.30f : 0.20f);
    g.setColour (fill);
    g.fillEllipse (r);

    // The halo appears only while the button is on and hovered or focused; the hover alpha wins
    // when both hold.
    if (on && (highlighted || focused))
    {
        g.setColour (accent.withAlpha (highlighted ? look.haloHighlighted : look.haloFocused));
        g.drawEllipse (r.expanded (2.0f), 2.0f);
    }

    // The ring is inset half a unit so its stroke stays inside r, and it thickens from 1 to 2 on
    // hover, press or focus.
    const auto ringArea = juce::Rectangle<float> (r.getX() + 0.5f, r.getY() + 0.5f, juce::jmax (0.0f, r.getWidth() - 1.0f),
                                                  juce::jmax (0.0f, r.getHeight() - 1.0f));
    g.setColour (ring);
    g.drawEllipse (ringArea, highlighted || down || focused ? 2.0f : 1.0f);

    if (on && look.innerGlow)
    {
        g.setColour (accent.withAlpha (0.18f));
        g.fillEllipse (r.reduced (5.5f));
        g.setColour (theme.colour (ColourRole::surfaceRaised).withAlpha (0.32f));
        g.fillEllipse (r.reduced (8.0f));
    }

    // The glyph sits 5 units inside r: a 24-unit button gives a 22-unit r, so rx = ry = 6 and the
    // centre is 11 in from r's left. The arc leaves 0.7 radians open on either side of the top,
    // and the stem runs from 4.5 below r's top to just under the arc's centre.
    const auto rx = juce::jmax (0.0f, r.getWidth() - 10.0f) * 0.5f;
    const auto ry = juce::jmax (0.0f, r.getHeight() - 10.0f) * 0.5f;
    const auto cx = r.getX() + 5.0f + rx;
    juce::Path path;
    path.addCentredArc (cx, r.getY() + 5.0f + ry + 0.8f, rx, ry, 0.0f, 0.7f, juce::MathConstants<float>::twoPi - 0.7f, true);
    path.startNewSubPath (cx, r.getY() + 4.5f);
    path.lineTo (cx, r.getY() + 5.0f + ry + 1.0f);
    g.setColour (on ? accent : look.glyphOff);
    g.strokePath (path, juce::PathStrokeType (on ? look.strokeOn : 1.45f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    // The focus ring is drawn last, so it sits over everything else.
    if (focused)
        corvel::paint::drawFocusRing (g, r.expanded (2.0f), corvel::paint::FocusShape::ellipse, 0.0f);
}

std::unique_ptr<PowerToggleButton> makePowerToggle (const char* title, const char* helpText)
{
    auto button = std::make_unique<PowerToggleButton>();
    button->setClickingTogglesState (true);
    // A null title becomes empty text; help text is set only when it is non-null and non-empty.
    button->setTitle (title != nullptr ? title : "");
    if (helpText != nullptr && *helpText != 0)
        button->setHelpText (helpText);
    button->setMouseCursor (juce::MouseCursor::PointingHandCursor);
    button->setWantsKeyboardFocus (true);
    button->setSize (24, 24);
    // This property keeps the button at full alpha when its card dims its children, so it stays
    // usable while the card is off.
    button->getProperties().set (ignoresParentAlphaProperty(), true);
    return button;
}
} // namespace vantrel::ui::primitives
