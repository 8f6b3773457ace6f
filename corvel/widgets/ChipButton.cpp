/*
 * Paints a selectable text chip. Each paint gathers hover, press, selection, toggle, focus and
 * enabled state into a control-surface state, draws the surface, then draws the label centred over
 * it. The selection mark is kept apart from the button's toggle state, and either one makes the
 * surface draw as on. setVariant and setSelected only store the value and repaint, so they take
 * effect on the next paint.
 */
#include "corvel/widgets/ChipButton.h"

#include "corvel/widgets/SurfacePainter.h"
#include "corvel/widgets/Typography.h"

namespace corvel::widgets
{
ChipButton::ChipButton (const juce::String& buttonText, int v) : juce::Button (buttonText), variant (v)
{
    // Title and tooltip repeat the label, so screen readers and hover show the same text as the
    // chip.
    setButtonText (buttonText);
    setTitle (buttonText);
    setTooltip (buttonText);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setWantsKeyboardFocus (true);
}

ChipButton::~ChipButton() = default;

void ChipButton::setVariant (int v)
{
    variant = v;
    repaint();
}

void ChipButton::setSelected (bool shouldBeSelected)
{
    selected = shouldBeSelected;
    repaint();
}

void ChipButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto bounds = getLocalBounds().toFloat();

    paint::ControlSurfaceState state;
    state.hover = highlighted;
    state.pressed = down;
    state.selected = selected;
    // A selected chip draws as on even when its toggle state is off.
    state.on = getToggleState() || selected;
    state.focused = hasKeyboardFocus (false);
    state.enabled = isEnabled();
    // Only destructive gets its own surface; every other variant value, secondary included, draws
    // as a plain command.
    state.variant = static_cast<int> (variant == ButtonVariant::destructive ? paint::SurfaceVariant::destructiveCommand
                                                                            : paint::SurfaceVariant::command);
    state.owner = this;
    paint::drawControlSurface (g, bounds, state);

    // The text colour also follows selection, which is passed separately from the pressed flag.
    typography::drawText (g, TextStyle::button, getButtonText(), bounds,
                          buttonTextColour (isEnabled(), variant, down, selected), juce::Justification::centred);
}
} // namespace corvel::widgets
