/*
 * A unipolar kind of PerformanceControl: its 0..1 behaviour keeps the value on release, the
 * pointer height maps linearly, and a fill rises from the track's bottom.
 */
#include "corvel/widgets/PerformanceSlider.h"

#include "corvel/widgets/Theme.h"

namespace corvel::widgets
{
namespace
{
PerformanceControl::Behaviour sliderBehaviour()
{
    PerformanceControl::Behaviour b; // 0..1, stays where it is let go
    b.zeroOnDoubleClick = true;
    b.label = "MOD";
    b.accessibleTitle = "Performance slider";
    return b;
}
} // namespace

PerformanceSlider::PerformanceSlider() : PerformanceControl (sliderBehaviour()) {}

float PerformanceSlider::valueFromY (float y) const
{
    const auto h = static_cast<float> (getHeight());
    // A component of one pixel or less gives no span, so the value stays where it is.
    if (h <= 1.0f)
        return getValue();
    // The mapping spans the whole component, not the track. In 97 px, y 0 gives 1, y 48 gives 0.5
    // and y 96 gives 0.
    return 1.0f - y / (h - 1.0f);
}

void PerformanceSlider::paintControlArea (juce::Graphics& g, juce::Rectangle<float> bounds, float band)
{
    const auto& theme = Theme::current();
    const auto track = paintTrack (g, bounds, band);
    const auto t = track.getHeight();

    const auto fillHeight = t * getValue();
    g.setColour (isDragging() ? theme.colour (ColourRole::accentLive)
                              : theme.colour (ColourRole::accentDisplay).withAlpha (0.85f));
    g.fillRoundedRectangle (track.withTop (track.getBottom() - fillHeight), 2.0f);
}
} // namespace corvel::widgets
