/*
 * A button that draws the shared control surface in its icon-command variant and paints its icon
 * on top, in the secondary button text colour for its state.
 */
#include "corvel/widgets/IconButton.h"

#include "corvel/widgets/ButtonVariant.h"
#include "corvel/widgets/SurfacePainter.h"

namespace corvel::widgets
{
IconButton::IconButton (const juce::String& name, IconPainter i) : juce::Button (name), icon (std::move (i))
{
    // The name serves as the accessible title and the tooltip, since the button shows no text.
    setTitle (name);
    setTooltip (name);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setWantsKeyboardFocus (true);
}

IconButton::~IconButton() = default;

void IconButton::setIcon (IconPainter newIcon)
{
    icon = std::move (newIcon);
    repaint();
}

void IconButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto bounds = getLocalBounds().toFloat();

    paint::ControlSurfaceState state;
    state.hover = highlighted;
    state.pressed = down;
    state.on = getToggleState();
    state.focused = hasKeyboardFocus (false);
    state.enabled = isEnabled();
    state.variant = static_cast<int> (paint::SurfaceVariant::iconCommand);
    state.owner = this;
    paint::drawControlSurface (g, bounds, state);

    if (icon)
    {
        // The icon gets the bounds less 4 px on each side, clamped at zero: a 24 by 24 button
        // gives a 16 by 16 icon area, and a 6 px button an empty one.
        const auto area = juce::Rectangle<float> (bounds.getX() + 4.0f, bounds.getY() + 4.0f,
                                                  juce::jmax (0.0f, bounds.getWidth() - 8.0f),
                                                  juce::jmax (0.0f, bounds.getHeight() - 8.0f));
        icon (g, area, buttonTextColour (isEnabled(), ButtonVariant::secondary, down, false));
    }
}
} // namespace corvel::widgets
