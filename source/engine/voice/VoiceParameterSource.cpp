/*
 * Forwards both lookups to the processor's parameter tree, so the engine reads raw values and
 * ranges without holding the tree itself.
 */
#include "engine/voice/VoiceParameterSource.h"

namespace vantrel::dsp
{
std::atomic<float>* ApvtsVoiceParameterSource::getRawParameterValue (const juce::String& parameterID) const
{
    return parameters.getRawParameterValue (parameterID);
}

juce::NormalisableRange<float> ApvtsVoiceParameterSource::getParameterRange (const juce::String& parameterID,
                                                                             juce::NormalisableRange<float> fallback) const
{
    // An unknown identifier yields the caller's fallback range rather than a null result.
    if (auto* parameter = parameters.getParameter (parameterID))
        return parameter->getNormalisableRange();

    return fallback;
}
} // namespace vantrel::dsp
