#include "corvel/widgets/HeldGesture.h"

#include <utility>

namespace corvel::widgets
{
void HeldGesture::begin (juce::AudioProcessorParameter* parameter)
{
    if (parameter == held)
        return;
    end();
    if (parameter == nullptr)
        return;
    held = parameter;
    parameter->beginChangeGesture();
}

void HeldGesture::end()
{
    if (auto* parameter = std::exchange (held, nullptr))
        parameter->endChangeGesture();
}

void endSliderDrag (juce::Slider& slider)
{
    // The slider takes any release while it drags; the event's own fields are not read.
    const auto now = juce::Time::getCurrentTime();
    const juce::MouseEvent release (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f,
                                    0.0f, 0.0f, &slider, &slider, now, {}, now, 1, false);
    slider.juce::Slider::mouseUp (release);
}
} // namespace corvel::widgets
