#include "corvel/widgets/PerformanceSlider.h"

#include "corvel/widgets/Theme.h"

namespace corvel::widgets
{
namespace
{
PerformanceControl::Behaviour sliderBehaviour()
{
    PerformanceControl::Behaviour b;
    b.minimum = 0.0f;
    b.maximum = 1.0f;
    b.zeroOnRelease = false;
    b.zeroOnDoubleClick = true;
    b.label = "MOD";
    b.accessibleTitle = "Performance slider";
    b.width = 44;
    b.height = 96;
    b.cursor = juce::MouseCursor::UpDownResizeCursor;
    return b;
}
} // namespace

PerformanceSlider::PerformanceSlider() : PerformanceControl (sliderBehaviour()) {}

float PerformanceSlider::valueFromY (float y) const
{
    const auto h = static_cast<float> (getHeight());
    if (h <= 1.0f)
        return getValue();
    return 1.0f - y / (h - 1.0f);
}

void PerformanceSlider::paintControlArea (juce::Graphics& g, juce::Rectangle<float> bounds, float band)
{
    const auto& theme = Theme::current();
    const auto space = juce::jmax (0.0f, bounds.getHeight() - band - 8.0f);
    const auto t = space - juce::jmin (space, 24.0f);
    const juce::Rectangle<float> track (bounds.getX() + 11.0f, bounds.getY() + band + 4.0f,
                                        juce::jmax (0.0f, bounds.getWidth() - 22.0f), t);

    g.setColour (theme.colour (ColourRole::borderSubtle).withAlpha (0.45f));
    g.fillRoundedRectangle (track, 2.0f);

    const auto fillHeight = t * getValue();
    g.setColour (isDragging() ? theme.colour (ColourRole::accentLive)
                              : theme.colour (ColourRole::accentDisplay).withAlpha (0.85f));
    g.fillRoundedRectangle (track.withTop (track.getBottom() - fillHeight), 2.0f);
}
} // namespace corvel::widgets
