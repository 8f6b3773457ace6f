#include "ui/PresetFile.h"

#include "processor/StateFormat.h"

namespace vantrel::ui
{
namespace
{
// The largest factory preset is a few tens of kilobytes; a megabyte leaves room for any pattern.
constexpr size_t maxPresetFileBytes = 1024 * 1024;
} // namespace

std::unique_ptr<juce::XmlElement> readPresetFile (const juce::File& file)
{
    juce::MemoryBlock bytes;
    juce::String problem;
    if (readRegularFile (file, maxPresetFileBytes, bytes, problem) != FileRead::done)
        return nullptr;
    return state::parseUtf8XmlSafely (bytes.getData(), bytes.getSize());
}

juce::String presetFileDisplayName (const juce::File& file, const juce::XmlElement* root)
{
    if (root != nullptr && root->hasAttribute (state::ids::displayName().toString()))
        return root->getStringAttribute (state::ids::displayName().toString());
    return file.getFileNameWithoutExtension();
}
} // namespace vantrel::ui
