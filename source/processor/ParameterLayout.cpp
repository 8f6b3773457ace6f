/*
 * Builds the plugin's complete parameter layout. Thin parameter subclasses attach shared text
 * conversion to bool, choice and float parameters, and a Builder collects them in a fixed order.
 * Choice lists come from cached static arrays, two of them derived from the modulation tables, so
 * their choice indices equal destination and wave indices. createParameterLayout adds the
 * parameter groups, then the numbered modulation-matrix and macro-target families with their
 * defaults. It checks the total against numParameters and moves the list into the layout. The
 * matrix identifier patterns here are the ones the routing helpers rebuild from slot and target
 * numbers.
 */
#include "processor/ParameterLayout.h"

#include "processor/ModulationTables.h"
#include "processor/ParameterText.h"

namespace vantrel
{
namespace
{
using Range = juce::NormalisableRange<float>;
using ParameterList = std::vector<std::unique_ptr<juce::RangedAudioParameter>>;

juce::ParameterID pid (const juce::String& id)
{
    // Macro value parameters get version hint 2 and all others 1. "macro1Value" matches, but
    // "macro1Target1Depth" does not, because it must also end in "Value".
    const bool isMacroValue = id.startsWith ("macro") && id.endsWith ("Value");
    return { id, isMacroValue ? 2 : 1 };
}

// Boolean parameter whose display text and text parsing go through switchValueToText and
// switchTextToValue.
class B final : public juce::AudioParameterBool
{
public:
    B (const juce::ParameterID& id, const juce::String& name, bool defaultValue)
        : juce::AudioParameterBool (id, name, defaultValue,
                                    juce::AudioParameterBoolAttributes()
                                        .withStringFromValueFunction ([] (bool v, int maxLength) {
                                            return switchValueToText (v, maxLength);
                                        })
                                        .withValueFromStringFunction ([] (const juce::String& text) {
                                            return switchTextToValue (text);
                                        }))
    {
    }
};

class C final : public juce::AudioParameterChoice
{
public:
    C (const juce::ParameterID& id, const juce::String& name, const juce::StringArray& choiceList, int defaultIndex)
        : juce::AudioParameterChoice (id, name, choiceList, defaultIndex,
                                      juce::AudioParameterChoiceAttributes()
                                          .withStringFromValueFunction ([choiceList] (int index, int maxLength) {
                                              return choiceValueToText (choiceList, index, maxLength);
                                          })
                                          .withValueFromStringFunction ([choiceList] (const juce::String& text) {
                                              return choiceTextToValue (choiceList, text);
                                          }))
    {
    }
};

class P final : public juce::AudioParameterFloat
{
public:
    P (const juce::ParameterID& id, const juce::String& name, const Range& range, float defaultValue)
        : juce::AudioParameterFloat (id, name, range, defaultValue, floatAttrsFor (id.getParamID(), name, range))
    {
    }
};

// Interval 0 makes the range continuous, and skew 1 keeps it linear.
Range linear (float lo, float hi) { return { lo, hi, 0.0f, 1.0f, false }; }
// Interval 1 restricts values to whole numbers, such as semitones from -24 to 24.
Range stepped (float lo, float hi) { return { lo, hi, 1.0f, 1.0f, false }; }
// Continuous range with an explicit skew. noiseHpf uses 0.25 over 20 to 8000 Hz, and a JUCE skew
// below 1 gives more of the normalised travel to the low end.
Range fixedSkew (float lo, float hi, float skew) { return { lo, hi, 0.0f, skew, false }; }

// Collects owned parameters in call order, and that order is the order of the final layout.
struct Builder
{
    ParameterList list;

    void b (const juce::String& id, const char* name, bool def)
    {
        list.push_back (std::make_unique<B> (pid (id), name, def));
    }
    void c (const juce::String& id, const char* name, const juce::StringArray& choices, int def)
    {
        list.push_back (std::make_unique<C> (pid (id), name, choices, def));
    }
    // The juce::String name overloads take names built by concatenation, as in the envelope helper
    // and the numbered loops.
    void c (const juce::String& id, const juce::String& name, const juce::StringArray& choices, int def)
    {
        list.push_back (std::make_unique<C> (pid (id), name, choices, def));
    }
    void p (const juce::String& id, const char* name, const Range& range, float def)
    {
        list.push_back (std::make_unique<P> (pid (id), name, range, def));
    }
    void p (const juce::String& id, const juce::String& name, const Range& range, float def)
    {
        list.push_back (std::make_unique<P> (pid (id), name, range, def));
    }

