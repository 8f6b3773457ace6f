/*
 * Builds the processor's complete expected parameter list, 375 rows, and compares it position by
 * position with the parameters the processor exposes. Fixed rows cover positions 1 to 146 and 367
 * to 375. expectedLayout generates the macro values, the eight matrix slots and the macro targets
 * from naming rules and places them between those two blocks. choicesOf turns a row's choice spec
 * into a string array, expanding "@name" references through sharedList. The first test checks each
 * row's id, name, label, class, range, skew, default and choices, then the totals by kind; the
 * second reads defaults back through the parameter tree.
 */
#include <gtest/gtest.h>

#include "processor/ModulationTables.h"
#include "processor/ParameterLayout.h"
#include "processor/PluginProcessor.h"

#include <set>

// The whole parameter layout as a host sees it, checked against one table of expectations.
namespace
{
// Names the JUCE parameter class a row must have: float, choice or bool. The first test
// dynamic-casts each parameter to check it and counts how many of each kind it finds.
enum class Kind
{
    continuous,
    choice,
    toggle
};

// One row of expected layout. Start, end, interval and skew are checked only for continuous rows.
// For choice rows, defaultValue is a choice index compared after rounding. For toggles, only
// whether defaultValue is above 0.5 matters.
struct Expected
{
    // Must equal the row's place in expectedLayout plus one. The test asserts this, so a missing
    // or reordered row stops it straight away.
    int position; // 1-based, as a host lists them
    const char* id;
    Kind kind;
    // Plain-value range of a continuous row. Interval 0 means the range is continuous and 1 means
    // whole steps. Skew 1 is linear, and values below 1 give more of the control's travel to the
    // low end. defaultValue is a plain value, not a normalised one.
    float start, end, interval, skew, defaultValue;
    // Unit text returned by getLabel; it is empty when the parameter has no unit.
    const char* label;
    // Compared with getName as UTF-8 text, so names such as "vel→drive" keep their arrow.
    const char* name;
    // Empty for rows that are not choices; only choice rows are passed to choicesOf.
    const char* choices; // "a|b|c", or "@wave" etc. for the shared lists
};

// Positions 1 to 146 and 367 to 375; the numbered families (macro values, matrix slots, macro
// targets) follow from their naming rules below.
const Expected fixedRows[] = {
    { 1, "osc1Wave", Kind::choice, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, "", "osc 1 wave", "@wave" },
    { 2, "osc1DcwDepth", Kind::continuous, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, "%", "osc 1 dcw", "" },
    { 3, "osc1DcwAttack", Kind::continuous, 0.001f, 8.0f, 0.0f, 0.153871f, 0.005f, "", "osc 1 dcw attack", "" },
    { 4, "osc1DcwDecay", Kind::continuous, 0.001f, 8.0f, 0.0f, 0.153871f, 0.5f, "", "osc 1 dcw decay", "" },
    { 5, "osc1DcwSustain", Kind::continuous, 0.0f, 1.0f, 0.0f, 1.0f, 0.8f, "%", "osc 1 dcw sustain", "" },
    { 6, "osc1DcwRelease", Kind::continuous, 0.001f, 8.0f, 0.0f, 0.153871f, 0.3f, "", "osc 1 dcw release", "" },
    { 7, "osc1Level", Kind::continuous, -90.0f, 6.0f, 0.0f, 1.0f, 0.0f, "dB", "osc 1 level", "" },
    { 8, "osc1PulseWidth", Kind::continuous, 0.05f, 0.95f, 0.0f, 1.0f, 0.5f, "%", "osc 1 pw", "" },
    { 9, "osc1Semitone", Kind::continuous, -24.0f, 24.0f, 1.0f, 1.0f, 0.0f, "st", "osc 1 semitone", "" },
    { 10, "osc1Fine", Kind::continuous, -50.0f, 50.0f, 1.0f, 1.0f, 0.0f, "ct", "osc 1 fine", "" },
    { 11, "syncOsc1", Kind::toggle, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, "", "osc 1 sync", "" },
    { 12, "osc2Wave", Kind::choice, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, "", "osc 2 wave", "@wave" },
    { 13, "osc2DcwDepth", Kind::continuous, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, "%", "osc 2 dcw", "" },
    { 14, "osc2DcwAttack", Kind::continuous, 0.001f, 8.0f, 0.0f, 0.153871f, 0.005f, "", "osc 2 dcw attack", "" },
    { 15, "osc2DcwDecay", Kind::continuous, 0.001f, 8.0f, 0.0f, 0.153871f, 0.5f, "", "osc 2 dcw decay", "" },
    { 16, "osc2DcwSustain", Kind::continuous, 0.0f, 1.0f, 0.0f, 1.0f, 0.8f, "%", "osc 2 dcw sustain", "" },
    { 17, "osc2DcwRelease", Kind::continuous, 0.001f, 8.0f, 0.0f, 0.153871f, 0.3f, "", "osc 2 dcw release", "" },
    { 18, "osc2Level", Kind::continuous, -90.0f, 6.0f, 0.0f, 1.0f, -90.0f, "dB", "osc 2 level", "" },
    { 19, "osc2Detune", Kind::continuous, -100.0f, 100.0f, 0.0f, 1.0f, 0.0f, "ct", "osc 2 detune", "" },
    { 20, "osc2DetuneHz", Kind::continuous, -20.0f, 20.0f, 0.0f, 1.0f, 0.0f, "Hz", "osc 2 detune hz", "" },
    { 21, "detuneMode", Kind::choice, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, "", "detune mode", "ct|hz" },
    { 22, "osc2PhaseOffset", Kind::continuous, -180.0f, 180.0f, 0.0f, 1.0f, 0.0f, "deg", "osc 2 phase", "" },
    { 23, "osc2PulseWidth", Kind::continuous, 0.05f, 0.95f, 0.0f, 1.0f, 0.5f, "%", "osc 2 pw", "" },
    { 24, "osc2Semitone", Kind::continuous, -24.0f, 24.0f, 1.0f, 1.0f, 0.0f, "st", "osc 2 semitone", "" },
    { 25, "osc2Fine", Kind::continuous, -50.0f, 50.0f, 1.0f, 1.0f, 0.0f, "ct", "osc 2 fine", "" },
    { 26, "syncOsc2", Kind::toggle, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, "", "osc 2 sync", "" },
    { 27, "oscRelation", Kind::choice, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, "", "osc relation", "free|linked|clone" },
    { 28, "oscDrift", Kind::continuous, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, "%", "drift", "" },
    { 29, "subMode", Kind::choice, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, "", "sub mode", "sine|pd" },
    { 30, "subWave", Kind::choice, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, "", "sub wave", "@wave" },
    { 31, "subOctave", Kind::choice, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, "", "sub octave", "-2|-1|0|+1|+2" },
    { 32, "subSemitone", Kind::continuous, -12.0f, 12.0f, 1.0f, 1.0f, 0.0f, "st", "sub semitone", "" },
    { 33, "subFine", Kind::continuous, -50.0f, 50.0f, 1.0f, 1.0f, 0.0f, "ct", "sub fine", "" },
    { 34, "subDcwDepth", Kind::continuous, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, "%", "sub dcw", "" },
    { 35, "subLevel", Kind::continuous, -120.0f, 0.0f, 0.0f, 1.0f, -90.0f, "dB", "sub", "" },
    { 36, "subDriveSend", Kind::continuous, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, "%", "sub drive send", "" },
    { 37, "subRouting", Kind::choice, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, "", "sub routing", "drive blend|clean post" },
    { 38, "noiseLevel", Kind::continuous, -90.0f, 0.0f, 0.0f, 1.0f, -90.0f, "dB", "noise level", "" },
    { 39, "noiseColour", Kind::choice, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, "", "noise colour", "white|pink|brown" },
    { 40, "noiseRouting", Kind::continuous, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, "%", "noise routing", "" },
    { 41, "noiseHpf", Kind::continuous, 20.0f, 8000.0f, 0.0f, 0.25f, 20.0f, "", "noise hpf", "" },
    { 42, "mode", Kind::choice, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, "", "mode", "mix|ring" },
    { 43, "driveMix", Kind::continuous, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, "%", "drive mix", "" },
    { 44, "drive", Kind::continuous, 0.0f, 24.0f, 0.0f, 1.0f, 0.0f, "dB", "drive", "" },
    { 45, "velToDrive", Kind::continuous, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, "%", "vel→drive", "" },
    { 46, "driveGain", Kind::continuous, -12.0f, 24.0f, 0.0f, 1.0f, 0.0f, "dB", "drive makeup", "" },
    { 47, "driveAutoMakeup", Kind::toggle, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, "", "auto makeup", "" },
    { 48, "driveMode", Kind::choice, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, "", "drive mode", "soft|diode|fold" },
    { 49, "drivePosition", Kind::choice, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, "", "drive position", "pre filter|post filter" },
    { 50, "feedbackAmount", Kind::continuous, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, "%", "feedback", "" },
    { 51, "feedbackTone", Kind::continuous, 80.0f, 12000.0f, 0.0f, 0.268266f, 2500.0f, "Hz", "feedback tone", "" },
    { 52, "feedbackPosition", Kind::choice, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, "", "feedback position", "pre drive|post filter" },
    { 53, "filterEnabled", Kind::toggle, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, "", "filter enabled", "" },
    { 54, "filterCutoff", Kind::continuous, 20.0f, 20000.0f, 0.0f, 0.198894f, 20000.0f, "Hz", "cutoff", "" },
    { 55, "filterReso", Kind::continuous, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, "%", "resonance", "" },
    { 56, "filterEnvAmount", Kind::continuous, -48.0f, 48.0f, 0.0f, 1.0f, 0.0f, "%", "env amount", "" },
    { 57, "velToFilterEnv", Kind::continuous, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, "%", "vel→filter", "" },
    { 58, "filterModel", Kind::choice, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, "", "filter model", "ladder|diode|state|phase" },
    { 59, "phaseMix", Kind::continuous, 0.0f, 1.0f, 0.0f, 1.0f, 0.5f, "%", "phase mix", "" },
    { 60, "phaseStereo", Kind::continuous, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, "%", "phase stereo", "" },
    { 61, "phaseNotch", Kind::continuous, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, "%", "phase notch", "" },
    { 62, "filterAttack", Kind::continuous, 0.001f, 8.0f, 0.0f, 0.153871f, 0.005f, "", "filter attack", "" },
    { 63, "filterDecay", Kind::continuous, 0.001f, 8.0f, 0.0f, 0.153871f, 0.5f, "", "filter decay", "" },
    { 64, "filterSustain", Kind::continuous, 0.0f, 1.0f, 0.0f, 1.0f, 0.6f, "%", "filter sustain", "" },
    { 65, "filterRelease", Kind::continuous, 0.001f, 8.0f, 0.0f, 0.153871f, 0.3f, "", "filter release", "" },
    { 66, "ampAttack", Kind::continuous, 0.001f, 8.0f, 0.0f, 0.153871f, 0.005f, "", "amp attack", "" },
    { 67, "ampDecay", Kind::continuous, 0.001f, 8.0f, 0.0f, 0.153871f, 0.1f, "", "amp decay", "" },
    { 68, "ampSustain", Kind::continuous, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, "%", "amp sustain", "" },
    { 69, "ampRelease", Kind::continuous, 0.001f, 8.0f, 0.0f, 0.153871f, 0.2f, "", "amp release", "" },
    { 70, "velToAmpEnv", Kind::continuous, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, "%", "vel→amp", "" },
    { 71, "ampEnvCurve", Kind::choice, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, "", "amp env curve", "lin|log|exp" },
    { 72, "glideTime", Kind::continuous, 0.0f, 2.0f, 0.0f, 0.4f, 0.0f, "", "glide", "" },
    { 73, "legato", Kind::toggle, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, "", "legato", "" },
    { 74, "phaseMode", Kind::choice, 0.0f, 0.0f, 0.0f, 1.0f, 2.0f, "", "phase", "free|1st|per" },
    { 75, "stereoMode", Kind::choice, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, "", "stereo", "wide|mono" },
    { 76, "stereoWidth", Kind::continuous, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, "%", "stereo width", "" },
    { 77, "octave", Kind::choice, 0.0f, 0.0f, 0.0f, 1.0f, 2.0f, "", "octave", "-2|-1|0|+1|+2" },
    { 78, "reeseBeat", Kind::continuous, 0.0f, 20.0f, 0.0f, 1.0f, 0.0f, "", "beat", "" },
    { 79, "reeseSpread", Kind::continuous, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, "%", "spread", "" },
    { 80, "reeseLock", Kind::toggle, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, "", "lock", "" },
    { 81, "pdMorphAmount", Kind::continuous, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, "%", "pd morph", "" },
    { 82, "monoLowEnabled", Kind::toggle, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, "", "mono low", "" },
    { 83, "monoLowFreq", Kind::continuous, 40.0f, 300.0f, 0.0f, 0.525623f, 120.0f, "Hz", "mono low freq", "" },
    { 84, "outputGain", Kind::continuous, -60.0f, 6.0f, 0.0f, 1.0f, -6.0f, "dB", "output", "" },
    { 85, "lfo1Rate", Kind::continuous, 0.05f, 20.0f, 0.0f, 0.22767f, 1.0f, "", "lfo 1 rate", "" },
    { 86, "lfo1Depth", Kind::continuous, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, "%", "lfo 1 depth", "" },
    { 87, "lfo1Shape", Kind::choice, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, "", "lfo 1 shape", "sine|tri|sqr|s&h" },
    { 88, "lfo1Sync", Kind::choice, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, "", "lfo 1 sync", "free|sync" },
    { 89, "lfoSyncBpm", Kind::continuous, 40.0f, 240.0f, 0.0f, 1.0f, 120.0f, "", "sync bpm", "" },
    { 90, "lfo1Phase", Kind::continuous, -180.0f, 180.0f, 0.0f, 1.0f, 0.0f, "deg", "lfo 1 phase", "" },
    { 91, "lfo1Retrig", Kind::choice, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, "", "lfo 1 retrig", "free|retrig" },
    { 92, "mbdEnable", Kind::toggle, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, "", "mb drive on", "" },
    { 93, "mbdMix", Kind::continuous, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, "%", "mb drive mix", "" },
    { 94, "mbdLowAmount", Kind::continuous, 0.0f, 24.0f, 0.0f, 1.0f, 0.0f, "dB", "mb low", "" },
    { 95, "mbdMidAmount", Kind::continuous, 0.0f, 24.0f, 0.0f, 1.0f, 0.0f, "dB", "mb mid", "" },
    { 96, "mbdHighAmount", Kind::continuous, 0.0f, 24.0f, 0.0f, 1.0f, 0.0f, "dB", "mb high", "" },
    { 97, "mbdLowCross", Kind::continuous, 60.0f, 600.0f, 0.0f, 0.486057f, 200.0f, "Hz", "mb low xover", "" },
    { 98, "mbdHighCross", Kind::continuous, 800.0f, 8000.0f, 0.0f, 0.486057f, 2200.0f, "Hz", "mb high xover", "" },
    { 99, "mbdLowMode", Kind::choice, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, "", "mb low mode", "follow|soft|diode|fold" },
    { 100, "mbdMidMode", Kind::choice, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, "", "mb mid mode", "follow|soft|diode|fold" },
    { 101, "mbdHighMode", Kind::choice, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, "", "mb high mode", "follow|soft|diode|fold" },
    { 102, "modFxEnable", Kind::toggle, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, "", "mod fx on", "" },
    { 103, "modFxMode", Kind::choice, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, "", "mod fx mode", "chorus|flanger|phaser" },
    { 104, "modFxRate", Kind::continuous, 0.05f, 8.0f, 0.0f, 0.2652f, 0.6f, "", "mod fx rate", "" },
    { 105, "modFxDepth", Kind::continuous, 0.0f, 1.0f, 0.0f, 1.0f, 0.5f, "%", "mod fx depth", "" },
    { 106, "modFxFeedback", Kind::continuous, 0.0f, 0.95f, 0.0f, 1.0f, 0.0f, "%", "mod fx fdbk", "" },
    { 107, "modFxMix", Kind::continuous, 0.0f, 1.0f, 0.0f, 1.0f, 0.5f, "%", "mod fx mix", "" },
    { 108, "postEqEnable", Kind::toggle, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, "", "post eq on", "" },
    { 109, "postEqTilt", Kind::continuous, -12.0f, 12.0f, 0.0f, 1.0f, 0.0f, "dB", "tilt", "" },
    { 110, "postEqNotchHz", Kind::continuous, 80.0f, 8000.0f, 0.0f, 0.289065f, 800.0f, "Hz", "notch hz", "" },
    { 111, "postEqNotchDepth", Kind::continuous, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, "%", "notch depth", "" },
    { 112, "delayEnable", Kind::toggle, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, "", "delay on", "" },
    { 113, "delayPingPong", Kind::choice, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, "", "delay mode", "stereo|ping-pong" },
    { 114, "delayTimeMs", Kind::continuous, 1.0f, 1500.0f, 0.0f, 0.188248f, 250.0f, "ms", "delay time", "" },
    { 115, "delayFeedback", Kind::continuous, 0.0f, 0.95f, 0.0f, 1.0f, 0.4f, "%", "delay fdbk", "" },
    { 116, "delayTone", Kind::continuous, 200.0f, 20000.0f, 0.0f, 0.289065f, 6000.0f, "Hz", "delay tone", "" },
    { 117, "delayMix", Kind::continuous, 0.0f, 1.0f, 0.0f, 1.0f, 0.3f, "%", "delay mix", "" },
    { 118, "reverbEnable", Kind::toggle, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, "", "reverb on", "" },
    { 119, "reverbPredelayMs", Kind::continuous, 0.0f, 200.0f, 0.0f, 1.0f, 10.0f, "ms", "reverb predelay", "" },
    { 120, "reverbBandwidth", Kind::continuous, 0.0f, 1.0f, 0.0f, 1.0f, 0.7f, "%", "reverb bandwidth", "" },
    { 121, "reverbDecay", Kind::continuous, 0.0f, 0.95f, 0.0f, 1.0f, 0.6f, "%", "reverb decay", "" },
    { 122, "reverbDamping", Kind::continuous, 0.0f, 1.0f, 0.0f, 1.0f, 0.4f, "%", "reverb damping", "" },
    { 123, "reverbMix", Kind::continuous, 0.0f, 1.0f, 0.0f, 1.0f, 0.25f, "%", "reverb mix", "" },
    { 124, "crushEnable", Kind::toggle, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, "", "crush on", "" },
    { 125, "crushBits", Kind::continuous, 4.0f, 16.0f, 0.0f, 1.0f, 12.0f, "", "crush bits", "" },
    { 126, "crushRateHz", Kind::continuous, 100.0f, 96000.0f, 0.0f, 0.200029f, 22050.0f, "Hz", "crush rate", "" },
    { 127, "crushJitter", Kind::continuous, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, "%", "crush jitter", "" },
    { 128, "crushDither", Kind::choice, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, "", "crush dither", "off|tpdf" },
    { 129, "crushMix", Kind::continuous, 0.0f, 1.0f, 0.0f, 1.0f, 0.5f, "%", "crush mix", "" },
    { 130, "keyRoot", Kind::choice, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, "", "key", "@key" },
    { 131, "keyScale", Kind::choice, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, "", "scale", "@scale" },
    { 132, "performMode", Kind::choice, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, "", "perform mode", "off|sequencer|arp" },
    { 133, "holdReleaseMode", Kind::choice, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, "", "hold release", "stop|finish loop|latch" },
    { 134, "polyphony", Kind::choice, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, "", "polyphony", "mono|2|4|8" },
    { 135, "voiceSteal", Kind::choice, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, "", "voice steal", "oldest|quietest" },
    { 136, "unisonCount", Kind::choice, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, "", "unison count", "1|2|4|8" },
    { 137, "unisonDetune", Kind::continuous, 0.0f, 100.0f, 0.0f, 1.0f, 0.0f, "ct", "unison detune", "" },
    { 138, "unisonSpread", Kind::continuous, 0.0f, 1.0f, 0.0f, 1.0f, 0.5f, "%", "unison spread", "" },
    { 139, "seqRetrigger", Kind::toggle, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, "", "seq retrigger", "" },
    { 140, "patternRoot", Kind::continuous, 0.0f, 127.0f, 1.0f, 1.0f, 60.0f, "st", "pattern root", "" },
    { 141, "patternSyncDiv", Kind::choice, 0.0f, 0.0f, 0.0f, 1.0f, 4.0f, "", "pattern division", "@division" },
    { 142, "arpMode", Kind::choice, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, "", "arp mode", "up|down|up-down|random|as played" },
    { 143, "arpRate", Kind::choice, 0.0f, 0.0f, 0.0f, 1.0f, 4.0f, "", "arp rate", "@division" },
    { 144, "arpOctaves", Kind::continuous, 1.0f, 4.0f, 1.0f, 1.0f, 1.0f, "", "arp octaves", "" },
    { 145, "arpGate", Kind::continuous, 0.05f, 1.0f, 0.0f, 1.0f, 0.5f, "%", "arp gate", "" },
    { 146, "arpSwing", Kind::continuous, 0.0f, 0.75f, 0.0f, 1.0f, 0.0f, "%", "arp swing", "" },
    { 367, "limiterEnable", Kind::toggle, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, "", "limiter on", "" },
    { 368, "limiterCeilingDb", Kind::continuous, -12.0f, 0.0f, 0.0f, 1.0f, -0.3f, "dB", "limiter ceiling", "" },
    { 369, "limiterReleaseMs", Kind::continuous, 10.0f, 500.0f, 0.0f, 1.0f, 80.0f, "ms", "limiter release", "" },
    { 370, "character", Kind::continuous, 0.0f, 1.0f, 0.0f, 1.0f, 0.35f, "%", "character", "" },
    { 371, "preDriveHpf", Kind::continuous, 15.0f, 800.0f, 0.0f, 0.327479f, 15.0f, "", "pre-drive hpf", "" },
    { 372, "delaySync", Kind::choice, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, "", "delay sync", "free|sync" },
    { 373, "delaySyncDiv", Kind::choice, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, "", "delay div", "@division" },
    { 374, "modFxSync", Kind::choice, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, "", "mod fx sync", "free|sync" },
    { 375, "modFxSyncDiv", Kind::choice, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, "", "mod fx div", "@division" },
};

// Returns the named choice lists that several parameters share. The destination list is read from
// the destination table, so its order is checked against that table. The other lists are written
// out here. An unknown name records a test failure and returns an empty list, which then also
// fails the choice comparison.
juce::StringArray sharedList (const juce::String& name)
{
    if (name == "wave")
        return { "saw", "square", "pulse", "sinepulse", "halfsine", "ressaw", "restriangle",
                 "restrapezoid", "pwm", "respulse" };
    if (name == "division")
        return { "1/4", "1/4t", "1/8", "1/8t", "1/16", "1/16t", "1/32" };
    if (name == "key")
        return { "c", "c#", "d", "d#", "e", "f", "f#", "g", "g#", "a", "a#", "b" };
    if (name == "scale")
        return { "chromatic", "major", "minor", "harm minor", "dorian", "phrygian", "lydian",
                 "mixolydian", "locrian", "pent major", "pent minor", "blues" };
    // There are 18 sources. "lfo 1" is at 5 and "unison voice" at 17, the same indices
    // findModSource gives for lfo1 and unisonVoiceIndex.
    if (name == "source")
        return { "off", "velocity", "key", "mod wheel", "aftertouch", "lfo 1", "dcw env osc 1",
                 "dcw env osc 2", "filter env", "amp env", "note random", "smooth random",
                 "beat phase", "macro 1", "macro 2", "macro 3", "macro 4", "unison voice" };
    if (name == "destination")
    {
        juce::StringArray list;
        for (const auto& row : vantrel::modDestinationTable())
            list.add (row.id);
        return list;
    }
    ADD_FAILURE() << "unknown list " << name;
    return {};
}

// Example: "mix|ring" gives {"mix", "ring"}, and "@wave" gives the ten wave names from sharedList.
juce::StringArray choicesOf (const char* spec)
{
    const juce::String s = juce::CharPointer_UTF8 (spec);
    if (s.startsWith ("@"))
        return sharedList (s.substring (1));
    return juce::StringArray::fromTokens (s, "|", {});
}

// Assembles the 375 rows in host order. It places the fixed rows up to 146, then the four macro
// values at 147 to 150. Next come eight matrix slots of 19 parameters each at 151 to 302, then
// four macros of eight targets at 303 to 366, and last the fixed rows from 367.
std::vector<Expected> expectedLayout()
{
    // Expected holds raw char pointers, so the generated ids and names are kept here. The vector
    // is static so those pointers stay valid after this function returns, for as long as the rows
    // are used. Each call adds 440 strings and never clears them.
    static std::vector<juce::String> texts; // keeps generated identifiers alive
    texts.reserve (2000);
    // Stores a copy of the string and returns a pointer into that stored copy's UTF-8 text.
    auto keep = [] (const juce::String& s) { texts.push_back (s); return texts.back().toRawUTF8(); };

    std::vector<Expected> rows;
    // Fixed rows at or below 146 come first and those from 367 are added last, so the generated
    // families fill the gap between them.
    for (const auto& row : fixedRows)
        if (row.position <= 146)
            rows.push_back (row);

    // Macro values take positions 147 to 150: continuous from 0 to 1, default 0, unit %.
    for (int m = 1; m <= 4; ++m)
        rows.push_back ({ 146 + m, keep ("macro" + juce::String (m) + "Value"), Kind::continuous, 0, 1, 0, 1, 0,
                          "%", keep ("macro " + juce::String (m) + " value"), "" });

    for (int n = 1; n <= 8; ++n)
    {
        const auto sn = juce::String (n);
        // Each slot spans 19 positions: source, mode and curve, then eight destination and depth
        // pairs. Slot 1 starts at 151, slot 2 at 170 and slot 8 at 284.
        const int base = 151 + 19 * (n - 1);
        // Only slot 1 defaults to source index 1, which is velocity in the source list; every
        // other slot defaults to off.
        rows.push_back ({ base, keep ("mod" + sn + "Source"), Kind::choice, 0, 0, 0, 1, n == 1 ? 1.0f : 0.0f, "",
                          keep ("mod " + sn + " src"), "@source" });
        rows.push_back ({ base + 1, keep ("matrix" + sn + "Mode"), Kind::choice, 0, 0, 0, 1, 0, "",
                          keep ("mod " + sn + " mode"), "up|down|bidir|abs" });
        rows.push_back ({ base + 2, keep ("matrix" + sn + "Curve"), Kind::choice, 0, 0, 0, 1, 0, "",
                          keep ("mod " + sn + " curve"), "lin|exp" });
        for (int k = 1; k <= 8; ++k)
        {
            const auto sk = juce::String (k);
            // Only target 1 of slot 1 is preset, to destination 3 at depth 0.5. The second test
            // reads that back as "amp" at 0.5.
            const bool first = n == 1 && k == 1;
            // Target k's destination sits at base + 3 + 2(k − 1), with its depth right after. For
            // slot 1, target 8 lands at 168 and 169, just before slot 2 starts at 170.
            rows.push_back ({ base + 3 + 2 * (k - 1), keep ("mod" + sn + "Target" + sk + "Dest"), Kind::choice, 0, 0, 0, 1,
                              first ? 3.0f : 0.0f, "", keep ("mod " + sn + " target " + sk + " dst"), "@destination" });
            // Depth is bipolar, from −1 to 1, with no unit label.
            rows.push_back ({ base + 4 + 2 * (k - 1), keep ("mod" + sn + "Target" + sk + "Depth"), Kind::continuous, -1, 1, 0, 1,
                              first ? 0.5f : 0.0f, "", keep ("mod " + sn + " target " + sk + " depth"), "" });
        }
    }

    // Destination index and depth for the first four targets of each macro, indexed as row m − 1
    // and column k − 1. Example: macro 4 target 3 is destination 4 at 0.14, which the second test
    // reads as "osc1 dcw".
    const std::pair<int, float> macroDefaults[4][4] = {
        { { 2, 0.35f }, { 15, 0.25f }, { 14, 0.18f }, { 30, 0.22f } },
        { { 16, 0.4f }, { 18, 0.25f }, { 17, 0.2f }, { 33, 0.22f } },
        { { 1, -0.4f }, { 6, 0.35f }, { 13, 0.2f }, { 29, 0.22f } },
        { { 20, 0.55f }, { 1, 0.18f }, { 4, 0.14f }, { 34, 0.18f } },
    };
    for (int m = 1; m <= 4; ++m)
        for (int k = 1; k <= 8; ++k)
        {
            const auto p = "macro" + juce::String (m) + "Target" + juce::String (k);
            const auto nm = "macro " + juce::String (m) + " target " + juce::String (k);
            // Targets 5 to 8 of every macro default to destination 0 at depth 0.
            const auto def = k <= 4 ? macroDefaults[m - 1][k - 1] : std::pair<int, float> { 0, 0.0f };
            // Each macro spans 16 positions, two per target. Macro 1 target 1 sits at 303 and 304.
            // Macro 4 target 8 sits at 303 + 48 + 14 = 365 and 366, just before limiterEnable at
            // 367.
            const int pos = 303 + 16 * (m - 1) + 2 * (k - 1);
            rows.push_back ({ pos, keep (p + "Dest"), Kind::choice, 0, 0, 0, 1, static_cast<float> (def.first), "",
                              keep (nm + " dst"), "@destination" });
            rows.push_back ({ pos + 1, keep (p + "Depth"), Kind::continuous, -1, 1, 0, 1, def.second, "",
                              keep (nm + " depth"), "" });
        }

    for (const auto& row : fixedRows)
        if (row.position >= 367)
            rows.push_back (row);

    return rows;
}
} // namespace

