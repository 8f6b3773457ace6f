/*
 * Reads the embedded preset manifest XML into categories of preset entries and offers lookups over
 * the result. parsePresetManifest checks the root element, then parseCategory and parsePreset fill
 * in each category and entry. Each missing attribute or unexpected signature count is logged as
 * its own line, and an entry whose xml resource cannot be found is marked unavailable but still
 * kept. FactoryProgramList copies only the available entries into one flat, index-addressed list.
 * The pointers returned by flattenPresetManifest and findManifestPreset point into the manifest
 * passed in, so they are valid only while that manifest lives unchanged.
 */
#include "processor/PresetManifest.h"

#include "processor/EmbeddedResources.h"
#include "processor/StateFormat.h"

namespace vantrel
{
namespace
{
// A signature block should hold either no pairs or exactly this many; any other count is logged,
// but the pairs are kept.
constexpr int expectedSignaturePairs = 6;

// One line per problem, also when a damaged attribute quoted in it holds line breaks.
void logLine (const juce::String& line)
{
    juce::Logger::writeToLog ("preset manifest: " + line.replaceCharacters ("\r\n", "  "));
}

bool embeddedResourceExists (const juce::String& resourceName)
{
    int size = 0;
    // A resource that is found with zero size counts as missing.
    return findEmbeddedResource (resourceName.toRawUTF8(), size) != nullptr && size > 0;
}

/** Comma- or semicolon-separated tags, trimmed, added when not empty and not yet present. */
void addTagList (std::vector<juce::String>& tags, const juce::String& list);

void addTag (std::vector<juce::String>& tags, const juce::String& tag)
{
    const auto trimmed = tag.trim();
    // The duplicate check is exact and case-sensitive after trimming, so "Warm" and "warm" are
    // both kept.
    if (trimmed.isNotEmpty() && std::find (tags.begin(), tags.end(), trimmed) == tags.end())
        tags.push_back (trimmed);
}

void addTagList (std::vector<juce::String>& tags, const juce::String& list)
{
    juce::StringArray pieces;
    // Semicolons become commas so that both separators split the same way; for example, "warm;
    // bass" yields "warm" and "bass" once addTag trims them.
    pieces.addTokens (list.replaceCharacter (';', ','), ",", {});
    for (const auto& piece : pieces)
        addTag (tags, piece);
}

PresetEntry parsePreset (const juce::XmlElement& element, const PresetResourceCheck& hasResource)
{
    PresetEntry entry;
    entry.xml = element.getStringAttribute ("xml");
    entry.displayName = element.getStringAttribute ("displayName");
    entry.flagship = element.getBoolAttribute ("flagship", false);

    if (entry.xml.isEmpty())
        logLine ("entry '" + entry.displayName + "' missing xml attribute");
    if (entry.displayName.isEmpty())
        logLine ("entry with xml='" + entry.xml + "' missing displayName attribute");

    if (auto* description = element.getChildByName ("description"))
        entry.description = description->getAllSubText().trim();

    if (auto* tryThis = element.getChildByName ("tryThis"))
        for (auto* action : tryThis->getChildWithTagNameIterator ("action"))
            if (const auto text = action->getAllSubText().trim(); text.isNotEmpty())
                entry.tryThis.push_back (text);

    // Tags from the attribute come first. Child <tag> elements follow, with a name attribute
    // preferred over the element's text. The <tags> text is split as a list only when there are no
    // <tag> children.
    addTagList (entry.tags, element.getStringAttribute ("tags"));
    if (auto* tags = element.getChildByName ("tags"))
    {
        bool anyTagElement = false;
        for (auto* tag : tags->getChildWithTagNameIterator ("tag"))
        {
            anyTagElement = true;
            addTag (entry.tags, tag->hasAttribute ("name") ? tag->getStringAttribute ("name") : tag->getAllSubText());
        }
        if (! anyTagElement)
            addTagList (entry.tags, tags->getAllSubText());
    }

    if (auto* signature = element.getChildByName ("signature"))
    {
        // Pairs keep their document order; a missing label or value attribute becomes an empty
        // string.
        for (auto* pair : signature->getChildWithTagNameIterator ("pair"))
            entry.signature.emplace_back (pair->getStringAttribute ("label"), pair->getStringAttribute ("value"));

        const auto count = static_cast<int> (entry.signature.size());
        // Example: three pairs produce a log line, while zero or six pass silently.
        if (count != 0 && count != expectedSignaturePairs)
            logLine ("'" + entry.displayName + "' has " + juce::String (count) + " signature pairs (expected 0 or "
                     + juce::String (expectedSignaturePairs) + ")");
    }

    if (auto* preview = element.getChildByName ("preview"))
        entry.previewSrc = preview->getStringAttribute ("src");

    // An entry with no xml is unavailable without consulting hasResource. Otherwise
    // "init_clean.xml" is checked under the resource name "init_clean_xml".
    entry.available = entry.xml.isNotEmpty() && hasResource (presetResourceNameFor (entry.xml));
    if (! entry.available)
        logLine ("referenced xml '" + entry.xml + "' not available " + juce::String::fromUTF8 ("\xe2\x80\x94")
                 + " entry '" + entry.displayName + "' marked unavailable");

    return entry;
}

ManifestCategory parseCategory (const juce::XmlElement& element, const PresetResourceCheck& hasResource)
{
    ManifestCategory category;
    category.id = element.getStringAttribute ("id");
    category.name = element.getStringAttribute ("name");
    // 0 is the fallback value passed to state::integerFrom.
    category.displayCount = state::integerFrom (element.getStringAttribute ("displayCount"), 0);

    if (category.id.isEmpty())
        logLine ("category missing id");
    if (category.name.isEmpty())
        logLine ("category '" + category.id + "' missing name");

    for (auto* preset : element.getChildWithTagNameIterator ("preset"))
        category.presets.push_back (parsePreset (*preset, hasResource));

    return category;
}
} // namespace

juce::String presetResourceNameFor (const juce::String& fileName)
{
    // Every dot becomes an underscore, so "a.b.xml" maps to "a_b_xml"; the same mapping is used
    // for both the availability check and loading.
    return fileName.replaceCharacter ('.', '_');
}

PresetManifest parsePresetManifest (const char* data, int size, const PresetResourceCheck& hasResource)
{
    if (data == nullptr || size <= 0)
    {
        logLine ("manifest_xml not embedded in BinaryData");
        // Every failure path returns an empty manifest with no categories instead of throwing.
        return {};
    }

    const auto xml = state::parseUtf8XmlSafely (data, static_cast<size_t> (size));
    if (xml == nullptr)
    {
        logLine ("failed to parse embedded manifest_xml");
        return {};
    }

    if (! xml->hasTagName ("presetManifest"))
    {
        logLine ("root element is '" + xml->getTagName() + "', expected 'presetManifest'");
        return {};
    }

    // An empty hasResource selects the embedded-resource lookup.
    const PresetResourceCheck check = hasResource ? hasResource : PresetResourceCheck (embeddedResourceExists);

    PresetManifest manifest;
    for (auto* category : xml->getChildWithTagNameIterator ("category"))
        manifest.categories.push_back (parseCategory (*category, check));
    return manifest;
}

PresetManifest loadPresetManifest()
{
    int size = 0;
    const char* data = findEmbeddedResource ("manifest_xml", size);
    // data may be null here, in which case parsePresetManifest logs the problem and returns an
    // empty manifest.
    return parsePresetManifest (data, size);
}

std::vector<const PresetEntry*> flattenPresetManifest (const PresetManifest& manifest)
{
    std::vector<const PresetEntry*> entries;
    for (const auto& category : manifest.categories)
        for (const auto& entry : category.presets)
            entries.push_back (&entry);
    return entries;
}

const PresetEntry* findManifestPreset (const PresetManifest& manifest, const juce::String& xml)
{
    for (const auto& category : manifest.categories)
        for (const auto& entry : category.presets)
            if (entry.xml == xml)
                return &entry;
    return nullptr;
}

int countManifestPresets (const PresetManifest& manifest)
{
    int count = 0;
    // Unavailable entries are counted too, so this can exceed the size of a FactoryProgramList.
    for (const auto& category : manifest.categories)
        count += static_cast<int> (category.presets.size());
    return count;
}

std::unique_ptr<juce::XmlElement> loadFactoryPresetXml (const juce::String& fileName)
{
    if (fileName.isEmpty())
        return {};

    int size = 0;
    const char* data = findEmbeddedResource (presetResourceNameFor (fileName).toRawUTF8(), size);
    if (data == nullptr || size <= 0)
        return {};

    return state::parseUtf8XmlSafely (data, static_cast<size_t> (size));
}

//==============================================================================
FactoryProgramList::FactoryProgramList (const PresetManifest& manifest)
{
    // Entries are copied, so the list does not depend on the manifest staying alive; order follows
    // category order, then entry order.
    for (const auto* entry : flattenPresetManifest (manifest))
        if (entry->available)
            entries.push_back (*entry);
}

juce::String FactoryProgramList::getProgramName (int index) const
{
    // An empty list reports "Init" for any index. Otherwise an index out of range yields an empty
    // name.
    if (entries.empty())
        return "Init";
    if (const auto* entry = entryAt (index))
        return entry->displayName;
    return {};
}

int FactoryProgramList::clampIndex (int index) const noexcept
{
    if (entries.empty())
        return -1;
    // Example: with size() 4, -2 becomes 0 and 9 becomes 3; an empty list gives -1, which is not a
    // valid index.
    return juce::jlimit (0, size() - 1, index);
}

const PresetEntry* FactoryProgramList::entryAt (int index) const noexcept
{
    if (index < 0 || index >= size())
        return nullptr;
    return &entries[static_cast<size_t> (index)];
}

int FactoryProgramList::indexOf (const juce::String& xmlFileName) const noexcept
{
    // The match is exact and case-sensitive; -1 signals that nothing matched.
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].xml == xmlFileName)
            return static_cast<int> (i);
    return -1;
}

} // namespace vantrel