    // Adds four parameters named by appending Attack, Decay, Sustain and Release to the prefix.
    // For example, envelope("amp", …) makes ampAttack to ampRelease, which match rows of the
    // destination-parameter table.
    void envelope (const juce::String& idPrefix, const juce::String& namePrefix,
                   float attack, float decay, float sustain, float release)
    {
        p (idPrefix + "Attack", namePrefix + " attack", centreSkewedRange (0.001f, 8.0f), attack);
        p (idPrefix + "Decay", namePrefix + " decay", centreSkewedRange (0.001f, 8.0f), decay);
        // Sustain is a 0..1 level, unlike the three times, which span 0.001 to 8.
        p (idPrefix + "Sustain", namePrefix + " sustain", linear (0.0f, 1.0f), sustain);
        p (idPrefix + "Release", namePrefix + " release", centreSkewedRange (0.001f, 8.0f), release);
    }
};

// Among these five choices, index 1 is "-1" and index 2 is "0", the defaults of subOctave and
// octave respectively.
const juce::StringArray octaveChoices { "-2", "-1", "0", "+1", "+2" };
const juce::StringArray driveBandModes { "follow", "soft", "diode", "fold" };

// Default destination index and depth for one macro target.
struct MacroTargetDefault
{
    int destination;
    float depth;
};

// Targets 1 to 4 of each macro; 5 to 8 start off.
constexpr MacroTargetDefault macroTargetDefaults[numMacros][4] = {
    { { 2, 0.35f }, { 15, 0.25f }, { 14, 0.18f }, { 30, 0.22f } },
    { { 16, 0.4f }, { 18, 0.25f }, { 17, 0.2f }, { 33, 0.22f } },
    { { 1, -0.4f }, { 6, 0.35f }, { 13, 0.2f }, { 29, 0.22f } },
    { { 20, 0.55f }, { 1, 0.18f }, { 4, 0.14f }, { 34, 0.18f } },
};
} // namespace

const juce::StringArray& waveChoiceList()
{
    // Built on the first call and cached. It follows the wave table's order, so a wave choice
    // index is a table index.
    static const juce::StringArray list = oscWaveIds();
    return list;
}

const juce::StringArray& destinationChoiceList()
{
    static const juce::StringArray list = modDestinationIds();
    return list;
}

const juce::StringArray& sourceChoiceList()
{
    // A separate literal parallel to the source table's 18 rows. Position k must stay the source
    // with index k, because routing and the summary use the chosen index against that table.
    static const juce::StringArray list { "off", "velocity", "key", "mod wheel", "aftertouch", "lfo 1",
                                          "dcw env osc 1", "dcw env osc 2", "filter env", "amp env",
                                          "note random", "smooth random", "beat phase", "macro 1",
                                          "macro 2", "macro 3", "macro 4", "unison voice" };
    return list;
}

const juce::StringArray& divisionChoiceList()
{
    // Same labels and order as the tempo division table, so a division choice index matches that
    // table's row.
    static const juce::StringArray list { "1/4", "1/4t", "1/8", "1/8t", "1/16", "1/16t", "1/32" };
    return list;
}

const juce::StringArray& keyChoiceList()
{
    static const juce::StringArray list { "c", "c#", "d", "d#", "e", "f", "f#", "g", "g#", "a", "a#", "b" };
    return list;
}

const juce::StringArray& scaleChoiceList()
{
    static const juce::StringArray list { "chromatic", "major", "minor", "harm minor", "dorian",
                                          "phrygian", "lydian", "mixolydian", "locrian", "pent major",
                                          "pent minor", "blues" };
    return list;
}

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    const auto& waves = waveChoiceList();
    const auto& destinations = destinationChoiceList();
    const auto& divisions = divisionChoiceList();
    // One continuous 0..1 range, copied into the many unit-range parameters.
    const auto unit = linear (0.0f, 1.0f);

    Builder l;

