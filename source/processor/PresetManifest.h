#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace vantrel
{
/** One preset as the browser and the host programs see it: a factory entry of the manifest (id =
    its embedded file name) or a user preset file (id = the file's full path). */
struct PresetEntry
{
    juce::String xml;
    juce::String displayName;
    bool flagship = false;
    juce::String description;
    std::vector<juce::String> tryThis;
    std::vector<juce::String> tags;
    std::vector<std::pair<juce::String, juce::String>> signature; // {label, value}, 0 or 6 lines
    juce::String previewSrc;
    bool available = true;
};

struct ManifestCategory
{
    juce::String id;
    juce::String name;
    int displayCount = 0;
    std::vector<PresetEntry> presets;
};

struct PresetManifest
{
    std::vector<ManifestCategory> categories;
};

/** True when an embedded preset resource of that resource name exists with some bytes. */
using PresetResourceCheck = std::function<bool (const juce::String& resourceName)>;

/** The embedded resource name of a preset file name: every "." becomes "_". */
juce::String presetResourceNameFor (const juce::String& fileName);

/** Parses manifest text. Problems are logged one line each with the prefix "preset manifest: ";
    a missing or empty text, text that does not parse or a wrong root give an empty manifest.
    Availability of each entry is asked of hasResource (the embedded resources by default). */
PresetManifest parsePresetManifest (const char* data, int size, const PresetResourceCheck& hasResource = {});

/** The embedded manifest ("manifest_xml"), parsed. */
PresetManifest loadPresetManifest();

std::vector<const PresetEntry*> flattenPresetManifest (const PresetManifest& manifest);
const PresetEntry* findManifestPreset (const PresetManifest& manifest, const juce::String& xml);
int countManifestPresets (const PresetManifest& manifest);

/** The embedded preset of that file name ("init_clean.xml"), parsed as untrusted XML; null when it
    is missing, empty or not XML. */
std::unique_ptr<juce::XmlElement> loadFactoryPresetXml (const juce::String& fileName);

/** The host's program list: the manifest's available entries in manifest order. Built once from a
    parsed manifest; an empty list still counts as one program, "Init". */
class FactoryProgramList
{
public:
    FactoryProgramList() = default;
    explicit FactoryProgramList (const PresetManifest& manifest);

    int size() const noexcept { return static_cast<int> (entries.size()); }
    int getNumPrograms() const noexcept { return juce::jmax (1, size()); }

    /** "Init" for an empty list, empty outside the list, else the entry's display name. */
    juce::String getProgramName (int index) const;

    /** The index a host request selects, clamped to the list; -1 when the list is empty. */
    int clampIndex (int index) const noexcept;

    /** Entry at a valid index, else null. */
    const PresetEntry* entryAt (int index) const noexcept;

    /** Index of the entry whose preset file has this name, or -1. */
    int indexOf (const juce::String& xmlFileName) const noexcept;

private:
    std::vector<PresetEntry> entries;
};

} // namespace vantrel
