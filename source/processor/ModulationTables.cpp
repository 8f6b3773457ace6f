/*
 * Holds the fixed lookup tables for modulation sources, destinations, the destination-to-parameter
 * mapping, oscillator waves and tempo divisions. It hands them out as TableView pointer-and-count
 * views over static constexpr arrays. In the source, destination and wave tables, the index column
 * equals the row's position. That lets modDestinationShortLabel index the array directly, and it
 * makes the choice lists from modDestinationIds and oscWaveIds line up with table indices. The
 * lookups are linear scans with exact string comparison, returning 0 or null when nothing matches.
 */
#include "processor/ModulationTables.h"

#include <cstring>

namespace vantrel
{
namespace
{
// Row order is the source numbering used by the matrix source choices. sourceChoiceList in the
// parameter layout is a separate literal and must keep this same order of 18 entries.
constexpr ModSource modSources[numModSources] = {
    { 0, "off", "OFF", "OFF", "OFF", "OFF" },
    { 1, "velocity", "Velocity", "VEL", "VEL", "Velocity" },
    { 2, "key", "Key", "KEY", "KEY", "Key" },
    { 3, "modwheel", "Mod wheel", "MWHL", "MWHL", "Wheel" },
    { 4, "aftertouch", "Aftertouch", "AT", "AT", "After" },
    { 5, "lfo1", "LFO 1", "LFO 1", "LFO1", "LFO 1" },
    { 6, "dcw1Env", "DCW env osc 1", "DCW 1", "DCW1 ENV", "DCW 1" },
    { 7, "dcw2Env", "DCW env osc 2", "DCW 2", "DCW2 ENV", "DCW 2" },
    { 8, "filterEnv", "Filter env", "FENV", "FILTER ENV", "Filter" },
    { 9, "ampEnv", "Amp env", "AENV", "AMP ENV", "Amp" },
    { 10, "noteRandom", "Note random", "NRND", "NOTE RND", "Random" },
    { 11, "smoothRandom", "Smooth random", "SRND", "SMOOTH RND", "Smooth" },
    { 12, "beatPhase", "Beat phase", "BEAT", "BEAT", "Beat" },
    { 13, "macro1", "Macro 1", "M1", "M1", "M1" },
    { 14, "macro2", "Macro 2", "M2", "M2", "M2" },
    { 15, "macro3", "Macro 3", "M3", "M3", "M3" },
    { 16, "macro4", "Macro 4", "M4", "M4", "M4" },
    { 17, "unisonVoiceIndex", "Unison voice", "UNI", "UNISON", "Unison" },
};

// The id column, in this order, becomes the choice list of every destination parameter. Inserting
// or reordering rows changes which destination a stored index names.
constexpr ModDestination modDestinations[numModDestinations] = {
    { 0, "off", "OFF" },
    { 1, "cutoff", "CUTOFF" },
    { 2, "drive", "DRIVE" },
    { 3, "amp", "AMP" },
    { 4, "osc1 dcw", "OSC1 DCW" },
    { 5, "osc2 dcw", "OSC2 DCW" },
    { 6, "sub level", "SUB LEVEL" },
    { 7, "pitch", "PITCH" },
    { 8, "osc1 level", "OSC1 LEVEL" },
    { 9, "osc2 level", "OSC2 LEVEL" },
    { 10, "osc2 detune", "OSC2 DETUNE" },
    { 11, "osc2 detune hz", "OSC2 HZ" },
    { 12, "osc2 phase", "OSC2 PHASE" },
    { 13, "sub dcw", "SUB DCW" },
    { 14, "resonance", "RESONANCE" },
    { 15, "filter env", "FILTER ENV" },
    { 16, "drift", "DRIFT" },
    { 17, "lfo1 rate", "LFO1 RATE" },
    { 18, "lfo1 depth", "LFO1 DEPTH" },
    { 19, "output", "OUTPUT" },
    { 20, "noise level", "NOISE LEVEL" },
    { 21, "osc1 pw", "OSC1 PW" },
    { 22, "osc2 pw", "OSC2 PW" },
    { 23, "pd morph", "PD MORPH" },
    { 24, "reese beat", "REESE BEAT" },
    { 25, "reese spread", "REESE SPREAD" },
    { 26, "phase mix", "PHASE MIX" },
    { 27, "phase notch", "PHASE NOTCH" },
    { 28, "feedback", "FEEDBACK" },
    { 29, "mbd low", "MBD LOW" },
    { 30, "mbd mid", "MBD MID" },
    { 31, "mbd high", "MBD HIGH" },
    { 32, "modfx rate", "MODFX RATE" },
    { 33, "modfx depth", "MODFX DEPTH" },
    { 34, "eq notch hz", "EQ NOTCH" },
    { 35, "osc1 dcw atk", "OSC1 ATK" },
    { 36, "osc1 dcw dec", "OSC1 DEC" },
    { 37, "osc1 dcw sus", "OSC1 SUS" },
    { 38, "osc1 dcw rel", "OSC1 REL" },
    { 39, "osc2 dcw atk", "OSC2 ATK" },
    { 40, "osc2 dcw dec", "OSC2 DEC" },
    { 41, "osc2 dcw sus", "OSC2 SUS" },
    { 42, "osc2 dcw rel", "OSC2 REL" },
    { 43, "amp atk", "AMP ATK" },
    { 44, "amp dec", "AMP DEC" },
    { 45, "amp sus", "AMP SUS" },
    { 46, "amp rel", "AMP REL" },
    { 47, "filter atk", "FILTER ATK" },
    { 48, "filter dec", "FILTER DEC" },
    { 49, "filter sus", "FILTER SUS" },
    { 50, "filter rel", "FILTER REL" },
    { 51, "macro 1", "MACRO 1" },
    { 52, "macro 2", "MACRO 2" },
    { 53, "macro 3", "MACRO 3" },
    { 54, "macro 4", "MACRO 4" },
    { 55, "osc1 semi", "OSC1 SEMI" },
    { 56, "osc1 fine", "OSC1 FINE" },
    { 57, "osc2 semi", "OSC2 SEMI" },
    { 58, "osc2 fine", "OSC2 FINE" },
    { 59, "noise hpf", "NOISE HPF" },
    { 60, "sub drive", "SUB DRIVE" },
    { 61, "drive mix", "DRIVE MIX" },
    { 62, "glide time", "GLIDE TIME" },
};

// Maps a parameter identifier to the destination it stands for. Rows are not in destination order
// (55 to 58 sit before 23). Destinations 0, 3, 7 and 51 to 54 have no row, so 56 of the 63
// destinations appear here.
constexpr ModDestinationParameter modDestinationParameters[numModDestinationParameters] = {
    { "filterCutoff", 1 },     { "drive", 2 },           { "osc1DcwDepth", 4 },   { "osc2DcwDepth", 5 },
    { "subLevel", 6 },         { "osc1Level", 8 },       { "osc2Level", 9 },      { "osc2Detune", 10 },
    { "osc2DetuneHz", 11 },    { "osc2PhaseOffset", 12 }, { "subDcwDepth", 13 },  { "filterReso", 14 },
    { "filterEnvAmount", 15 }, { "oscDrift", 16 },       { "lfo1Rate", 17 },      { "lfo1Depth", 18 },
    { "outputGain", 19 },      { "noiseLevel", 20 },     { "osc1PulseWidth", 21 }, { "osc2PulseWidth", 22 },
    { "osc1Semitone", 55 },    { "osc1Fine", 56 },       { "osc2Semitone", 57 },  { "osc2Fine", 58 },
    { "pdMorphAmount", 23 },   { "reeseBeat", 24 },      { "reeseSpread", 25 },   { "phaseMix", 26 },
    { "phaseNotch", 27 },      { "feedbackAmount", 28 }, { "mbdLowAmount", 29 },  { "mbdMidAmount", 30 },
    { "mbdHighAmount", 31 },   { "modFxRate", 32 },      { "modFxDepth", 33 },    { "postEqNotchHz", 34 },
    { "osc1DcwAttack", 35 },   { "osc1DcwDecay", 36 },   { "osc1DcwSustain", 37 }, { "osc1DcwRelease", 38 },
    { "osc2DcwAttack", 39 },   { "osc2DcwDecay", 40 },   { "osc2DcwSustain", 41 }, { "osc2DcwRelease", 42 },
    { "ampAttack", 43 },       { "ampDecay", 44 },       { "ampSustain", 45 },    { "ampRelease", 46 },
    { "filterAttack", 47 },    { "filterDecay", 48 },    { "filterSustain", 49 }, { "filterRelease", 50 },
    { "noiseHpf", 59 },        { "subDriveSend", 60 },   { "driveMix", 61 },      { "glideTime", 62 },
};

// The id column feeds oscWaveIds and so the wave choice lists. A row's index is the wave index a
// wave choice selects.
constexpr OscWave oscWaves[numOscWaves] = {
    { 0, "saw", "SAW", "Sawtooth" },
    { 1, "square", "SQR", "Square" },
    { 2, "pulse", "PLS", "Pulse" },
    { 3, "sinepulse", "SPLS", "Short pulse" },
    { 4, "halfsine", "HALF", "Half sine" },
    { 5, "ressaw", "RSAW", "Resonant saw" },
    { 6, "restriangle", "RTRI", "Resonant triangle" },
    { 7, "restrapezoid", "RTRP", "Resonant trapezoid" },
    { 8, "pwm", "PWM", "Pulse-width modulation" },
    { 9, "respulse", "RPLS", "Resonant pulse" },
};

// Beats per division, with a quarter note as one beat. A triplet is two thirds of its straight
// value, so "1/8t" is 0.5 × 2/3 = 1/3.
constexpr TempoDivision syncDivisions[numSyncDivisions] = {
    { "1/4", 1.0 }, { "1/4t", 2.0 / 3.0 }, { "1/8", 0.5 }, { "1/8t", 1.0 / 3.0 },
    { "1/16", 0.25 }, { "1/16t", 1.0 / 6.0 }, { "1/32", 0.125 },
};
} // namespace

// Each view points into a static array, so its rows stay valid for the program's lifetime and can
// be walked with a range-based for.
TableView<ModSource> modSourceTable() noexcept { return { modSources, numModSources }; }
TableView<ModDestination> modDestinationTable() noexcept { return { modDestinations, numModDestinations }; }
TableView<ModDestinationParameter> modDestinationParameterTable() noexcept
{
    return { modDestinationParameters, numModDestinationParameters };
}
TableView<OscWave> oscWaveTable() noexcept { return { oscWaves, numOscWaves }; }
TableView<TempoDivision> syncDivisionTable() noexcept { return { syncDivisions, numSyncDivisions }; }

// Builds the list in row order, so choice index k names the destination with index k.
// destinationChoiceList caches the result.
juce::StringArray modDestinationIds()
{
    juce::StringArray ids;
    for (const auto& row : modDestinationTable())
        ids.add (row.id);
    return ids;
}

juce::StringArray oscWaveIds()
{
    juce::StringArray ids;
    for (const auto& row : oscWaveTable())
        ids.add (row.id);
    return ids;
}

// A null or unknown identifier maps to 0, the off destination, so a caller cannot tell it from a
// real "off". The first matching row wins.
int modDestinationIndexForParameter (const char* parameterId) noexcept
{
    if (parameterId == nullptr)
        return 0;

    for (const auto& row : modDestinationParameterTable())
        if (std::strcmp (row.paramId, parameterId) == 0)
            return row.destinationIndex;

    return 0;
}

juce::String modDestinationShortLabel (int index)
{
    // Indexes the array directly, which relies on each row's position equalling its index column.
    if (index >= 0 && index < numModDestinations)
        return modDestinations[index].shortLabel;

    return "DEST " + juce::String (index);
}

// Returns a pointer into the static source table rather than a copy. For example, "lfo1" yields
// the row with index 5.
const ModSource* findModSource (const char* id) noexcept
{
    if (id == nullptr)
        return nullptr;

    for (const auto& row : modSourceTable())
        if (std::strcmp (row.id, id) == 0)
            return &row;

    return nullptr;
}
} // namespace vantrel
