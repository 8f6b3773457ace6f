#pragma once

#include "corvel/widgets/PerformanceControl.h"

namespace corvel::widgets
{
/** A bipolar wheel, -1 at the bottom to 1 at the top, that springs back to the centre when the
    mouse lets go (a pitch-bend wheel). A double-click centres it. */
class PerformanceWheel : public PerformanceControl
{
public:
    PerformanceWheel();

protected:
    float valueFromY (float y) const override;
    juce::String defaultValueText (float v) const override;
    void paintControlArea (juce::Graphics& g, juce::Rectangle<float> bounds, float band) override;
};
} // namespace corvel::widgets
