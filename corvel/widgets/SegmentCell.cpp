#include "corvel/widgets/SegmentCell.h"

#include "corvel/widgets/SurfacePainter.h"
#include "corvel/widgets/Typography.h"

#include <cmath>

namespace corvel::widgets
{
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
    return juce::jmax (44, static_cast<int> (std::ceil (w)) + 24);
}

void SegmentCell::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto& theme = Theme::current();
    const auto b = getLocalBounds().toFloat();
    const bool on = getToggleState();
    const bool enabled = isEnabled();

    if (on)
        g.setColour (theme.colour (ColourRole::surfaceOverlay));
    else
        g.setColour (theme.colour (ColourRole::surfaceRaised).withMultipliedAlpha (highlighted ? 1.0f : 0.65f));
    g.fillRoundedRectangle (b, 2.0f);

    if (down)
    {
        g.setColour (juce::Colours::black.withAlpha (0.16f));
        g.fillRoundedRectangle (b, 2.0f);
    }

    const juce::Rectangle<float> outline (b.getX() + 0.5f, b.getY() + 0.5f, juce::jmax (0.0f, b.getWidth() - 1.0f),
                                          juce::jmax (0.0f, b.getHeight() - 1.0f));
    if (on)
        g.setColour (theme.colour (ColourRole::textPrimary).withAlpha (0.78f));
    else
        g.setColour (theme.colour (ColourRole::borderSubtle).withAlpha (highlighted ? 0.85f : 0.55f));
    g.drawRoundedRectangle (outline, 2.0f, 1.0f);

    if (! enabled)
    {
        g.setColour (theme.colour (ColourRole::controlFillInactive));
        g.fillRoundedRectangle (b, 2.0f);
    }
    else
    {
        paint::drawFocusRingIfFocused (g, b, *this, paint::FocusShape::roundedRectangle, 2.0f);
    }

    ColourRole textRole = ColourRole::textMuted;
    if (! enabled)
        textRole = ColourRole::textDisabled;
    else if (on || highlighted)
        textRole = ColourRole::textPrimary;
    typography::drawText (g, TextStyle::eyebrow, getButtonText(), b, theme.colour (textRole),
                          juce::Justification::centred);
}
} // namespace corvel::widgets