TEST (ParameterLayout, MatchesTheWholeTableInOrder)
{
    VantrelAudioProcessor processor;
    const auto& params = processor.getParameters();
    const auto expected = expectedLayout();

    // Both sizes are asserted first, so the loop below cannot index past the end of either list.
    ASSERT_EQ (expected.size(), 375u);
    ASSERT_EQ (params.size(), 375);

    std::set<juce::String> ids;
    int continuous = 0, choices = 0, switches = 0;

    for (size_t i = 0; i < expected.size(); ++i)
    {
        const auto& e = expected[i];
        SCOPED_TRACE (e.id);
        // If a position is out of step with the loop index, the generated layout itself is wrong.
        // The test stops there instead of reporting every later row as a mismatch.
        ASSERT_EQ (e.position, static_cast<int> (i) + 1);

        // Every parameter must be a RangedAudioParameter; the range checks below read from that
        // class.
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (params[static_cast<int> (i)]);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->getParameterID(), juce::String (e.id));
        // The argument of 100 is the most characters getName may return, which is more than any
        // name here needs.
        EXPECT_EQ (p->getName (100), juce::String (juce::CharPointer_UTF8 (e.name)));
        EXPECT_EQ (p->getLabel(), juce::String (e.label));
        EXPECT_TRUE (p->isAutomatable());
        EXPECT_FALSE (p->isOrientationInverted());
        // Only the four macro values may be meta-parameters. The id test picks exactly those
        // because macro targets end in Dest or Depth, not Value.
        EXPECT_EQ (p->isMetaParameter(), juce::String (e.id).startsWith ("macro") && juce::String (e.id).endsWith ("Value"));
        // parameterIndexOf must map every id back to its zero-based position.
        EXPECT_EQ (processor.parameterIndexOf (e.id), static_cast<int> (i));
        ids.insert (p->getParameterID());

        // Macro values must report version hint 2 and every other parameter must report 1.
        if (auto* withVersion = dynamic_cast<juce::AudioProcessorParameterWithID*> (p))
            EXPECT_EQ (withVersion->getVersionHint(), juce::String (e.id).endsWith ("Value") && juce::String (e.id).startsWith ("macro") ? 2 : 1);

        const auto& range = p->getNormalisableRange();
        // Defaults are compared as plain values: the normalised default goes back through the
        // parameter's own range. For example, filterCutoff's skewed range must give back 20000.
        const float plainDefault = range.convertFrom0to1 (p->getDefaultValue());

        switch (e.kind)
        {
            case Kind::continuous:
            {
                ++continuous;
                ASSERT_NE (dynamic_cast<juce::AudioParameterFloat*> (p), nullptr);
                EXPECT_FLOAT_EQ (range.start, e.start);
                EXPECT_FLOAT_EQ (range.end, e.end);
                EXPECT_FLOAT_EQ (range.interval, e.interval);
                // Skew is compared with a tolerance because the table gives it to six digits, for
                // example 0.153871 for the 0.001 to 8 second envelope times.
                EXPECT_NEAR (range.skew, e.skew, 2.0e-5f);
                // No continuous range may skew symmetrically about its centre.
                EXPECT_FALSE (range.symmetricSkew);
                // The tolerance grows with the size of the default. It is 1e-4 for defaults up to
                // 1, and 1e-4 × 20000 = 2 for the cutoff's default.
                EXPECT_NEAR (plainDefault, e.defaultValue, 1.0e-4f * std::max (1.0f, std::abs (e.defaultValue)));
                break;
            }
            case Kind::choice:
            {
                ++choices;
                auto* c = dynamic_cast<juce::AudioParameterChoice*> (p);
                ASSERT_NE (c, nullptr);
                // The choice lists must match item by item and in order, because a choice's plain
                // value is its index in the list.
                EXPECT_EQ (c->choices, choicesOf (e.choices));
                // Defaults are compared as rounded indices. For example, octave's default of 2 is
                // "0" in "-2|-1|0|+1|+2".
                EXPECT_EQ (juce::roundToInt (plainDefault), juce::roundToInt (e.defaultValue));
                break;
            }
            case Kind::toggle:
            {
                ++switches;
                ASSERT_NE (dynamic_cast<juce::AudioParameterBool*> (p), nullptr);
                // Toggles only need to agree on on or off: a normalised default above 0.5 counts
                // as on.
                EXPECT_EQ (p->getDefaultValue() > 0.5f, e.defaultValue > 0.5f);
                break;
            }
        }
    }

    // There are 375 distinct ids, so no two parameters share one.
    EXPECT_EQ (ids.size(), 375u);
    // Totals by kind: 199 + 161 + 15 = 375.
    EXPECT_EQ (continuous, 199);
    EXPECT_EQ (choices, 161);
    EXPECT_EQ (switches, 15);

    // Zero-based index 374 is the last parameter, modFxSyncDiv at position 375.
    EXPECT_EQ (params[374]->getName (100), "mod fx div");
    // Zero-based index 83 is position 84, outputGain, and it must carry the output-gain category.
    auto* output = dynamic_cast<juce::RangedAudioParameter*> (params[83]);
    EXPECT_EQ (output->getCategory(), juce::AudioProcessorParameter::outputGain);
}

