/*
 * Lays out and draws a header row with a title at the left and an optional capitalised detail at
 * the right, which becomes a small button when onAction is set. updateActionArea measures the
 * detail and reserves a right-aligned slot for it. getTitleArea takes what is left of the row.
 * paint recomputes that slot before drawing, so hit-testing and drawing use the same bounds. Mouse
 * clicks inside the slot and Return or Space all go through runAction; hover and keyboard focus
 * only change the button's fill and border.
 */
#include "corvel/widgets/SectionHeader.h"

#include "corvel/widgets/Theme.h"

#include <cmath>

namespace corvel::widgets
{
namespace
{
// Asks the current theme on every call, so colours follow whichever theme is active when painting.
juce::Colour role (ColourRole r)
{
    return Theme::current().colour (r);
}
} // namespace

SectionHeader::SectionHeader (const juce::String& title) : titleText (title)
{
    setSize (420, 44);
    // Keyboard focus is what lets Return and Space reach keyPressed and trigger the action.
    setWantsKeyboardFocus (true);
}

SectionHeader::~SectionHeader() = default;

void SectionHeader::setTitleText (const juce::String& text)
{
    titleText = text;
    // The title does not affect the action area, so a repaint is enough.
    repaint();
}

void SectionHeader::setDetailText (const juce::String& text)
{
    detailText = text;
    // The detail's width decides the action area, so the area is recomputed before mouseDown can
    // hit-test against stale bounds.
    updateActionArea();
    repaint();
}

void SectionHeader::setTitleFontRole (TextStyle style)
{
    if (style == titleStyle)
        return;
    titleStyle = style;
    repaint();
}

juce::Rectangle<int> SectionHeader::getRow() const
{
    // The row is the top of the component, at most 48 pixels tall; a 60-pixel-tall header lays out
    // only its top 48.
    return getLocalBounds().withHeight (juce::jmin (getHeight(), 48));
}

void SectionHeader::updateActionArea()
{
    const auto row = getRow();
    if (detailText.isEmpty())
    {
        // An empty area means no action: paint skips the detail, getTitleArea keeps the full width
        // and the mouse handlers never hit.
        actionArea = {};
        return;
    }

    const auto measured = static_cast<int> (
        std::ceil (measureTextWidth (typography::font (TextStyle::label), detailText.toUpperCase())));
    // The slot is the text width plus 4, capped at half the row; on a 420-pixel row, text
    // measuring 100.2 gives 101 + 4 = 105, so x runs from 315 to 420, while text measuring 300 is
    // cut to 210.
    const int width = juce::jmin (measured + 4, row.getWidth() / 2, row.getWidth());
    actionArea = { row.getRight() - width, row.getY(), width, row.getHeight() };
}

juce::Rectangle<float> SectionHeader::getTitleArea() const
{
    auto area = getRow().toFloat();
    if (! actionArea.isEmpty())
    {
        const float rest = area.getWidth() - static_cast<float> (actionArea.getWidth());
        // A 4-pixel gap separates the title from the detail, and jmin stops the gap making the
        // width negative; with a 105-pixel slot on 420, the title gets 311.
        area.setWidth (rest - juce::jmin (4.0f, rest));
    }
    if (titleStyle == TextStyle::heading && titleText.isNotEmpty())
        area.removeFromLeft (juce::jmin (4.0f, area.getWidth()));
    return area;
}

void SectionHeader::resized()
{
    updateActionArea();
}

void SectionHeader::paint (juce::Graphics& g)
{
    updateActionArea();
    const auto row = getRow().toFloat();

    if (! actionArea.isEmpty())
    {
        const auto action = actionArea.toFloat();
        const bool focused = hasKeyboardFocus (false);
        // Button chrome appears only for an actionable detail that is hovered or focused; hover
        // picks the fill, focus picks a 2-pixel focus border.
        if (onAction && (actionHovered || focused))
        {
            const juce::Rectangle<float> box (action.getX(), row.getY() + 4.0f, action.getWidth(),
                                              juce::jmax (0.0f, row.getHeight() - 8.0f));
            g.setColour (role (actionHovered ? ColourRole::accentSelection : ColourRole::surfaceOverlay));
            g.fillRoundedRectangle (box, 2.0f);
            g.setColour (role (focused ? ColourRole::borderFocus : ColourRole::borderSubtle));
            g.drawRoundedRectangle (box.reduced (0.5f), 2.0f, focused ? 2.0f : 1.0f);
        }

        typography::drawText (g, TextStyle::label, detailText.toUpperCase(), action,
                              role (onAction ? ColourRole::textPrimary : ColourRole::textMuted),
                              juce::Justification::centredRight);
    }

    const auto titleArea = getTitleArea();
    if (titleStyle == TextStyle::heading && titleText.isNotEmpty())
    {
        g.setColour (role (ColourRole::borderSubtle).withAlpha (0.28f));
        // A 1-by-7 tick centred vertically; on a 44-pixel row its top is at 18.5.
        g.fillRoundedRectangle ({ row.getX(), row.getY() + (row.getHeight() - 7.0f) * 0.5f, 1.0f, 7.0f }, 1.0f);
    }

    typography::drawText (g, titleStyle, titleText, titleArea,
                          role (titleStyle == TextStyle::heading ? ColourRole::textPrimary : ColourRole::textMuted),
                          juce::Justification::centredLeft);
}

void SectionHeader::runAction()
{
    // Runs a local copy, so the call stays valid even if it reassigns onAction or deletes the
    // header.
    if (auto callback = onAction)
        callback();
}

bool SectionHeader::keyPressed (const juce::KeyPress& key)
{
    // Without an action the key is not consumed and passes on to other handlers.
    if (onAction && (key == juce::KeyPress::returnKey || key == juce::KeyPress::spaceKey))
    {
        runAction();
        return true;
    }
    return false;
}

void SectionHeader::mouseDown (const juce::MouseEvent& e)
{
    if (onAction && actionArea.contains (e.getPosition()))
        runAction();
}

void SectionHeader::mouseMove (const juce::MouseEvent& e)
{
    // Hover counts only when there is an action; repainting only on a change avoids a repaint on
    // every move.
    const bool over = onAction && actionArea.contains (e.getPosition());
    setMouseCursor (over ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    if (over != actionHovered)
    {
        actionHovered = over;
        repaint();
    }
}

void SectionHeader::mouseExit (const juce::MouseEvent&)
{
    actionHovered = false;
    setMouseCursor (juce::MouseCursor::NormalCursor);
    repaint();
}

void SectionHeader::focusGained (FocusChangeType)
{
    repaint();
}

void SectionHeader::focusLost (FocusChangeType)
{
    repaint();
}
} // namespace corvel::widgets