    // Oscillators.
    l.c ("osc1Wave", "osc 1 wave", waves, 0);
    // The destination-parameter table refers to identifiers such as this one. Renaming it here
    // makes modDestinationIndexForParameter return 0 for it.
    l.p ("osc1DcwDepth", "osc 1 dcw", unit, 0.0f);
    l.envelope ("osc1Dcw", "osc 1 dcw", 0.005f, 0.5f, 0.8f, 0.3f);
    l.p ("osc1Level", "osc 1 level", linear (-90.0f, 6.0f), 0.0f);
    l.p ("osc1PulseWidth", "osc 1 pw", linear (0.05f, 0.95f), 0.5f);
    l.p ("osc1Semitone", "osc 1 semitone", stepped (-24.0f, 24.0f), 0.0f);
    l.p ("osc1Fine", "osc 1 fine", stepped (-50.0f, 50.0f), 0.0f);
    l.b ("syncOsc1", "osc 1 sync", false);
    l.c ("osc2Wave", "osc 2 wave", waves, 0);
    l.p ("osc2DcwDepth", "osc 2 dcw", unit, 0.0f);
    l.envelope ("osc2Dcw", "osc 2 dcw", 0.005f, 0.5f, 0.8f, 0.3f);
    // Osc 2 starts at -90, the bottom of its level range, while osc 1 starts at 0.
    l.p ("osc2Level", "osc 2 level", linear (-90.0f, 6.0f), -90.0f);
    l.p ("osc2Detune", "osc 2 detune", linear (-100.0f, 100.0f), 0.0f);
    l.p ("osc2DetuneHz", "osc 2 detune hz", linear (-20.0f, 20.0f), 0.0f);
    l.c ("detuneMode", "detune mode", { "ct", "hz" }, 0);
    l.p ("osc2PhaseOffset", "osc 2 phase", linear (-180.0f, 180.0f), 0.0f);
    l.p ("osc2PulseWidth", "osc 2 pw", linear (0.05f, 0.95f), 0.5f);
    l.p ("osc2Semitone", "osc 2 semitone", stepped (-24.0f, 24.0f), 0.0f);
    l.p ("osc2Fine", "osc 2 fine", stepped (-50.0f, 50.0f), 0.0f);
    l.b ("syncOsc2", "osc 2 sync", false);
    l.c ("oscRelation", "osc relation", { "free", "linked", "clone" }, 0);
    l.p ("oscDrift", "drift", unit, 0.0f);

    // Sub oscillator and noise.
    l.c ("subMode", "sub mode", { "sine", "pd" }, 0);
    l.c ("subWave", "sub wave", waves, 0);
    l.c ("subOctave", "sub octave", octaveChoices, 1);
    l.p ("subSemitone", "sub semitone", stepped (-12.0f, 12.0f), 0.0f);
    l.p ("subFine", "sub fine", stepped (-50.0f, 50.0f), 0.0f);
    l.p ("subDcwDepth", "sub dcw", unit, 0.0f);
    l.p ("subLevel", "sub", linear (-120.0f, 0.0f), -90.0f);
    l.p ("subDriveSend", "sub drive send", unit, 1.0f);
    l.c ("subRouting", "sub routing", { "drive blend", "clean post" }, 0);
    l.p ("noiseLevel", "noise level", linear (-90.0f, 0.0f), -90.0f);
    l.c ("noiseColour", "noise colour", { "white", "pink", "brown" }, 0);
    l.p ("noiseRouting", "noise routing", unit, 0.0f);
    l.p ("noiseHpf", "noise hpf", fixedSkew (20.0f, 8000.0f, 0.25f), 20.0f);

    // Mixing, drive and feedback.
    l.c ("mode", "mode", { "mix", "ring" }, 0);
    l.p ("driveMix", "drive mix", unit, 1.0f);
    l.p ("drive", "drive", linear (0.0f, 24.0f), 0.0f);
    l.p ("velToDrive", juce::String::fromUTF8 ("vel\xe2\x86\x92" "drive"), unit, 0.0f);
    l.p ("driveGain", "drive makeup", linear (-12.0f, 24.0f), 0.0f);
    l.b ("driveAutoMakeup", "auto makeup", false);
    l.c ("driveMode", "drive mode", { "soft", "diode", "fold" }, 0);
    l.c ("drivePosition", "drive position", { "pre filter", "post filter" }, 0);
    l.p ("feedbackAmount", "feedback", unit, 0.0f);
    l.p ("feedbackTone", "feedback tone", centreSkewedRange (80.0f, 12000.0f), 2500.0f);
    l.c ("feedbackPosition", "feedback position", { "pre drive", "post filter" }, 0);

