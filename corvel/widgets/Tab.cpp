/*
 * A toggling tab button that paints its background through the shared control surface and picks
 * its text colour from the current theme, with a destructive look for variant 1.
 */
#include "corvel/widgets/Tab.h"

#include "corvel/widgets/ButtonVariant.h"
#include "corvel/widgets/SurfacePainter.h"
#include "corvel/widgets/Typography.h"

namespace corvel::widgets
{
Tab::Tab (const juce::String& buttonText) : juce::Button (buttonText)
{
    setButtonText (buttonText);
    setTitle (buttonText);
    // Each click flips the toggle state, which paintButton reads as selected.
    setClickingTogglesState (true);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setWantsKeyboardFocus (true);
    setSize (96, 44);
}

Tab::~Tab() = default;

void Tab::setVariant (int newVariant)
{
    if (newVariant == variant)
        return;
    variant = newVariant;
    repaint();
}

void Tab::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto bounds = getLocalBounds().toFloat();

    paint::ControlSurfaceState state;
    state.hover = highlighted;
    state.pressed = down;
    state.selected = getToggleState();
    // false: only focus on the tab itself counts, not focus on a child.
    state.focused = hasKeyboardFocus (false);
    state.enabled = isEnabled();
    // Any variant other than 1 paints as a toggle surface.
    state.variant = static_cast<int> (variant == 1 ? paint::SurfaceVariant::destructiveCommand
                                                   : paint::SurfaceVariant::toggle);
    // With the owner set, drawControlSurface also adds the light sheen.
    state.owner = this;
    paint::drawControlSurface (g, bounds, state);

    const auto& theme = Theme::current();
    // Disabled wins over selected; an enabled, unselected tab stays muted.
    ColourRole role = ColourRole::textMuted;
    if (! isEnabled())
        role = ColourRole::textDisabled;
    else if (getToggleState())
        role = ColourRole::textPrimary;
    // A destructive tab under the pointer reads as a destructive command does.
    const auto colour = isEnabled() && variant == 1 && (highlighted || down)
                            ? buttonTextColour (true, ButtonVariant::destructive, down, false)
                            : theme.colour (role);

    typography::drawText (g, TextStyle::button, getButtonText(), bounds, colour, juce::Justification::centred);
}
} // namespace corvel::widgets
