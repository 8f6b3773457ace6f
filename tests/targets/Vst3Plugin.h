#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace vantrel::test
{
/** The built Vantrel.vst3 bundle (the binary sits at Vantrel.vst3/Contents/<arch>/Vantrel.so). */
inline juce::File vst3Bundle()
{
    return juce::File (VANTREL_VST3_BINARY).getParentDirectory().getParentDirectory().getParentDirectory();
}

/** Vantrel.vst3 loaded through the framework's VST3 hosting, as a host loads it; null (with the
    reason) when it cannot be. */
inline std::unique_ptr<juce::AudioPluginInstance> loadVst3 (juce::String& error, double sampleRate = 48000.0,
                                                            int blockSize = 512)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, vst3Bundle().getFullPathName());
    if (types.size() != 1)
    {
        error = "expected one plug-in class in " + vst3Bundle().getFullPathName();
        return nullptr;
    }
    return format.createInstanceFromDescription (*types[0], sampleRate, blockSize, error);
}
} // namespace vantrel::test
