#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace vantrel::dsp
{
/** The engine's only view of the parameters: raw values and ranges by identifier. */
class VoiceParameterSource
{
public:
    virtual ~VoiceParameterSource() = default;

    /** The parameter's atomic raw (plain) value, or null when no parameter has this identifier. */
    virtual std::atomic<float>* getRawParameterValue (const juce::String& parameterID) const = 0;

    /** A copy of the parameter's range, or the fallback when no parameter has this identifier. */
    virtual juce::NormalisableRange<float> getParameterRange (const juce::String& parameterID,
                                                              juce::NormalisableRange<float> fallback) const = 0;
};

/** VoiceParameterSource over the processor's parameter tree; it owns nothing. */
class ApvtsVoiceParameterSource : public VoiceParameterSource
{
public:
    explicit ApvtsVoiceParameterSource (juce::AudioProcessorValueTreeState& tree) noexcept : parameters (tree) {}

    std::atomic<float>* getRawParameterValue (const juce::String& parameterID) const override;
    juce::NormalisableRange<float> getParameterRange (const juce::String& parameterID,
                                                      juce::NormalisableRange<float> fallback) const override;

private:
    juce::AudioProcessorValueTreeState& parameters;
};
} // namespace vantrel::dsp
