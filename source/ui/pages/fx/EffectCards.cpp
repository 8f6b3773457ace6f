/*
 * Builds the fixed layout specs for the seven effect cards and hands each one to the shared
 * EffectCard base. Each spec function builds a function-local static on its first call, so every
 * card of one type reads the same spec, and the returned reference stays valid for the program's
 * life. A spec lists, in order: a title, an enable parameter, the choice controls, the knobs with
 * their value formatters, and then three trailing fields that EffectCard interprets. Only the
 * multiband drive, mod FX and post EQ cards pass the processor; the others pass nullptr.
 */
#include "ui/pages/fx/EffectCards.h"

#include "ui/pages/cards/CardKnobs.h"

namespace vantrel::ui::widgets
{
namespace
{
using Spec = EffectCardSpec;

// Turns a printf-style pattern into a knob formatter. For example, "%.2f Hz" applied to 1.5 gives
// "1.50 Hz". Only the pointer is captured, so the pattern must outlive the lambda, as the string
// literals used here do.
std::function<juce::String (double)> printfFormat (const char* format)
{
    return [format] (double value) { return juce::String::formatted (format, value); };
}

// Binds a unit to formatWholeUnit so it fits the same formatter slot as formatPercent and the
// others. Like printfFormat, it keeps only the pointer, so it is given literals only.
std::function<juce::String (double)> wholeUnit (const char* unit)
{
    return [unit] (double value) { return formatWholeUnit (value, unit); };
}

const Spec& multibandDriveSpec()
{
    // The parameter IDs must match the processor's parameter layout; a mismatch leaves that
    // control unbound to any parameter. The three mode choices sit in the same low, mid, high
    // order as the three amount knobs.
    static const Spec spec {
        "MULTIBAND DRIVE",
        { "mbdEnable", "Multiband drive enable", "Enable multiband drive." },
        { { "LOW MODE", "mbdLowMode", "Multiband low mode", "Low drive mode" },
          { "MID MODE", "mbdMidMode", "Multiband mid mode", "Mid drive mode" },
          { "HIGH MODE", "mbdHighMode", "Multiband high mode", "High drive mode" } },
        { { "LOW", "mbdLowAmount", formatDecibels, "Low drive", false, false, true },
          { "MID", "mbdMidAmount", formatDecibels, "Mid drive", false, false, true },
          { "HIGH", "mbdHighAmount", formatDecibels, "High drive", false, false, true },
          { "X-LOW", "mbdLowCross", wholeUnit ("Hz"), "Low crossover" },
          { "X-HI", "mbdHighCross", wholeUnit ("Hz"), "High crossover" },
          { "MIX", "mbdMix", formatPercent, "Multiband mix", false, true } },
        true,
        304,
        {}
    };
    return spec;
}

const Spec& modFxSpec()
{
    // Unlike the multiband spec, this one has a non-empty trailing group naming the sync switch
    // and sync division parameters, and its second-to-last numeric field is 0 instead of 304.
    static const Spec spec {
        "MOD FX",
        { "modFxEnable", "Mod FX enable", "Enable mod FX." },
        { { "MODE", "modFxMode", "Mod FX mode", "Modulation effect type: chorus, flanger, or phaser" } },
        { { "RATE", "modFxRate", printfFormat ("%.2f Hz"), "Mod FX rate", false, false, true },
          { "DEPTH", "modFxDepth", formatPercent, "Sweep depth", false, false, true },
          { "FDBK", "modFxFeedback", formatPercent, "Mod FX feedback" },
          { "MIX", "modFxMix", formatPercent, "Mod FX mix", false, true } },
        true,
        0,
        { "modFxSync", "modFxSyncDiv", 0 }
    };
    return spec;
}

const Spec& postEqSpec()
{
    // An empty choice list means the card shows no choice controls at all, only the enable switch
    // and the knobs.
    static const Spec spec {
        "POST EQ",
        { "postEqEnable", "Post EQ enable", "Enable post EQ." },
        {},
        { { "TILT", "postEqTilt", formatDecibels, "Spectral tilt", true, true },
          { "NOTCH", "postEqNotchHz", wholeUnit ("Hz"), "Notch frequency", false, false, true },
          { "DEPTH", "postEqNotchDepth", formatPercent, "Notch depth" } },
        false,
        0,
        {}
    };
    return spec;
}

const Spec& delaySpec()
{
    // The MODE choice is bound to the delayPingPong parameter. Its options are therefore whatever
    // choices that parameter declares, with the description naming stereo or ping-pong.
    static const Spec spec {
        "DELAY",
        { "delayEnable", "Delay enable", "Enable master delay." },
        { { "MODE", "delayPingPong", "Delay mode", "Delay routing: stereo or ping-pong" } },
        { { "TIME", "delayTimeMs", formatTime, "Delay time" },
          { "FDBK", "delayFeedback", formatPercent, "Delay feedback" },
          { "TONE", "delayTone", formatFrequency, "Delay tone" },
          { "MIX", "delayMix", formatPercent, "Delay mix", false, true } },
        true,
        0,
        { "delaySync", "delaySyncDiv", 0 }
    };
    return spec;
}

const Spec& reverbSpec()
{
    static const Spec spec {
        "REVERB",
        { "reverbEnable", "Reverb enable", "Enable plate reverb." },
        {},
        { { "PRE", "reverbPredelayMs", wholeUnit ("ms"), "Pre-delay" },
          { "BW", "reverbBandwidth", formatPercent, "Reverb bandwidth" },
          { "DECAY", "reverbDecay", formatPercent, "Reverb decay" },
          { "DAMP", "reverbDamping", formatPercent, "Reverb damping" },
          { "MIX", "reverbMix", formatPercent, "Reverb mix", false, true } },
        false,
        0,
        {}
    };
    return spec;
}

const Spec& bitCrushSpec()
{
    // The bit depth formatter keeps one decimal place; for example, 7.25 shows as "7.2 b" or "7.3
    // b", depending on printf rounding.
    static const Spec spec {
        "BIT CRUSH",
        { "crushEnable", "Bit crush enable", "Enable bit crusher." },
        { { "DITHER", "crushDither", "Crush dither", "Dither shape" } },
        { { "BITS", "crushBits", printfFormat ("%.1f b"), "Bit depth" },
          { "RATE", "crushRateHz", formatFrequency, "Crush rate" },
          { "JITT", "crushJitter", formatPercent, "Clock jitter" },
          { "MIX", "crushMix", formatPercent, "Crush mix", false, true } },
        true,
        0,
        {}
    };
    return spec;
}

const Spec& limiterSpec()
{
    // Only two knobs are given here. The CEIL value uses its own "%.1f dB" pattern rather than
    // formatDecibels.
    static const Spec spec {
        "LIMITER",
        { "limiterEnable", "Limiter enable", "Enable final output limiter." },
        {},
        { { "CEIL", "limiterCeilingDb", printfFormat ("%.1f dB"), "Limiter ceiling", false, true },
          { "REL", "limiterReleaseMs", formatTime, "Limiter release" } },
        true,
        0,
        {}
    };
    return spec;
}
} // namespace

// The three constructors that take the processor pass its address to EffectCard. Every other card
// passes nullptr in that argument.
MultibandDriveCard::MultibandDriveCard (juce::AudioProcessorValueTreeState& tree, VantrelAudioProcessor& processor)
    : EffectCard (multibandDriveSpec(), tree, &processor) {}

ModFxCard::ModFxCard (juce::AudioProcessorValueTreeState& tree, VantrelAudioProcessor& processor)
    : EffectCard (modFxSpec(), tree, &processor) {}

PostEqCard::PostEqCard (juce::AudioProcessorValueTreeState& tree, VantrelAudioProcessor& processor)
    : EffectCard (postEqSpec(), tree, &processor) {}

// These constructors take only the parameter tree, so they are marked explicit in the header, and
// they pass nullptr for the processor.
DelayCard::DelayCard (juce::AudioProcessorValueTreeState& tree) : EffectCard (delaySpec(), tree, nullptr) {}

ReverbCard::ReverbCard (juce::AudioProcessorValueTreeState& tree) : EffectCard (reverbSpec(), tree, nullptr) {}

BitCrushCard::BitCrushCard (juce::AudioProcessorValueTreeState& tree) : EffectCard (bitCrushSpec(), tree, nullptr) {}

LimiterCard::LimiterCard (juce::AudioProcessorValueTreeState& tree) : EffectCard (limiterSpec(), tree, nullptr) {}
} // namespace vantrel::ui::widgets
