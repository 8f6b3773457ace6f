#include "processor/MidiLearnMap.h"

#include <cmath>

namespace vantrel
{
namespace
{
constexpr auto relaxed = std::memory_order_relaxed;
}

MidiLearnMap::MidiLearnMap()
{
    for (auto& binding : ccToParameter)
        binding.store (-1, relaxed);
}

void MidiLearnMap::attach (const std::vector<juce::RangedAudioParameter*>& parameters,
                           const std::vector<std::atomic<float>*>& rawValues)
{
    jassert (parameters.size() == rawValues.size());
    parameterList = &parameters;
    rawValueList = &rawValues;
    numParameters = static_cast<int> (juce::jmin (parameters.size(), rawValues.size()));

    learnedValues = std::make_unique<std::atomic<float>[]> (static_cast<size_t> (numParameters));
    learnedPending = std::make_unique<std::atomic<bool>[]> (static_cast<size_t> (numParameters));
    for (int i = 0; i < numParameters; ++i)
    {
        learnedValues[static_cast<size_t> (i)].store (0.0f, relaxed);
        learnedPending[static_cast<size_t> (i)].store (false, relaxed);
    }
}

//==============================================================================
void MidiLearnMap::arm (int parameterIndex) noexcept
{
    pendingLearn.store (isParameterIndex (parameterIndex) ? parameterIndex : -1, relaxed);
}

int MidiLearnMap::getBinding (int controller) const noexcept
{
    if (controller < 0 || controller >= numControllers)
        return -1;
    const auto index = ccToParameter[static_cast<size_t> (controller)].load (relaxed);
    return isParameterIndex (index) ? index : -1;
}

bool MidiLearnMap::bind (int controller, int parameterIndex) noexcept
{
    if (controller < 0 || controller >= numControllers || (parameterIndex != -1 && ! isParameterIndex (parameterIndex)))
        return false;
    ccToParameter[static_cast<size_t> (controller)].store (parameterIndex, relaxed);
    return true;
}

void MidiLearnMap::unbindAll() noexcept
{
    for (auto& binding : ccToParameter)
        binding.store (-1, relaxed);
}

//==============================================================================
void MidiLearnMap::handleController (int controller, int value) noexcept
{
    if (controller < 0 || controller >= numControllers)
        return;

    auto& binding = ccToParameter[static_cast<size_t> (controller)];

    // The first controller to arrive while armed wins; an older binding of it is replaced.
    const auto pending = pendingLearn.load (relaxed);
    if (isParameterIndex (pending))
    {
        binding.store (pending, relaxed);
        pendingLearn.store (-1, relaxed);
    }

    const auto p = binding.load (relaxed);
    if (! isParameterIndex (p))
        return;

    auto* parameter = (*parameterList)[static_cast<size_t> (p)];
    auto* raw = (*rawValueList)[static_cast<size_t> (p)];
    if (parameter == nullptr || raw == nullptr)
        return;

    const auto v = juce::jlimit (0.0f, 1.0f, static_cast<float> (value) / 127.0f);
    const auto plain = parameter->convertFrom0to1 (v); // skewed, stepped and snapped by the range
    const auto normalised = parameter->convertTo0to1 (plain);
    if (parameter->getValue() == normalised && raw->load (relaxed) == plain)
        return; // where the parameter is already: nothing moved

    raw->store (plain, relaxed);
    // The parameter's own value too (an atomic store): a state saved from now on holds the move,
    // whenever it is told.
    parameter->setValue (normalised);
    learnedValues[static_cast<size_t> (p)].store (normalised, relaxed);
    learnedPending[static_cast<size_t> (p)].store (true, std::memory_order_release);
}

//==============================================================================
void MidiLearnMap::publishLearnedValues (bool asEdits)
{
    for (int i = 0; i < numParameters; ++i)
        if (auto& pending = learnedPending[static_cast<size_t> (i)]; pending.load (relaxed) && pending.exchange (false, std::memory_order_acquire))
            publish (i, learnedValues[static_cast<size_t> (i)].load (relaxed), asEdits);
}

void MidiLearnMap::publish (int index, float normalisedValue, bool asEdit)
{
    auto* parameter = (*parameterList)[static_cast<size_t> (index)];
    auto* raw = (*rawValueList)[static_cast<size_t> (index)];
    if (parameter == nullptr)
        return;

    const auto target = std::isfinite (normalisedValue) ? juce::jlimit (0.0f, 1.0f, normalisedValue) : 0.0f;

    // The audio thread has already put the value in the parameter and in the raw value the
    // parameter tree caches, and the tree drops an update to a value equal to its cache: it would
    // then neither call its listeners nor store the value. Offsetting the raw value by the
    // smallest step (inaudible, and replaced at once by the update) makes the tree see the change.
    parameter->setValue (target);
    if (raw != nullptr)
    {
        const auto expected = parameter->convertFrom0to1 (parameter->getValue());
        if (raw->load (relaxed) == expected)
            raw->store (std::nextafter (expected, expected + 1.0f), relaxed);
    }

    if (asEdit)
        parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (target);
    if (asEdit)
        parameter->endChangeGesture();
}
} // namespace vantrel
