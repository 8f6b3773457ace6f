#pragma once

#include "corvel/widgets/PerformanceControl.h"

namespace corvel::widgets
{
/** A unipolar pad, 0 to 1 with the pointer's height, that falls back to 0 when the mouse lets go
    (channel pressure played with the mouse). */
class PressurePad : public PerformanceControl
{
public:
    PressurePad();

protected:
    float valueFromY (float y) const override;
    void paintControlArea (juce::Graphics& g, juce::Rectangle<float> bounds, float band) override;
};
} // namespace corvel::widgets
