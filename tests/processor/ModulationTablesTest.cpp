/*
 * Checks the shared modulation tables against fixed expectations. It confirms that each table row
 * sits at its own index and that the choice lists match the id lists built from those tables. It
 * also checks that parameter and label lookups handle unknown input, that each destination with a
 * parameter appears once, and that sync divisions convert to the right number of beats.
 */
#include <gtest/gtest.h>

#include "processor/ModulationTables.h"
#include "processor/ParameterLayout.h"

#include <set>

using namespace vantrel;

TEST (ModulationTables, RowsSitAtTheirIndices)
{
    // The rows of each table must carry their own position as their index, so looking a row up by
    // position or by its index field gives the same row.
    for (int i = 0; i < numModSources; ++i)
        EXPECT_EQ (modSourceTable()[i].index, i);
    for (int i = 0; i < numModDestinations; ++i)
        EXPECT_EQ (modDestinationTable()[i].index, i);
    for (int i = 0; i < numOscWaves; ++i)
        EXPECT_EQ (oscWaveTable()[i].index, i);

    // There are 63 destinations, from "off" at 0 to "glide time" at 62. The choice lists must
    // equal these id lists item by item.
    EXPECT_EQ (modDestinationIds().size(), 63);
    EXPECT_EQ (modDestinationIds()[0], "off");
    EXPECT_EQ (modDestinationIds()[62], "glide time");
    EXPECT_EQ (oscWaveIds().size(), 10);
    EXPECT_EQ (oscWaveIds()[0], "saw");
    EXPECT_EQ (oscWaveIds()[9], "respulse");
    EXPECT_EQ (destinationChoiceList(), modDestinationIds());
    EXPECT_EQ (waveChoiceList(), oscWaveIds());
}

TEST (ModulationTables, Lookups)
{
    struct ParamCase
    {
        const char* id;
        int destination;
    };
    // Matching is exact and case-sensitive. "FilterCutoff", a parameter that is not a destination
    // such as osc1Wave, and the empty string all give 0, the off destination.
    for (const auto& c : { ParamCase { "filterCutoff", 1 }, ParamCase { "ampAttack", 43 }, ParamCase { "glideTime", 62 },
                           ParamCase { "osc1Wave", 0 }, ParamCase { "FilterCutoff", 0 }, ParamCase { "pdMorphAmount", 23 },
                           ParamCase { "subDriveSend", 60 }, ParamCase { "", 0 } })
        EXPECT_EQ (modDestinationIndexForParameter (c.id), c.destination) << c.id;
    EXPECT_EQ (modDestinationIndexForParameter (nullptr), 0);

    EXPECT_EQ (modDestinationShortLabel (11), "OSC2 HZ");
    EXPECT_EQ (modDestinationShortLabel (0), "OFF");
    // Indices past either end get a generic "DEST n" label instead of failing.
    EXPECT_EQ (modDestinationShortLabel (63), "DEST 63");
    EXPECT_EQ (modDestinationShortLabel (-1), "DEST -1");

    ASSERT_NE (findModSource ("lfo1"), nullptr);
    EXPECT_EQ (findModSource ("lfo1")->index, 5);
    EXPECT_EQ (findModSource ("unisonVoiceIndex")->index, 17);
    // The match is on the id, not the display label. Empty or null input gives null.
    EXPECT_EQ (findModSource ("LFO 1"), nullptr);
    EXPECT_EQ (findModSource (""), nullptr);
    EXPECT_EQ (findModSource (nullptr), nullptr);
    EXPECT_STREQ (findModSource ("filterEnv")->chipLabel, "FILTER ENV");
    EXPECT_STREQ (oscWaveTable()[3].longLabel, "Short pulse");
}

TEST (ModulationTables, EveryDestinationParameterExistsAndIsUnique)
{
    // The destinations without a parameter of their own: off, amp, pitch and the four macros.
    std::set<int> seen;
    for (const auto& row : modDestinationParameterTable())
    {
        EXPECT_TRUE (seen.insert (row.destinationIndex).second) << row.paramId;
        EXPECT_GT (row.destinationIndex, 0);
        EXPECT_LT (row.destinationIndex, numModDestinations);
    }
    for (int withoutParameter : { 0, 3, 7, 51, 52, 53, 54 })
        EXPECT_EQ (seen.count (withoutParameter), 0u) << withoutParameter;
    // The 56 rows with a parameter plus the seven indices without one account for all 63
    // destinations.
    EXPECT_EQ (seen.size(), 56u);
}

TEST (ModulationTables, SyncDivisionsInBeats)
{
    // These are beats per division, in the order of the division choice list. 1/4 is one beat, and
    // each triplet is two thirds of the straight value before it.
    const double beats[] = { 1.0, 2.0 / 3.0, 0.5, 1.0 / 3.0, 0.25, 1.0 / 6.0, 0.125 };
    for (int i = 0; i < numSyncDivisions; ++i)
    {
        EXPECT_EQ (juce::String (syncDivisionTable()[i].label), divisionChoiceList()[i]);
        EXPECT_DOUBLE_EQ (syncDivisionTable()[i].beats, beats[i]);
    }
}
