#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

namespace vantrel
{
/** A modulation source: its numbering is shared by the matrix parameters, the voices and the editor. */
struct ModSource
{
    std::int32_t index;
    const char* id;
    const char* name;
    const char* shortLabel;
    const char* chipLabel;
    const char* menuLabel;
};

/** A modulation destination; its id column is the choice list of every destination parameter. */
struct ModDestination
{
    std::int32_t index;
    const char* id;
    const char* shortLabel;
};

/** The parameter a destination modulates, for the destinations that stand for one parameter. */
struct ModDestinationParameter
{
    const char* paramId;
    std::int32_t destinationIndex;
};

/** An oscillator wave; its id column is the choice list of the wave parameters. */
struct OscWave
{
    std::int32_t index;
    const char* id;
    const char* shortLabel;
    const char* longLabel;
};

template <typename Row>
struct TableView
{
    const Row* rows = nullptr;
    int count = 0;

    const Row* begin() const noexcept { return rows; }
    const Row* end() const noexcept { return rows + count; }
    const Row& operator[] (int i) const noexcept { return rows[i]; }
};

constexpr int numModSources = 18;
constexpr int numModDestinations = 63;
constexpr int numModDestinationParameters = 56;
constexpr int numOscWaves = 10;

TableView<ModSource> modSourceTable() noexcept;
TableView<ModDestination> modDestinationTable() noexcept;
TableView<ModDestinationParameter> modDestinationParameterTable() noexcept;
TableView<OscWave> oscWaveTable() noexcept;

juce::StringArray modDestinationIds();
juce::StringArray oscWaveIds();

/** Destination index of the parameter with exactly this identifier; 0 ("off") when none. */
int modDestinationIndexForParameter (const char* parameterId) noexcept;

/** Upper-case short label, or "DEST " and the number for an index outside the table. */
juce::String modDestinationShortLabel (int index);

/** The source row with exactly this identifier, or null. */
const ModSource* findModSource (const char* id) noexcept;

/** Beats of the tempo divisions shared by delay, modulation effect, pattern and arpeggiator
    ("1/4", "1/4t", "1/8", "1/8t", "1/16", "1/16t", "1/32"). */
struct TempoDivision
{
    const char* label;
    double beats;
};

constexpr int numSyncDivisions = 7;
TableView<TempoDivision> syncDivisionTable() noexcept;
} // namespace vantrel
