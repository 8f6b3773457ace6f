/*
 * A bipolar kind of PerformanceControl: its -1..1 behaviour returns to 0 on release and on a
 * double-click. Its text is signed hundredths. Painting adds a centre line, a bar from the centre
 * to the value and a handle at the value.
 */
#include "corvel/widgets/PerformanceWheel.h"

#include "corvel/widgets/Theme.h"

namespace corvel::widgets
{
namespace
{
PerformanceControl::Behaviour wheelBehaviour()
{
    PerformanceControl::Behaviour b;
    b.minimum = -1.0f;
    b.zeroOnRelease = true;
    b.zeroOnDoubleClick = true;
    b.label = "PITCH";
    b.accessibleTitle = "Performance wheel";
    return b;
}
} // namespace

PerformanceWheel::PerformanceWheel() : PerformanceControl (wheelBehaviour()) {}

float PerformanceWheel::valueFromY (float y) const
{
    const auto h = static_cast<float> (getHeight());
    if (h <= 1.0f)
        return 0.0f;
    // In 97 px, y 0 gives 1, y 48 gives 0 and y 96 gives -1; setValue clamps heights beyond these.
    return 1.0f - 2.0f * y / (h - 1.0f);
}

juce::String PerformanceWheel::defaultValueText (float v) const
{
    const auto n = juce::roundToInt (v * 100.0f);
    // A plus sign is added only once the value rounds to at least 1, so 0.004 shows as 0. Negative
    // values already carry their minus.
    return n >= 1 ? "+" + juce::String (n) : juce::String (n);
}

void PerformanceWheel::paintControlArea (juce::Graphics& g, juce::Rectangle<float> bounds, float band)
{
    const auto& theme = Theme::current();
    const auto track = paintTrack (g, bounds, band);
    const auto t = track.getHeight();

    const auto c = track.getCentreY();
    g.setColour (theme.colour (ColourRole::textMuted).withAlpha (0.65f));
    g.fillRect (juce::Rectangle<float> (track.getX() - 4.0f, c - 0.5f, track.getWidth() + 8.0f, 1.0f));

    // Half the track height per unit above or below the centre: 1 reaches the top edge, -1 the
    // bottom edge and 0 the centre.
    const auto p = c - t * getValue() / 2.0f;
    const auto held = isDragging();
    g.setColour (held ? theme.colour (ColourRole::accentPrimary).withAlpha (0.55f)
                          : theme.colour (ColourRole::accentDisplay).withAlpha (0.32f));
    // jmin and abs let the bar grow from the centre in either direction.
    g.fillRoundedRectangle (juce::Rectangle<float> (track.getX(), juce::jmin (c, p), track.getWidth(), std::abs (c - p)),
                            2.0f);

    g.setColour (theme.colour (held ? ColourRole::accentLive : ColourRole::accentDisplay));
    // The handle is 8 px tall, centred on p, and reaches 6 px past the track on each side.
    g.fillRoundedRectangle (juce::Rectangle<float> (bounds.getX() + 5.0f, p - 4.0f, track.getWidth() + 12.0f, 8.0f),
                            2.0f);
}
} // namespace corvel::widgets
