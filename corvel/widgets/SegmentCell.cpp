/*
 * Paints one toggling segment button: a rounded fill and outline that show the on, hovered and
 * pressed states, then either a disabled veil or a focus ring, then the label. drawSign renders a
 * lone sign as strokes sized to the cell; any other label is drawn in the eyebrow style.
 * idealWidthFor measures the same style, so the constructor sizes the cell to its text.
 */
#include "corvel/widgets/SegmentCell.h"

#include "corvel/widgets/SurfacePainter.h"
#include "corvel/widgets/Typography.h"

#include <cmath>

namespace corvel::widgets
{
namespace
{
/** Draws a lone sign label ("+", "-", the minus sign or "±") as strokes sized to the cell and
    returns true; false for any other text. Set in the caption style a sign is a few pixels, and a
    minus can hardly be told from an empty cell. */
bool drawSign (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> cell, juce::Colour colour)
{
    // Anything but a single character becomes 0, which matches no sign; an empty label also
    // becomes 0.
    const auto c = text.length() == 1 ? text[0] : 0;
    const bool plus = c == '+', minus = c == '-' || c == 0x2212, plusMinus = c == 0xb1;
    if (! (plus || minus || plusMinus))
        return false;

    // The half-length of each arm is 20% of the cell's shorter side, held between 3.5 and 8; a
    // 44-by-44 cell gives 8.8, so 8, with a stroke of 2.88.
    const auto arm = juce::jlimit (3.5f, 8.0f, 0.2f * juce::jmin (cell.getWidth(), cell.getHeight()));
    const auto stroke = juce::jmax (2.0f, 0.36f * arm);
    const auto centre = cell.getCentre();
    g.setColour (colour);
    const auto bar = [&g, stroke] (juce::Point<float> middle, float halfLength, bool vertical)
    {
        const auto w = vertical ? stroke : 2.0f * halfLength, h = vertical ? 2.0f * halfLength : stroke;
        g.fillRoundedRectangle (juce::Rectangle<float> (w, h).withCentre (middle), stroke / 4.0f);
    };
    if (plusMinus)
    {
        // A plus over a bar as wide, the pair centred on the cell.
        const auto a = arm, gap = 1.5f * stroke;
        // The stack is a plus (2a), a gap and a bar (one stroke) tall, and top centres it; with a
        // = 8 and stroke 2.88 the stack is 23.2 tall, the cross sits 3.6 above the centre and the
        // lower bar 10.16 below it.
        const auto top = centre.y - (2.0f * a + gap + stroke) / 2.0f;
        const juce::Point<float> cross (centre.x, top + a);
        bar (cross, a, false);
        bar (cross, a, true);
        bar ({ centre.x, top + 2.0f * a + gap + stroke / 2.0f }, a, false);
        return true;
    }
    // A minus is the horizontal bar alone; a plus adds the vertical one.
    bar (centre, arm, false);
    if (plus)
        bar (centre, arm, true);
    return true;
}
} // namespace

SegmentCell::SegmentCell (const juce::String& buttonText) : juce::Button (buttonText)
{
    setButtonText (buttonText);
    setTitle (buttonText);
    setClickingTogglesState (true);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setWantsKeyboardFocus (true);
    setSize (idealWidthFor (buttonText), 44);
    repaint();
}

SegmentCell::~SegmentCell() = default;

int SegmentCell::idealWidthFor (const juce::String& text)
{
    const auto w = measureTextWidth (typography::font (TextStyle::eyebrow), text.toUpperCase());
    // Text measuring 37.3 gives 38 + 24 = 62; very short labels are held at 44.
    return juce::jmax (44, static_cast<int> (std::ceil (w)) + 24);
}

void SegmentCell::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto& theme = Theme::current();
    const auto b = getLocalBounds().toFloat();
    const bool on = getToggleState();
    const bool enabled = isEnabled();

    // An on cell gets the overlay fill at full strength; an off cell gets the raised fill at 65%
    // opacity unless hovered.
    if (on)
        g.setColour (theme.colour (ColourRole::surfaceOverlay));
    else
        g.setColour (theme.colour (ColourRole::surfaceRaised).withMultipliedAlpha (highlighted ? 1.0f : 0.65f));
    g.fillRoundedRectangle (b, 2.0f);

    if (down)
    {
        // Pressing darkens whichever fill was drawn with 16% black.
        g.setColour (juce::Colours::black.withAlpha (0.16f));
        g.fillRoundedRectangle (b, 2.0f);
    }

    // Inset by half a pixel so the 1-pixel stroke stays inside the bounds; clamped for cells
    // narrower or shorter than a pixel.
    const juce::Rectangle<float> outline (b.getX() + 0.5f, b.getY() + 0.5f, juce::jmax (0.0f, b.getWidth() - 1.0f),
                                          juce::jmax (0.0f, b.getHeight() - 1.0f));
    if (on)
        g.setColour (theme.colour (ColourRole::textPrimary).withAlpha (0.78f));
    else
        g.setColour (theme.colour (ColourRole::borderSubtle).withAlpha (highlighted ? 0.85f : 0.55f));
    g.drawRoundedRectangle (outline, 2.0f, 1.0f);

    // A disabled cell gets a veil instead of a focus ring, so the ring shows only on enabled
    // cells.
    if (! enabled)
    {
        g.setColour (theme.colour (ColourRole::controlFillInactive));
        g.fillRoundedRectangle (b, 2.0f);
    }
    else
    {
        paint::drawFocusRingIfFocused (g, b, *this, paint::FocusShape::roundedRectangle, 2.0f);
    }

    // Text colour goes by priority: disabled first, then on or hovered as primary, otherwise
    // muted.
    ColourRole textRole = ColourRole::textMuted;
    if (! enabled)
        textRole = ColourRole::textDisabled;
    else if (on || highlighted)
        textRole = ColourRole::textPrimary;
    // drawSign returns false for any label that is not a sign, which falls back to ordinary text.
    if (! drawSign (g, getButtonText(), b, theme.colour (textRole)))
        typography::drawText (g, TextStyle::eyebrow, getButtonText(), b, theme.colour (textRole),
                              juce::Justification::centred);
}
} // namespace corvel::widgets
