/*
 * Shared mouse, keyboard and painting code for the performance controls; each kind supplies
 * valueFromY and paintControlArea, and may supply defaultValueText. A press opens the gesture,
 * drags follow the pointer's height, and a release may return the value to 0 before it closes the
 * gesture. So the values a drag reports arrive between onGestureStart and onGestureEnd. Every
 * change, from mouse or keys, goes through setValue.
 */
#include "corvel/widgets/PerformanceControl.h"

#include "corvel/widgets/Theme.h"
#include "corvel/widgets/Typography.h"

namespace corvel::widgets
{
PerformanceControl::PerformanceControl (const Behaviour& b)
    : label (b.label), minimum (b.minimum), maximum (b.maximum), zeroOnRelease (b.zeroOnRelease),
      zeroOnDoubleClick (b.zeroOnDoubleClick)
{
    setSize (b.width, b.height);
    setMouseCursor (b.cursor);
    setWantsKeyboardFocus (true);
    setTitle (b.accessibleTitle);
}

PerformanceControl::~PerformanceControl() = default;

void PerformanceControl::setValue (float newValue, bool notify)
{
    // Clamping comes before the comparison, so a request past an end lands on the end and is
    // dropped if the value is already there: 1.3 on a 0..1 slider already at 1 notifies nobody.
    const auto clamped = juce::jlimit (minimum, maximum, newValue);
    if (juce::approximatelyEqual (clamped, value))
        return;

    value = clamped;
    repaint();
    // With notify false the owner can set the value from outside without the change coming back to
    // it.
    if (notify && onValueChange)
        onValueChange (value);
}

void PerformanceControl::setLabel (juce::String newLabel)
{
    label = std::move (newLabel);
    setTitle (label);
    setHelpText (label);
    repaint();
}

void PerformanceControl::setValueFormatter (std::function<juce::String (float)> formatter)
{
    valueFormatter = std::move (formatter);
    repaint();
}

juce::String PerformanceControl::getValueText() const
{
    // An empty std::function tests false, so setting an empty formatter falls back to
    // defaultValueText.
    return valueFormatter ? valueFormatter (value) : defaultValueText (value);
}

juce::String PerformanceControl::defaultValueText (float v) const
{
    // Hundredths of the value, rounded: 0.456 shows as 46.
    return juce::String (juce::roundToInt (v * 100.0f));
}

void PerformanceControl::applyPointer (const juce::MouseEvent& e)
{
    setValue (valueFromY (e.position.y), true);
}

void PerformanceControl::mouseDown (const juce::MouseEvent& e)
{
    grabKeyboardFocus();
    // The gesture opens before the first value is applied, so the owner receives that value inside
    // it. The focus lets the arrow keys work right after a click.
    dragging = true;
    if (onGestureStart)
        onGestureStart();
    applyPointer (e);
}

void PerformanceControl::mouseDrag (const juce::MouseEvent& e)
{
    if (dragging)
        applyPointer (e);
}

void PerformanceControl::mouseUp (const juce::MouseEvent&)
{
    // A release with no press of its own closes no gesture; onGestureEnd is only reached after
    // mouseDown has set dragging.
    if (! dragging)
        return;

    // The return to rest belongs to the gesture: it is reported before the gesture ends.
    if (zeroOnRelease)
        setValue (0.0f, true);
    // Cleared before onGestureEnd, so isDragging is false inside the callback; the repaint returns
    // the value text to its muted colour.
    dragging = false;
    if (onGestureEnd)
        onGestureEnd();
    repaint();
}

void PerformanceControl::mouseEnter (const juce::MouseEvent&)
{
    hover = true;
    repaint();
}

void PerformanceControl::mouseExit (const juce::MouseEvent&)
{
    hover = false;
    repaint();
}

void PerformanceControl::mouseDoubleClick (const juce::MouseEvent&)
{
    if (zeroOnDoubleClick)
        setValue (0.0f, true);
}

bool PerformanceControl::keyPressed (const juce::KeyPress& key)
{
    // Arrow keys step 0.05 in value units, so the wheel needs 20 presses to go from 0 to 1. Space
    // and return set 0 whatever the zero flags say. None of these keys opens a gesture.
    if (key.isKeyCode (juce::KeyPress::upKey))
        setValue (value + 0.05f, true);
    else if (key.isKeyCode (juce::KeyPress::downKey))
        setValue (value - 0.05f, true);
    else if (key.isKeyCode (juce::KeyPress::spaceKey) || key.isKeyCode (juce::KeyPress::returnKey))
        setValue (0.0f, true);
    else
        return false;
    return true;
}

void PerformanceControl::focusGained (FocusChangeType)
{
    repaint();
}

void PerformanceControl::focusLost (FocusChangeType)
{
    repaint();
}

void PerformanceControl::paint (juce::Graphics& g)
{
    const auto& theme = Theme::current();
    const auto bounds = getLocalBounds().toFloat();
    const auto band = juce::jmin (bounds.getHeight(), 24.0f);

    g.setColour (theme.colour (ColourRole::surfacePanel));
    g.fillRoundedRectangle (bounds, 2.0f);

    // Inset by half a pixel so the stroke falls on whole pixels; jmax keeps an empty component
    // from getting a negative size.
    const juce::Rectangle<float> outline (bounds.getX() + 0.5f, bounds.getY() + 0.5f,
                                          juce::jmax (0.0f, bounds.getWidth() - 1.0f),
                                          juce::jmax (0.0f, bounds.getHeight() - 1.0f));
    const auto focused = hasKeyboardFocus (false);
    g.setColour (theme.colour (focused ? ColourRole::borderFocus : ColourRole::borderSubtle));
    g.drawRoundedRectangle (outline, 2.0f, focused ? 2.0f : 1.0f);

    typography::drawText (g, TextStyle::bodySmall, getValueText(), bounds.withHeight (band),
                          theme.colour (dragging ? ColourRole::textPrimary : ColourRole::textMuted),
                          juce::Justification::centred);
    typography::drawText (g, TextStyle::label, label,
                          { bounds.getX(), bounds.getBottom() - band, bounds.getWidth(), band },
                          theme.colour (hover ? ColourRole::textPrimary : ColourRole::textMuted),
                          juce::Justification::centred);

    paintControlArea (g, bounds, band);
}
juce::Rectangle<float> PerformanceControl::paintTrack (juce::Graphics& g, juce::Rectangle<float> bounds, float band)
{
    // The track starts 4 px below the value text band and sits 11 px in from each side. Its height
    // is the space left, minus up to 24 px. With 44 x 96 and a 24 px band, space is 64, so the
    // track starts at y 28 and is 22 px wide and 40 px tall.
    const auto space = juce::jmax (0.0f, bounds.getHeight() - band - 8.0f);
    const juce::Rectangle<float> track (bounds.getX() + 11.0f, bounds.getY() + band + 4.0f,
                                        juce::jmax (0.0f, bounds.getWidth() - 22.0f), space - juce::jmin (space, 24.0f));
    g.setColour (Theme::current().colour (ColourRole::borderSubtle).withAlpha (0.45f));
    g.fillRoundedRectangle (track, 2.0f);
    return track;
}
} // namespace corvel::widgets
