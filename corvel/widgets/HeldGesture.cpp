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
} // namespace corvel::widgets
