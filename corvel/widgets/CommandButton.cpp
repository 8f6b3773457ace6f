/*
 * Paints a push button as a command surface, then its label, with an optional icon placed before
 * the text. Without an icon the text is centred in the content area. With an icon, the text is
 * measured and layoutContent centres icon, gap and text together, falling back to the icon alone
 * when no text fits. setIcon and setVariant store the value and repaint.
 */
#include "corvel/widgets/CommandButton.h"

#include "corvel/widgets/SurfacePainter.h"
#include "corvel/widgets/Typography.h"

#include <cmath>

namespace corvel::widgets
{
CommandButton::CommandButton (const juce::String& buttonText, int v) : juce::Button (buttonText), variant (v)
{
    setButtonText (buttonText);
    setTitle (buttonText);
    setTooltip (buttonText);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setWantsKeyboardFocus (true);
}

CommandButton::~CommandButton() = default;

void CommandButton::setIcon (IconPainter newIcon, int newSize)
{
    icon = std::move (newIcon);
    iconSize = newSize;
    repaint();
}

void CommandButton::setVariant (int v)
{
    variant = v;
    repaint();
}

juce::Rectangle<int> CommandButton::getContentArea() const
{
    auto r = getLocalBounds();
    // Width is clamped at zero, so a button narrower than 16 px gives an empty area rather than a
    // negative one.
    return { r.getX() + 8, r.getY(), juce::jmax (0, r.getWidth() - 16), r.getHeight() };
}

CommandButton::ContentLayout CommandButton::layoutContent (juce::Rectangle<int> content, int textWidth, int size)
{
    const int cw = content.getWidth();
    const int ch = content.getHeight();

    int iw = 0;
    int gap = 0;
    // A negative size means no icon, so width and gap stay 0. Otherwise the icon is square and no
    // larger than the content's height or width.
    if (size >= 0)
    {
        iw = juce::jmin (size, ch, cw);
        // The 6 px gap appears only when both the icon and the text have width.
        gap = (iw >= 1 && textWidth >= 1) ? 6 : 0;
    }

    // The run of icon, gap and text is clipped to the content width. For example, content 100 px
    // wide, text 60 and size 16 give 16 + 6 + 60 = 82, starting at x + 9.
    int total = juce::jmin (textWidth + gap + iw, cw);
    // When clipping leaves under 1 px for text, the text is dropped and the icon alone is centred.
    // For example, content 20 px wide with a 16 px icon and 30 px text leaves 20 - 16 - 6 = -2.
    const bool iconOnly = total - iw - gap < 1;
    if (iconOnly)
    {
        total = iw;
        gap = 0;
    }

    const int left = content.getX() + (cw - total) / 2;
    ContentLayout layout;
    // The icon is centred vertically, with the height difference halved by integer division.
    layout.icon = { left, content.getY() + (ch - iw) / 2, iw, iw };
    if (! iconOnly)
        layout.text = { left + iw + gap, content.getY(), total - iw - gap, ch };
    return layout;
}

void CommandButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto bounds = getLocalBounds().toFloat();

    paint::ControlSurfaceState state;
    state.hover = highlighted;
    state.pressed = down;
    state.on = getToggleState();
    state.focused = hasKeyboardFocus (false);
    state.enabled = isEnabled();
    state.variant = static_cast<int> (variant == ButtonVariant::destructive ? paint::SurfaceVariant::destructiveCommand
                                                                            : paint::SurfaceVariant::command);
    state.owner = this;
    paint::drawControlSurface (g, bounds, state);

    const auto colour = buttonTextColour (isEnabled(), variant, down, false);
    const auto content = getContentArea();
    const auto label = getButtonText();

    if (! icon)
    {
        typography::drawText (g, TextStyle::button, label, content.toFloat(), colour, juce::Justification::centred);
        return;
    }

    // The text is measured only when an icon is set, since only the layout needs its width.
    const auto tw = static_cast<int> (std::ceil (measureTextWidth (typography::font (TextStyle::button), label)));
    const auto layout = layoutContent (content, tw, iconSize);
    if (! layout.icon.isEmpty())
        icon (g, layout.icon.toFloat(), colour);
    if (! layout.text.isEmpty())
        typography::drawText (g, TextStyle::button, label, layout.text.toFloat(), colour,
                              juce::Justification::centredLeft);
}
} // namespace corvel::widgets
