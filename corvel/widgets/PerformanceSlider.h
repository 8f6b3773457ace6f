#pragma once

#include "corvel/widgets/PerformanceControl.h"

namespace corvel::widgets
{
/** A unipolar vertical slider, 0 at the bottom to 1 at the top, that stays where it is left
    (a modulation or velocity fader). A double-click returns it to 0. */
class PerformanceSlider : public PerformanceControl
{
public:
    PerformanceSlider();

protected:
    float valueFromY (float y) const override;
    void paintControlArea (juce::Graphics& g, juce::Rectangle<float> bounds, float band) override;
};
} // namespace corvel::widgets