    // Filter.
    l.b ("filterEnabled", "filter enabled", true);
    // Cutoff defaults to the top of its range, 20000.
    l.p ("filterCutoff", "cutoff", centreSkewedRange (20.0f, 20000.0f), 20000.0f);
    l.p ("filterReso", "resonance", unit, 0.0f);
    l.p ("filterEnvAmount", "env amount", linear (-48.0f, 48.0f), 0.0f);
    l.p ("velToFilterEnv", juce::String::fromUTF8 ("vel\xe2\x86\x92" "filter"), unit, 0.0f);
    l.c ("filterModel", "filter model", { "ladder", "diode", "state", "phase" }, 0);
    l.p ("phaseMix", "phase mix", unit, 0.5f);
    l.p ("phaseStereo", "phase stereo", unit, 0.0f);
    l.p ("phaseNotch", "phase notch", unit, 1.0f);

    // Envelopes, voice shape and output.
    l.envelope ("filter", "filter", 0.005f, 0.5f, 0.6f, 0.3f);
    l.envelope ("amp", "amp", 0.005f, 0.1f, 1.0f, 0.2f);
    l.p ("velToAmpEnv", juce::String::fromUTF8 ("vel\xe2\x86\x92" "amp"), unit, 0.0f);
    l.c ("ampEnvCurve", "amp env curve", { "lin", "log", "exp" }, 0);
    l.p ("glideTime", "glide", centreSkewedRange (0.0f, 2.0f), 0.0f);
    l.b ("legato", "legato", false);
    // Default index 2 selects "per". The next line's default index 1 selects "mono".
    l.c ("phaseMode", "phase", { "free", "1st", "per" }, 2);
    l.c ("stereoMode", "stereo", { "wide", "mono" }, 1);
    l.p ("stereoWidth", "stereo width", unit, 0.0f);
    l.c ("octave", "octave", octaveChoices, 2);
    l.p ("reeseBeat", "beat", linear (0.0f, 20.0f), 0.0f);
    l.p ("reeseSpread", "spread", unit, 0.0f);
    l.b ("reeseLock", "lock", false);
    l.p ("pdMorphAmount", "pd morph", unit, 0.0f);
    l.b ("monoLowEnabled", "mono low", true);
    l.p ("monoLowFreq", "mono low freq", centreSkewedRange (40.0f, 300.0f), 120.0f);
    l.p ("outputGain", "output", linear (-60.0f, 6.0f), -6.0f);

    // LFO.
    l.p ("lfo1Rate", "lfo 1 rate", centreSkewedRange (0.05f, 20.0f), 1.0f);
    // lfo1Depth starts at 0, which is why ensureLfoAudible raises it when an LFO route is added.
    l.p ("lfo1Depth", "lfo 1 depth", unit, 0.0f);
    l.c ("lfo1Shape", "lfo 1 shape", { "sine", "tri", "sqr", "s&h" }, 0);
    l.c ("lfo1Sync", "lfo 1 sync", { "free", "sync" }, 0);
    l.p ("lfoSyncBpm", "sync bpm", linear (40.0f, 240.0f), 120.0f);
    l.p ("lfo1Phase", "lfo 1 phase", linear (-180.0f, 180.0f), 0.0f);
    l.c ("lfo1Retrig", "lfo 1 retrig", { "free", "retrig" }, 0);

