#include "ui/PresetFile.h"

#include "processor/StateFormat.h"

#include <filesystem>

namespace vantrel::ui
{
namespace
{
// The largest factory preset is a few tens of kilobytes; a megabyte leaves room for any pattern.
constexpr size_t maxPresetFileBytes = 1024 * 1024;
} // namespace

FileRead readRegularFile (const juce::File& file, size_t maxBytes, juce::MemoryBlock& bytes, juce::String& problem)
{
    std::error_code error;
    const auto status = std::filesystem::status (file.getFullPathName().toStdString(), error);
    if (status.type() == std::filesystem::file_type::not_found)
        return FileRead::missing;
    if (error || status.type() != std::filesystem::file_type::regular)
    {
        problem = "is not a regular file";
        return FileRead::refused;
    }

    juce::FileInputStream stream (file);
    if (! stream.openedOk())
    {
        problem = "cannot be opened";
        return FileRead::refused;
    }
    bytes.reset();
    if (stream.readIntoMemoryBlock (bytes, (ssize_t) maxBytes + 1) > maxBytes)
    {
        problem = "is larger than " + juce::String ((juce::int64) maxBytes) + " bytes";
        return FileRead::refused;
    }
    return FileRead::done;
}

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
