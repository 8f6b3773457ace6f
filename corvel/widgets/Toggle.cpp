/*
 * Configures a juce::Button as an on/off switch and draws it. The constructor makes clicks flip
 * the state. attachToParameter swaps in a framework button attachment that keeps the state and a
 * parameter in step. paintButton draws a dot, a label taken from the state texts or the button
 * text, and a focus ring.
 */
#include "corvel/widgets/Toggle.h"

#include "corvel/widgets/SurfacePainter.h"
#include "corvel/widgets/Typography.h"

namespace corvel::widgets
{
Toggle::Toggle (const juce::String& buttonText) : juce::Button (buttonText)
{
    setButtonText (buttonText);
    setTitle (buttonText);
    setTooltip (buttonText);
    setClickingTogglesState (true);
    setWantsKeyboardFocus (true);
}

Toggle::~Toggle()
{
    // Releases the binding in the destructor body, before the label strings and the base button
    // are destroyed.
    attachment.reset();
}

void Toggle::attachToParameter (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId)
{
    // The old binding goes first so that it cannot answer the new one's initial state change.
    attachment.reset();
    attachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (state, parameterId, *this);
}

void Toggle::setStateTexts (const juce::String& onText, const juce::String& offText)
{
    textWhileOn = onText;
    textWhileOff = offText;
    repaint();
}

void Toggle::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto& theme = Theme::current();
    const auto b = getLocalBounds().toFloat();
    const bool enabled = isEnabled();
    const bool on = getToggleState();

    // A disabled toggle draws its dot into a layer at 35% opacity, and that layer is closed before
    // the label is drawn.
    if (! enabled)
        g.beginTransparencyLayer (0.35f);

    // The dot is 12 pixels across, 6 pixels in from the left and centred vertically; in a box 24
    // high its top sits at 6.
    const juce::Rectangle<float> dot (b.getX() + 6.0f, b.getY() + b.getHeight() * 0.5f - 6.0f, 12.0f, 12.0f);
    if (on)
    {
        g.setColour (theme.colour (ColourRole::textPrimary));
        g.fillEllipse (dot);
    }
    else
    {
        const auto ring = theme.colour (ColourRole::borderSubtle);
        // Hovering raises the off ring from 85% to full alpha.
        g.setColour (ring.withMultipliedAlpha (highlighted ? 1.0f : 0.85f));
        g.drawEllipse (dot, 1.0f);
    }

    if (down)
    {
        // Pressing darkens the dot, filled or ringed, with an 18% black overlay.
        g.setColour (juce::Colours::black.withAlpha (0.18f));
        g.fillEllipse (dot);
    }

    // A disabled toggle fades its dot, not its label: the label keeps the muted text colour, which
    // the palette holds readable as a caption.
    if (! enabled)
        g.endTransparencyLayer();

    // The label starts 24 pixels in, or at the right edge of a box narrower than that.
    const auto inset = juce::jmin (b.getWidth(), 24.0f);
    const auto stateText = on ? textWhileOn : textWhileOff;
    // An empty state text falls back to the button text. The label is primary while enabled and
    // either on or hovered, and muted otherwise.
    typography::drawText (g, TextStyle::button, stateText.isNotEmpty() ? stateText : getButtonText(),
                          { b.getX() + inset, b.getY(), b.getWidth() - inset, b.getHeight() },
                          theme.colour (enabled && (on || highlighted) ? ColourRole::textPrimary : ColourRole::textMuted),
                          juce::Justification::centredLeft);

    // Only an enabled toggle shows the focus ring.
    if (enabled)
        paint::drawFocusRingIfFocused (g, b, *this, paint::FocusShape::roundedRectangle, 2.0f);
}
} // namespace corvel::widgets