    // Multiband drive, modulation effect and post EQ.
    l.b ("mbdEnable", "mb drive on", false);
    l.p ("mbdMix", "mb drive mix", unit, 1.0f);
    l.p ("mbdLowAmount", "mb low", linear (0.0f, 24.0f), 0.0f);
    l.p ("mbdMidAmount", "mb mid", linear (0.0f, 24.0f), 0.0f);
    l.p ("mbdHighAmount", "mb high", linear (0.0f, 24.0f), 0.0f);
    l.p ("mbdLowCross", "mb low xover", centreSkewedRange (60.0f, 600.0f), 200.0f);
    l.p ("mbdHighCross", "mb high xover", centreSkewedRange (800.0f, 8000.0f), 2200.0f);
    l.c ("mbdLowMode", "mb low mode", driveBandModes, 0);
    l.c ("mbdMidMode", "mb mid mode", driveBandModes, 0);
    l.c ("mbdHighMode", "mb high mode", driveBandModes, 0);
    l.b ("modFxEnable", "mod fx on", false);
    l.c ("modFxMode", "mod fx mode", { "chorus", "flanger", "phaser" }, 0);
    l.p ("modFxRate", "mod fx rate", centreSkewedRange (0.05f, 8.0f), 0.6f);
    l.p ("modFxDepth", "mod fx depth", unit, 0.5f);
    l.p ("modFxFeedback", "mod fx fdbk", linear (0.0f, 0.95f), 0.0f);
    l.p ("modFxMix", "mod fx mix", unit, 0.5f);
    l.b ("postEqEnable", "post eq on", false);
    l.p ("postEqTilt", "tilt", linear (-12.0f, 12.0f), 0.0f);
    l.p ("postEqNotchHz", "notch hz", centreSkewedRange (80.0f, 8000.0f), 800.0f);
    l.p ("postEqNotchDepth", "notch depth", unit, 0.0f);

    // Delay, reverb and bit crusher.
    l.b ("delayEnable", "delay on", false);
    l.c ("delayPingPong", "delay mode", { "stereo", "ping-pong" }, 0);
    l.p ("delayTimeMs", "delay time", centreSkewedRange (1.0f, 1500.0f), 250.0f);
    l.p ("delayFeedback", "delay fdbk", linear (0.0f, 0.95f), 0.4f);
    l.p ("delayTone", "delay tone", centreSkewedRange (200.0f, 20000.0f), 6000.0f);
    l.p ("delayMix", "delay mix", unit, 0.3f);
    l.b ("reverbEnable", "reverb on", false);
    l.p ("reverbPredelayMs", "reverb predelay", linear (0.0f, 200.0f), 10.0f);
    l.p ("reverbBandwidth", "reverb bandwidth", unit, 0.7f);
    l.p ("reverbDecay", "reverb decay", linear (0.0f, 0.95f), 0.6f);
    l.p ("reverbDamping", "reverb damping", unit, 0.4f);
    l.p ("reverbMix", "reverb mix", unit, 0.25f);
    l.b ("crushEnable", "crush on", false);
    l.p ("crushBits", "crush bits", linear (4.0f, 16.0f), 12.0f);
    l.p ("crushRateHz", "crush rate", centreSkewedRange (100.0f, 96000.0f), 22050.0f);
    l.p ("crushJitter", "crush jitter", unit, 0.0f);
    l.c ("crushDither", "crush dither", { "off", "tpdf" }, 0);
    l.p ("crushMix", "crush mix", unit, 0.5f);

    // Perform, voices, pattern and arpeggiator.
    l.c ("keyRoot", "key", keyChoiceList(), 0);
    l.c ("keyScale", "scale", scaleChoiceList(), 0);
    l.c ("performMode", "perform mode", { "off", "sequencer", "arp" }, 0);
    l.c ("holdReleaseMode", "hold release", { "stop", "finish loop", "latch" }, 0);
    l.c ("polyphony", "polyphony", { "mono", "2", "4", "8" }, 0);
    l.c ("voiceSteal", "voice steal", { "oldest", "quietest" }, 0);
    l.c ("unisonCount", "unison count", { "1", "2", "4", "8" }, 0);
    l.p ("unisonDetune", "unison detune", linear (0.0f, 100.0f), 0.0f);
    l.p ("unisonSpread", "unison spread", unit, 0.5f);
    l.b ("seqRetrigger", "seq retrigger", false);
    l.p ("patternRoot", "pattern root", stepped (0.0f, 127.0f), 60.0f);
    // Index 4 of the division list is "1/16", which is also the default of arpRate two lines
    // below.
    l.c ("patternSyncDiv", "pattern division", divisions, 4);
    l.c ("arpMode", "arp mode", { "up", "down", "up-down", "random", "as played" }, 0);
    l.c ("arpRate", "arp rate", divisions, 4);
    l.p ("arpOctaves", "arp octaves", stepped (1.0f, 4.0f), 1.0f);
    l.p ("arpGate", "arp gate", linear (0.05f, 1.0f), 0.5f);
    l.p ("arpSwing", "arp swing", linear (0.0f, 0.75f), 0.0f);

