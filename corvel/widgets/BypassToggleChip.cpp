/*
 * Binds a toggling Button to a switch parameter. A click flips the toggle state, and onClick then
 * writes 1 or 0 inside one gesture. The change comes back through the async listener on the
 * message thread, which resyncs the shown state and then calls onToggle. A missing parameter reads
 * as on and is never written.
 */
#include "corvel/widgets/BypassToggleChip.h"

#include "corvel/widgets/Theme.h"

namespace corvel::widgets
{
namespace
{
juce::Colour brighterBy (juce::Colour c, float amount)
{
    // Shrinks each channel's distance from white by a factor of 1 + amount and keeps alpha: 100 at
    // 0.18 becomes 255 − 155/1.18 ≈ 124.
    const auto lift = [amount] (juce::uint8 v)
    {
        return static_cast<juce::uint8> (
            juce::jlimit (0, 255, juce::roundToInt (255.0f - (255.0f - static_cast<float> (v)) / (1.0f + amount))));
    };
    return juce::Colour (lift (c.getRed()), lift (c.getGreen()), lift (c.getBlue()), c.getAlpha());
}

juce::Rectangle<float> sized (float x, float y, float w, float h)
{
    // Negative sizes become zero, so a chip smaller than its insets draws nothing there.
    return { x, y, juce::jmax (0.0f, w), juce::jmax (0.0f, h) };
}
} // namespace

BypassToggleChip::BypassToggleChip (juce::AudioProcessorValueTreeState& s, const juce::String& id,
                                    const juce::String& title, const juce::String& description)
    : juce::Button (title), state (&s), parameterId (id), parameter (s.getParameter (id))
{
    setClickingTogglesState (true);
    setTitle (title);
    setHelpText (description);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setWantsKeyboardFocus (true);
    setSize (24, 24);

    // Starts from the parameter's state without notifying the button's listeners.
    setToggleState (parameterIsOn(), juce::dontSendNotification);

    listener = AsyncParamListener::forComponent (s, { id }, *this, [] (BypassToggleChip& chip)
                                                 { chip.parameterChangedOnMessageThread(); });
    // Because clicking toggles the state, the state has already flipped when onClick runs, so
    // writeParameter writes the new one.
    onClick = [this] { writeParameter(); };
}

BypassToggleChip::~BypassToggleChip()
{
    // No parameter notification may reach a half-destroyed chip.
    listener.reset();
}

bool BypassToggleChip::parameterIsOn() const
{
    // Normalised values from 0.5 up count as on.
    return parameter == nullptr || parameter->getValue() >= 0.5f;
}

void BypassToggleChip::writeParameter()
{
    if (parameter == nullptr)
        return;

    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (getToggleState() ? 1.0f : 0.0f);
    parameter->endChangeGesture();
}

void BypassToggleChip::parameterChangedOnMessageThread()
{
    const bool on = parameterIsOn();
    // Shows the parameter's state quietly; the parameter already holds it, so nothing is written
    // back.
    setToggleState (on, juce::dontSendNotification);
    repaint();

    // The owner may rebuild its panel (and this chip) from here: nothing touches the chip after.
    if (auto callback = onToggle)
        callback (on);
}

void BypassToggleChip::paintButton (juce::Graphics& g, bool hovered, bool pressed)
{
    const auto& theme = Theme::current();
    const auto b = getLocalBounds().toFloat();
    const float x = b.getX(), y = b.getY(), w = b.getWidth(), h = b.getHeight();
    const bool on = getToggleState();
    const bool enabled = isEnabled();
    const bool focused = hasKeyboardFocus (false);
    const auto accent = theme.colour (ColourRole::accentPrimary);

    // Focus wins over the on state for the ring colour.
    juce::Colour ring;
    if (focused)
        ring = theme.colour (ColourRole::borderFocus);
    else if (on)
        ring = accent.withAlpha (hovered ? 0.92f : 0.74f);
    else
        ring = theme.colour (ColourRole::borderSubtle).withAlpha (hovered ? 0.82f : 0.56f);

    auto fill = on ? accent : theme.colour (ColourRole::surfaceOverlay);
    // The fill alpha is 0.34 when pressed, 0.28 (on) or 0.3 (off) when hovered, and 0.2 when idle;
    // disabled scales it by 0.45, so an idle disabled chip fills at 0.09.
    const float fillAlpha = pressed ? 0.34f : (hovered ? (on ? 0.28f : 0.3f) : 0.2f);
    fill = fill.withAlpha (fillAlpha * (enabled ? 1.0f : 0.45f));
    g.setColour (fill);
    g.fillEllipse (sized (x + 1.0f, y + 1.0f, w - 2.0f, h - 2.0f));

    if (on && (hovered || focused))
    {
        g.setColour (accent.withAlpha (hovered ? 0.16f : 0.1f));
        g.drawEllipse ({ x - 1.0f, y - 1.0f, w + 2.0f, h + 2.0f }, 2.0f);
    }

    g.setColour (ring);
    g.drawEllipse (sized (x + 1.5f, y + 1.5f, w - 3.0f, h - 3.0f), (hovered || pressed || focused) ? 2.0f : 1.0f);

    if (on)
    {
        g.setColour (accent.withAlpha (0.18f));
        g.fillEllipse (sized (x + 6.5f, y + 6.5f, w - 13.0f, h - 13.0f));
        g.setColour (theme.colour (ColourRole::surfaceRaised).withAlpha (0.32f));
        g.fillEllipse (sized (x + 9.0f, y + 9.0f, w - 18.0f, h - 18.0f));
    }

    juce::Colour glyph;
    if (! enabled)
        glyph = theme.colour (ColourRole::textDisabled);
    else if (on)
        glyph = accent;
    else
        glyph = brighterBy (theme.colour (ColourRole::textMuted), hovered ? 0.18f : 0.04f);

    // For the 24 x 24 chip, rx and ry are 6, the arc centres at x 12 and y 12.8, and the stem runs
    // from y 5.5 to 13.
    const float rx = juce::jmax (0.0f, w - 12.0f) * 0.5f;
    const float ry = juce::jmax (0.0f, h - 12.0f) * 0.5f;
    const float cx = x + 6.0f + rx;
    const float top = y + 6.0f;

    juce::Path power;
    // Angles count clockwise from the top, so the span from 0.7 to 2π − 0.7 leaves a gap at the
    // top for the stem.
    power.addCentredArc (cx, top + ry + 0.8f, rx, ry, 0.0f, 0.7f, juce::MathConstants<float>::twoPi - 0.7f, true);
    power.startNewSubPath (cx, top - 0.5f);
    power.lineTo (cx, top + ry + 1.0f);

    g.setColour (glyph);
    g.strokePath (power, juce::PathStrokeType (on ? 1.8f : 1.45f, juce::PathStrokeType::curved,
                                               juce::PathStrokeType::rounded));
}
} // namespace corvel::widgets
