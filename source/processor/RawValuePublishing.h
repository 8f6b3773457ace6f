#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace vantrel
{
/** Message thread: a parameter whose raw value the audio thread already set takes that value
    as a whole (its own value, the parameter tree, the listeners and the host, as one gesture). */
void publishRawValue (juce::RangedAudioParameter& parameter, std::atomic<float>* raw, float normalisedValue);
} // namespace vantrel