    // Macro values.
    for (int m = 1; m <= numMacros; ++m)
        l.p ("macro" + juce::String (m) + "Value", "macro " + juce::String (m) + " value", unit, 0.0f);

    // Modulation matrix: slot 1 starts with one route, velocity to amp at 0.5.
    for (int n = 1; n <= numModSlots; ++n)
    {
        const auto slot = juce::String (n);
        // Source default index 1 is "velocity" in sourceChoiceList. Each slot adds its source,
        // mode and curve before its targets.
        l.c ("mod" + slot + "Source", "mod " + slot + " src", sourceChoiceList(), n == 1 ? 1 : 0);
        l.c ("matrix" + slot + "Mode", "mod " + slot + " mode", { "up", "down", "bidir", "abs" }, 0);
        l.c ("matrix" + slot + "Curve", "mod " + slot + " curve", { "lin", "exp" }, 0);

        for (int k = 1; k <= numSlotTargets; ++k)
        {
            const auto target = juce::String (k);
            const bool firstRoute = n == 1 && k == 1;
            // Identifiers follow the same mod<n>Target<k>Dest and mod<n>Target<k>Depth pattern
            // that modTargetDestParameterId and modTargetDepthParameterId build. Changing either
            // side breaks routing lookups.
            l.c ("mod" + slot + "Target" + target + "Dest", "mod " + slot + " target " + target + " dst",
                 destinations, firstRoute ? 3 : 0);
            // Depth spans -1..1. collectActiveRoutes keeps only its absolute value.
            l.p ("mod" + slot + "Target" + target + "Depth", "mod " + slot + " target " + target + " depth",
                 linear (-1.0f, 1.0f), firstRoute ? 0.5f : 0.0f);
        }
    }

    // Macro targets.
    for (int m = 1; m <= numMacros; ++m)
    {
        for (int k = 1; k <= numMacroTargets; ++k)
        {
            const auto prefix = "macro" + juce::String (m) + "Target" + juce::String (k);
            const auto namePrefix = "macro " + juce::String (m) + " target " + juce::String (k);
            // Reads the defaults row for macro m. For example, macro 1 target 1 gets destination 2
            // ("drive") at 0.35, and macro 3 target 1 gets cutoff at -0.4.
            const auto def = k <= 4 ? macroTargetDefaults[m - 1][k - 1] : MacroTargetDefault { 0, 0.0f };
            l.c (prefix + "Dest", namePrefix + " dst", destinations, def.destination);
            l.p (prefix + "Depth", namePrefix + " depth", linear (-1.0f, 1.0f), def.depth);
        }
    }

    // Limiter, character and the synchronisation choices, after the numbered families.
    l.b ("limiterEnable", "limiter on", true);
    l.p ("limiterCeilingDb", "limiter ceiling", linear (-12.0f, 0.0f), -0.3f);
    l.p ("limiterReleaseMs", "limiter release", linear (10.0f, 500.0f), 80.0f);
    l.p ("character", "character", unit, 0.35f);
    l.p ("preDriveHpf", "pre-drive hpf", centreSkewedRange (15.0f, 800.0f), 15.0f);
    l.c ("delaySync", "delay sync", { "free", "sync" }, 0);
    l.c ("delaySyncDiv", "delay div", divisions, 0);
    l.c ("modFxSync", "mod fx sync", { "free", "sync" }, 0);
    l.c ("modFxSyncDiv", "mod fx div", divisions, 0);

    // The count check is a JUCE debug assertion. Adding or removing a parameter also requires
    // changing numParameters.
    jassert (l.list.size() == numParameters);
    // Moves the owned parameters into the layout, which leaves the builder's list holding nulls.
    return { std::make_move_iterator (l.list.begin()), std::make_move_iterator (l.list.end()) };
}
} // namespace vantrel
