#include "processor/RawValuePublishing.h"

#include <cmath>

namespace vantrel
{
void publishRawValue (juce::RangedAudioParameter& parameter, std::atomic<float>* raw, float normalisedValue)
{
    constexpr auto relaxed = std::memory_order_relaxed;
    const auto target = std::isfinite (normalisedValue) ? juce::jlimit (0.0f, 1.0f, normalisedValue) : 0.0f;

    // Nothing moved since the parameter last told everyone (a controller went there and back).
    if (parameter.getValue() == target)
        return;

    // The parameter tree caches the plain value in the very raw value the audio thread already
    // wrote, and drops an update to a value equal to its cache: it would then neither call its
    // listeners nor store the value, and the next saved state would bring the old value back.
    // Offsetting the raw value by the smallest step (inaudible, and replaced at once by the update)
    // makes the tree see the change.
    parameter.setValue (target);
    if (raw != nullptr)
    {
        const auto expected = parameter.convertFrom0to1 (parameter.getValue());
        if (raw->load (relaxed) == expected)
            raw->store (std::nextafter (expected, expected + 1.0f), relaxed);
    }

    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (target);
    parameter.endChangeGesture();
}
} // namespace vantrel
