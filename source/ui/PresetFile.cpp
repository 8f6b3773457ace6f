/*
 * Reads preset files into XML trees. readRegularFile fetches the bytes, capped at one megabyte,
 * and state::parseUtf8XmlSafely parses them. readPresetFile returns only the tree, or null.
 * checkPresetFile turns each outcome into a problem text for the user and keeps the tree only when
 * its root has the tag that state::ids::params names. presetFileDisplayName picks the name a file
 * shows.
 */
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
    // Every outcome other than done gives null, a too-large file included, and the problem text is
    // dropped.
    if (readRegularFile (file, maxPresetFileBytes, bytes, problem) != FileRead::done)
        return nullptr;
    return state::parseUtf8XmlSafely (bytes.getData(), bytes.getSize());
}

PresetFileCheck checkPresetFile (const juce::File& file)
{
    PresetFileCheck check;
    juce::MemoryBlock bytes;
    juce::String problem;
    // Each FileRead value has its own case, so the check returns early with a problem unless the
    // read is done.
    switch (readRegularFile (file, maxPresetFileBytes, bytes, problem))
    {
        case FileRead::done: break;
        case FileRead::tooLarge: check.problem = "File too large"; return check;
        // A missing, unopened or refused file all show the user the same text.
        case FileRead::missing:
        case FileRead::unopened:
        case FileRead::refused: check.problem = "File cannot be read"; return check;
    }
    check.root = state::parseUtf8XmlSafely (bytes.getData(), bytes.getSize());
    if (check.root == nullptr)
        check.problem = "Damaged preset file";
    else if (! check.root->hasTagName (state::ids::params().toString()))
        check.problem = "Not a preset";
    // A tree that parsed but has the wrong root is dropped too, so the caller gets exactly one of
    // a root or a problem.
    if (check.problem.isNotEmpty())
        check.root.reset();
    return check;
}

// The root is null for a file that failed the check; the file name is then used.
juce::String presetFileDisplayName (const juce::File& file, const juce::XmlElement* root)
{
    if (root != nullptr && root->hasAttribute (state::ids::displayName().toString()))
        return root->getStringAttribute (state::ids::displayName().toString());
    return file.getFileNameWithoutExtension();
}
} // namespace vantrel::ui
