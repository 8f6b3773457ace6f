#pragma once

#include "processor/PresetManifest.h"

#include <array>
#include <memory>
#include <vector>

namespace vantrel::ui::presenters
{
/** The document of a catalogue entry: a user entry (an absolute path) through the bounded preset
    file reader, a factory entry only from the embedded presets, so that a file in the working
    directory never stands in for a factory preset. Null when it cannot be had. */
std::unique_ptr<juce::XmlElement> readPresetEntryXml (const PresetEntry& entry);

struct SummaryRoute
{
    juce::String source, destination;
    float depth = 0.0f;
};

struct SummaryMacro
{
    juce::String name;
    float value = 0.0f;
    bool assigned = false;
};

/** What a preset does, read from its own document: its descriptor terms, the sound blocks it
    uses, its first modulation routes, its macros and its metadata. */
struct PresetSummary
{
    std::vector<juce::String> terms;
    std::vector<juce::String> blocks;
    std::vector<SummaryRoute> routes;
    std::array<SummaryMacro, 4> macros { { { "GROW" }, { "MOTION" }, { "WEIGHT" }, { "AIR" } } };
    juce::String author, date, pack;

    static constexpr int maxRoutes = 5;
};

PresetSummary analysePreset (const PresetEntry* entry);

/** What a search finds of a summary, lower case: " " and each term, block and route. */
juce::String presetAnalysisText (const PresetSummary& summary);
/** The summary of a document already read (null: the preset is unavailable). */
PresetSummary analysePreset (const PresetEntry* entry, const juce::XmlElement* root);
} // namespace vantrel::ui::presenters
