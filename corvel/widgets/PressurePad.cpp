/*
 * Configures a PerformanceControl as a 0 to 1 pad that drops back to 0 when the mouse lets go,
 * with its value taken from the pointer's height. It also paints the pad's face: an inset frame, a
 * crosshair, a fill rising from the bottom and a dot whose height and size follow the value.
 * padBehaviour fixes the range, the release and double-click rules, the label, the 96 x 96 size
 * and the cursor. paintControlArea lays its drawing out below the band height it is given.
 */
#include "corvel/widgets/PressurePad.h"

#include "corvel/widgets/Theme.h"

namespace corvel::widgets
{
namespace
{
PerformanceControl::Behaviour padBehaviour()
{
    PerformanceControl::Behaviour b;
    b.minimum = 0.0f;
    b.maximum = 1.0f;
    b.zeroOnRelease = true;
    b.zeroOnDoubleClick = false;
    b.label = "PRESS";
    b.accessibleTitle = "Pressure pad";
    b.width = 96;
    b.height = 96;
    b.cursor = juce::MouseCursor::DraggingHandCursor;
    return b;
}
} // namespace

PressurePad::PressurePad() : PerformanceControl (padBehaviour()) {}

// The top pixel row gives 1 and the bottom row (y = h - 1) gives 0. In a 96 px pad, y 47.5 gives
// 0.5. The result is not clamped. A height of 1 px or less keeps the current value instead of
// dividing by zero or less.
float PressurePad::valueFromY (float y) const
{
    const auto h = static_cast<float> (getHeight());
    if (h <= 1.0f)
        return getValue();
    return 1.0f - y / (h - 1.0f);
}

void PressurePad::paintControlArea (juce::Graphics& g, juce::Rectangle<float> bounds, float band)
{
    const auto& theme = Theme::current();
    const auto x = bounds.getX();
    const auto y = bounds.getY();
    const auto w = bounds.getWidth();
    const auto h = bounds.getHeight();
    const auto secondary = theme.colour (ColourRole::accentSecondary);

    g.setColour (secondary.withAlpha (0.35f));
    g.drawRoundedRectangle (juce::Rectangle<float> (x + 3.5f, y + 3.5f, juce::jmax (0.0f, w - 7.0f),
                                                    juce::jmax (0.0f, h - 7.0f)),
                            2.0f, 1.0f);

    // The area is inset 8 px on each side, starts 2 px below the band, and leaves up to 24 px free
    // at the bottom. Example: 96 x 96 with a band of 20 gives a width of 80 and a height of 72 -
    // 24 = 48.
    const auto a = juce::jmax (0.0f, w - 16.0f);
    const auto space = juce::jmax (0.0f, h - band - 4.0f);
    const auto A = space - juce::jmin (space, 24.0f);
    const juce::Rectangle<float> area (x + 8.0f, y + band + 2.0f, a, A);

    g.setColour (theme.colour (ColourRole::borderSubtle).withAlpha (0.35f));
    g.fillRect (juce::Rectangle<float> (area.getX(), area.getCentreY() - 0.5f, area.getWidth(), 1.0f));
    g.fillRect (juce::Rectangle<float> (area.getCentreX() - 0.5f, area.getY(), 1.0f, area.getHeight()));

    const auto v = getValue();
    const auto held = isDragging();
    // The fill is skipped at exactly 0. It rises v times the area height less 6 px from 3 px above
    // the area's floor, and it is stronger while dragging.
    if (v > 0.0f)
    {
        const auto D = juce::jmax (0.0f, A - 6.0f);
        const auto bottom = area.getY() + 3.0f + D;
        g.setColour (secondary.withAlpha (held ? 0.34f : 0.22f));
        g.fillRoundedRectangle (juce::Rectangle<float> (x + 11.0f, bottom - v * D, juce::jmax (0.0f, a - 6.0f), v * D),
                                2.0f);
    }

    // The dot grows from a 6 px radius at 0 to 22 px at 1, and moves from the area's bottom at 0
    // to its top at 1.
    const auto radius = 6.0f + 16.0f * v;
    const juce::Point<float> centre (area.getCentreX(), area.getY() + A * (1.0f - v));
    g.setColour (held ? theme.colour (ColourRole::accentLive) : secondary);
    g.fillEllipse (juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre));
}
} // namespace corvel::widgets
