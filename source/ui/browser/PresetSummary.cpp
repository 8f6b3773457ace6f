/*
 * Builds a PresetSummary of a catalogue entry from its XML document. Tags become deduplicated
 * upper-case terms, and metadata comes from attributes or child elements. The PARAM values are
 * indexed once by ParameterValues and then decide which sound blocks are on and which modulation
 * routes are listed, while macros come from the MACROS element. The one-argument analysePreset
 * reads the document through readPresetEntryXml and hands it to the two-argument form.
 * presetAnalysisText flattens a summary into search text.
 */
#include "ui/browser/PresetSummary.h"

#include "processor/ModulationTables.h"
#include "ui/browser/PresetCataloguePresenter.h"
#include "ui/PresetFile.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace vantrel::ui::presenters
{
namespace
{
/** The first PARAM of each id, read once: the summary asks for some 150 values. */
class ParameterValues
{
public:
    explicit ParameterValues (const juce::XmlElement& root)
    {
        // emplace leaves an existing key in place, so a repeated id keeps its first value.
        for (const auto* param : root.getChildWithTagNameIterator ("PARAM"))
            values.emplace (param->getStringAttribute ("id"), param->getStringAttribute ("value").getDoubleValue());
    }

    double operator() (const juce::String& id, double fallback) const
    {
        const auto it = values.find (id);
        // A missing id gives the caller's fallback, so each fallback decides what an absent
        // parameter means.
        return it != values.end() ? it->second : fallback;
    }

private:
    std::unordered_map<juce::String, double> values;
};

juce::String childText (const juce::XmlElement& root, const char* name)
{
    const auto* child = root.getChildByName (name);
    return child != nullptr ? child->getAllSubText().trim() : juce::String();
}

juce::String attributeOrChild (const juce::XmlElement& root, const char* name)
{
    const auto attribute = root.getStringAttribute (name);
    // A non-empty attribute takes precedence over a child element of the same name.
    return attribute.isNotEmpty() ? attribute : childText (root, name);
}

/** "filterCutoff" names a destination; "unassigned" (in any spelling of its words) does not. */
bool namesDestination (const juce::String& dest)
{
    const auto trimmed = dest.trim();
    if (trimmed.isEmpty())
        return false;
    // A space goes before each capital after the first letter, and the result is upper-cased. For
    // example, "filterCutoff" becomes "FILTER CUTOFF", a destination, while "unassigned" and
    // "Unassigned" both give "UNASSIGNED". Empty or blank text names no destination.
    juce::String spaced;
    for (int i = 0; i < trimmed.length(); ++i)
    {
        const auto c = trimmed[i];
        if (i > 0 && c >= 'A' && c <= 'Z')
            spaced << ' ';
        spaced << juce::String::charToString (c);
    }
    return spaced.toUpperCase() != "UNASSIGNED";
}

void readBlocks (PresetSummary& summary, const ParameterValues& value)
{
    const auto add = [&summary] (bool present, const char* block)
    {
        if (present)
            summary.blocks.push_back (block);
    };
    // An absent osc1Level defaults to 0 and so counts as present, while the other sources default
    // to -90 and count as absent; the threshold is -80.
    add (value ("osc1Level", 0.0) > -80.0, "OSC 1");
    add (value ("osc2Level", -90.0) > -80.0, "OSC 2");
    add (value ("subLevel", -90.0) > -80.0, "SUB");
    add (value ("noiseLevel", -90.0) > -80.0, "NOISE");
    // The filter counts when it is enabled, which is the default when the value is absent, or when
    // its cutoff is below 18000.
    add (value ("filterEnabled", 1.0) > 0.5 || value ("filterCutoff", 20000.0) < 18000.0, "FILTER");
    add (value ("drive", 0.0) > 0.05 || value ("mbdEnable", 0.0) > 0.5, "DRIVE");
    bool effects = false;
    // Any one of the five enables is enough for a single FX block.
    for (const auto* id : { "delayEnable", "reverbEnable", "crushEnable", "modFxEnable", "postEqEnable" })
        effects = effects || value (id, 0.0) > 0.5;
    add (effects, "FX");
}

void readRoutes (PresetSummary& summary, const ParameterValues& value)
{
    const auto sources = modSourceTable();
    // The ids are read as mod<slot>Source and mod<slot>Target<n>Dest / Depth for 8 slots of 8
    // targets each. A source ≤ 0 skips the whole slot.
    for (int slot = 1; slot <= 8; ++slot)
    {
        const auto prefix = "mod" + juce::String (slot);
        const auto source = juce::roundToInt (value (prefix + "Source", 0.0));
        if (source <= 0)
            continue;
        for (int target = 1; target <= 8; ++target)
        {
            const auto destination = juce::roundToInt (value (prefix + "Target" + juce::String (target) + "Dest", 0.0));
            const auto depth = static_cast<float> (value (prefix + "Target" + juce::String (target) + "Depth", 0.0));
            if (destination <= 0 || std::abs (depth) < 0.001f)
                continue;
            // A source index beyond the table is labelled "SRC " and its number.
            const auto label = source < sources.count ? juce::String (sources[source].chipLabel) : "SRC " + juce::String (source);
            summary.routes.push_back ({ label, modDestinationShortLabel (destination), depth });
            // Returning here leaves both loops once maxRoutes (5) routes are collected, so later
            // slots are not read.
            if (static_cast<int> (summary.routes.size()) >= PresetSummary::maxRoutes)
                return;
        }
    }
}

void readMacros (PresetSummary& summary, const juce::XmlElement& root)
{
    const auto* macros = root.getChildByName ("MACROS");
    if (macros == nullptr)
        return;
    int counter = 0;
    for (const auto* macro : macros->getChildWithTagNameIterator ("MACRO"))
    {
        // Without an index attribute, a MACRO takes its position among all MACRO elements, since
        // the counter counts skipped ones too. Slots outside 0..3 are ignored.
        const auto slot = macro->hasAttribute ("index") ? macro->getIntAttribute ("index") : counter;
        ++counter;
        if (slot < 0 || slot > 3)
            continue;
        auto& m = summary.macros[static_cast<size_t> (slot)];
        // Without a name attribute, the macro keeps its preset name from the header, or "MACRO n"
        // when that name is empty.
        const auto present = m.name.isNotEmpty() ? m.name : "MACRO " + juce::String (slot + 1);
        m.name = macro->hasAttribute ("name") ? cleanPresetText (macro->getStringAttribute ("name")).toUpperCase() : present;
        m.assigned = namesDestination (macro->getStringAttribute ("dest"));
        m.value = juce::jlimit (0.0f, 1.0f, static_cast<float> (macro->getDoubleAttribute ("value", 0.0)));
    }
}
} // namespace

std::unique_ptr<juce::XmlElement> readPresetEntryXml (const PresetEntry& entry)
{
    if (juce::File::isAbsolutePath (entry.xml))
        return readPresetFile (juce::File (entry.xml));
    return loadFactoryPresetXml (entry.xml);
}

juce::String presetAnalysisText (const PresetSummary& summary)
{
    juce::String text;
    for (const auto& term : summary.terms)
        text << " " << term;
    for (const auto& block : summary.blocks)
        text << " " << block;
    for (const auto& route : summary.routes)
        text << " " << route.source << " " << route.destination;
    return text.toLowerCase();
}

PresetSummary analysePreset (const PresetEntry* entry)
{
    // A null entry gives a default summary: no terms, and the macros keep their default names.
    if (entry == nullptr)
        return {};
    const auto root = readPresetEntryXml (*entry);
    return analysePreset (entry, root.get());
}

PresetSummary analysePreset (const PresetEntry* entry, const juce::XmlElement* root)
{
    PresetSummary summary;
    if (entry == nullptr)
        return summary;

    for (const auto& tag : entry->tags)
    {
        const auto term = tag.trim().toUpperCase();
        if (term.isNotEmpty() && std::find (summary.terms.begin(), summary.terms.end(), term) == summary.terms.end())
            summary.terms.push_back (term);
    }
    // An unreadable document still keeps the tag terms, adds "UNAVAILABLE" and skips blocks,
    // routes and macros.
    if (root == nullptr)
    {
        summary.terms.push_back ("UNAVAILABLE");
        return summary;
    }

    summary.author = attributeOrChild (*root, "author");
    // The date is taken from the first non-empty of: the modified attribute, the created
    // attribute, the modified child, the created child.
    summary.date = root->getStringAttribute ("modified", root->getStringAttribute ("created"));
    if (summary.date.isEmpty())
        summary.date = childText (*root, "modified");
    if (summary.date.isEmpty())
        summary.date = childText (*root, "created");
    summary.pack = attributeOrChild (*root, "pack");
    for (auto* text : { &summary.author, &summary.date, &summary.pack })
        *text = cleanPresetText (*text);

    const ParameterValues values (*root);
    readBlocks (summary, values);
    readRoutes (summary, values);
    readMacros (summary, *root);
    return summary;
}
} // namespace vantrel::ui::presenters
