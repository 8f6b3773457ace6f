/*
 * Maps pointer travel since the press onto one parameter's normalised value, with begin opening a
 * held host gesture and end closing it.
 */
#include "corvel/widgets/ParamDragGesture.h"

namespace corvel::widgets
{
void ParamDragGesture::begin (juce::Point<int> position)
{
    if (parameter == nullptr)
        return;

    start = position;
    startValue = static_cast<double> (parameter->getValue());

    active = true;
    held.begin (parameter);
}

void ParamDragGesture::drag (juce::Point<int> position)
{
    if (! active || parameter == nullptr)
        return;

    const auto delta = horizontal ? position.x - start.x : start.y - position.y;
    const auto scale = pixelsPerUnit > 0.0 ? pixelsPerUnit : 1.0;
    // With 200 pixels per unit and a start of 0.5, 50 pixels right gives 0.75; 200 pixels right
    // clamps at 1.
    const auto value = juce::jlimit (0.0, 1.0, startValue + static_cast<double> (delta) / scale);
    parameter->setValueNotifyingHost (static_cast<float> (value));
}

void ParamDragGesture::end()
{
    if (! active)
        return;

    active = false;
    held.end();
}

void ParamDragGesture::setPixelsPerUnit (double pixels)
{
    pixelsPerUnit = pixels > 0.0 ? pixels : 1.0;
}
} // namespace corvel::widgets
