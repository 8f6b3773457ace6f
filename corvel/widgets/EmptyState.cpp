/*
 * Lays out and paints a centred block inside a column at most 336 px wide: an optional 32 px icon,
 * a 24 px title, a message of one to three 24 px lines and an optional 44 px button.
 * computeLayout() derives every rectangle from the current bounds and contents, and both paint()
 * and resized() call it. Each setter re-runs resized() so the one child, the button, follows the
 * new layout. The title and message are only painted, and they double as the accessible title and
 * description.
 */
#include "corvel/widgets/EmptyState.h"

#include "corvel/widgets/Theme.h"
#include "corvel/widgets/Typography.h"

#include <cmath>

namespace corvel::widgets
{
namespace
{
// The column never grows wider than this; narrower bounds use their full width.
constexpr int columnWidth = 336;
// Each message line is counted as 24 px, so message heights are always multiples of this.
constexpr int lineStep = 24;
} // namespace

EmptyState::EmptyState()
{
    setOpaque (false);
    // The component ignores clicks itself but still passes them to its children, so only the
    // action button takes them.
    setInterceptsMouseClicks (false, true);
}

EmptyState::~EmptyState()
{
    actionButton.reset();
}

void EmptyState::setTitleText (const juce::String& text)
{
    // Setting an unchanged text returns early, skipping the re-layout and repaint; setTitle also
    // makes it the accessible title.
    if (text == titleText)
        return;
    titleText = text;
    setTitle (text);
    resized();
    repaint();
}

void EmptyState::setMessage (const juce::String& text)
{
    if (text == message)
        return;
    message = text;
    // setDescription makes the message the accessible description of the group.
    setDescription (text);
    resized();
    repaint();
}

void EmptyState::setActionText (const juce::String& text)
{
    if (text == actionText)
        return;

    actionText = text;
    if (actionText.isEmpty())
    {
        // Deleting the button also removes its 56 px from computeLayout's block height.
        actionButton.reset();
    }
    else
    {
        if (actionButton == nullptr)
        {
            // The button is created once and reused for later non-empty texts, which only relabel
            // it.
            actionButton = std::make_unique<CommandButton> (actionText, ButtonVariant::secondary);
            // The owner may swap this empty state out from its action; nothing touches it after.
            actionButton->onClick = [this]
            {
                // Copying onAction first lets the callback reassign or clear onAction while it
                // runs.
                if (auto callback = onAction)
                    callback();
            };
            addAndMakeVisible (*actionButton);
        }
        actionButton->setButtonText (actionText);
        actionButton->setTitle (actionText);
        actionButton->setTooltip (actionText);
    }
    resized();
    repaint();
}

void EmptyState::setIcon (IconPainter painter)
{
    icon = std::move (painter);
    resized();
    repaint();
}

int EmptyState::measureMessageHeight (int width) const
{
    if (message.isEmpty() || width <= 0)
        return 0;

    juce::AttributedString text;
    text.setText (message);
    text.setFont (typography::font (TextStyle::bodySmall));
    text.setWordWrap (juce::AttributedString::byWord);

    juce::TextLayout layout;
    layout.createLayout (text, static_cast<float> (width));
    // The layout height is rounded up to whole lines and kept to one to three lines. For example,
    // 30 px gives ceil(1.25) = 2 lines, or 48 px, and 100 px gives 5 lines, clamped to 3, or 72
    // px.
    const auto lines = static_cast<int> (std::ceil (layout.getHeight() / static_cast<float> (lineStep)));
    return juce::jlimit (1, 3, lines) * lineStep;
}

EmptyState::Layout EmptyState::computeLayout() const
{
    Layout l;
    const auto b = getLocalBounds();
    const int c = juce::jmin (b.getWidth(), columnWidth);
    // When the bounds are wider than the column, the column is centred: a width of 500 gives x =
    // 250 - 168 = 82.
    const int x = b.getWidth() < columnWidth ? b.getX() : b.getX() + b.getWidth() / 2 - columnWidth / 2;
    const bool hasMessage = message.isNotEmpty();
    const bool hasButton = actionButton != nullptr;

    // The block is 68 with an icon (32 icon, 12 gap, 24 title) or 24 without, plus the message and
    // a 4 px gap, plus 56 for the button (12 gap, 44 button). An icon, a two-line message and a
    // button give 68 + 52 + 56 = 176.
    const int blockHeight = (icon ? 68 : 24) + (hasMessage ? measureMessageHeight (columnWidth) + 4 : 0)
                          + (hasButton ? 56 : 0);
    // The block is centred vertically and pinned to the top when it is taller than the bounds.
    const int top = blockHeight > b.getHeight() ? b.getY() : b.getY() + (b.getHeight() - blockHeight) / 2;
    l.column = { x, top, c, juce::jmax (0, b.getBottom() - top) };
    l.blockTop = top;

    float y = static_cast<float> (top);
    const float bottom = static_cast<float> (b.getBottom());
    // room() is the space left below y and never negative, so parts near the bottom shrink to zero
    // height instead of spilling out.
    const auto room = [&] { return juce::jmax (0.0f, bottom - y); };
    const float fx = static_cast<float> (x);
    const float fc = static_cast<float> (c);

    if (icon)
    {
        const float h = juce::jmin (32.0f, room());
        l.icon = { fx + (fc - 32.0f) * 0.5f, y, 32.0f, h };
        y += h;
        y += juce::jmin (12.0f, room());
    }

    const float titleHeight = juce::jmin (24.0f, room());
    l.title = { fx, y, fc, titleHeight };
    y += titleHeight;

    // The message height is measured at the real column width c, which can be narrower than 336.
    const int messageHeight = measureMessageHeight (c);
    if (hasMessage)
    {
        y += juce::jmin (4.0f, room());
        l.message = { fx, y, fc, juce::jmin (room(), static_cast<float> (messageHeight)) };
    }

    if (hasButton)
    {
        // The button width is estimated at 8 px per character plus 24, with a minimum of 96: "Add
        // route" gives 96, and 12 characters give 120.
        const int w = juce::jmax (96, 8 * actionText.length() + 24);
        // The button's top comes from the full part heights, not from y, so it stays 12 px below
        // the block even when room() clipped the parts above it.
        const int buttonTop = top + (icon ? 68 : 24) + (hasMessage ? messageHeight + 4 : 0) + 12;
        l.button = { x + (c - w) / 2, buttonTop, w, 44 };
    }
    return l;
}

void EmptyState::paint (juce::Graphics& g)
{
    const auto& theme = Theme::current();
    const auto l = computeLayout();

    // The icon is painted only when the layout gave it a non-empty area.
    if (icon && ! l.icon.isEmpty())
        icon (g, l.icon, theme.colour (ColourRole::textMuted).withMultipliedAlpha (0.62f));

    typography::drawText (g, TextStyle::heading, titleText, l.title, theme.colour (ColourRole::textPrimary),
                          juce::Justification::centred);

    if (message.isNotEmpty() && ! l.message.isEmpty())
    {
        g.setColour (theme.colour (ColourRole::textMuted));
        g.setFont (typography::font (TextStyle::bodySmall));
        // The limit of three lines matches the line clamp in measureMessageHeight().
        g.drawFittedText (message, l.message.toNearestInt(), juce::Justification::centredTop, 3);
    }
}

void EmptyState::resized()
{
    // Only the button is a child component; everything else is painted from the layout.
    if (actionButton != nullptr)
        actionButton->setBounds (computeLayout().button);
}

std::unique_ptr<juce::AccessibilityHandler> EmptyState::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::group);
}
} // namespace corvel::widgets