// Reads values right after construction, so these are the defaults as the parameter tree reports
// them. Choices are read as their text and depths as plain values.
TEST (ParameterLayout, DefaultsHoldOneVelocityToAmpRoute)
{
    VantrelAudioProcessor processor;
    // A choice's text is the list entry at its current index, so destination index 3 reads as
    // "amp".
    auto choiceText = [&] (const char* id) { return processor.apvts.getParameter (id)->getCurrentValueAsText(); };
    auto plain = [&] (const char* id) { return processor.apvts.getRawParameterValue (id)->load(); };

    EXPECT_EQ (choiceText ("mod1Source"), "velocity");
    EXPECT_EQ (choiceText ("mod1Target1Dest"), "amp");
    EXPECT_FLOAT_EQ (plain ("mod1Target1Depth"), 0.5f);
    // Slots 2 to 8 start with no source.
    for (int n = 2; n <= 8; ++n)
        EXPECT_EQ (choiceText (("mod" + juce::String (n) + "Source").toRawUTF8()), "off");
    // Macro 4 target 3 defaults to destination 4, which reads as "osc1 dcw". Macro 3 target 1
    // shows that a negative default depth keeps its sign.
    EXPECT_EQ (choiceText ("macro4Target3Dest"), "osc1 dcw");
    EXPECT_FLOAT_EQ (plain ("macro4Target3Depth"), 0.14f);
    EXPECT_FLOAT_EQ (plain ("macro3Target1Depth"), -0.4f);
    // Macro targets beyond the fourth start off.
    EXPECT_EQ (choiceText ("macro1Target5Dest"), "off");
}
