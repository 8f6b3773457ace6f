#pragma once

// The built Vantrel.vst3 loaded through the framework's VST3 hosting, as a host loads it, and our
// state block inside the host's saved state.

#include <juce_audio_processors/juce_audio_processors.h>

namespace vst3test
{
inline std::unique_ptr<juce::AudioPluginInstance> loadVst3 (double sampleRate = 48000.0, int blockSize = 512)
{
    // The binary sits at Vantrel.vst3/Contents/<arch>/Vantrel.so.
    const auto bundle = juce::File (VANTREL_VST3_BINARY).getParentDirectory().getParentDirectory().getParentDirectory();
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, bundle.getFullPathName());
    if (types.size() != 1)
        return nullptr;

    juce::String error;
    return format.createInstanceFromDescription (*types[0], sampleRate, blockSize, error);
}

inline juce::MemoryBlock stateOf (juce::AudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

/** Our state block inside a host's saved state (the wrapper appends data of its own after it). */
inline juce::MemoryBlock ourStateIn (const juce::MemoryBlock& hostState)
{
    const auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), static_cast<int> (hostState.getSize()));
    if (xml == nullptr || xml->getChildByName ("IComponent") == nullptr)
        return {};

    juce::MemoryBlock component;
    component.fromBase64Encoding (xml->getChildByName ("IComponent")->getAllSubText());
    if (component.getSize() < 9)
        return {};

    const auto textLength = juce::ByteOrder::littleEndianInt (static_cast<const char*> (component.getData()) + 4);
    const auto ourSize = juce::jmin (static_cast<size_t> (8 + textLength + 1), component.getSize());
    return juce::MemoryBlock (component.getData(), ourSize);
}
} // namespace vst3test
