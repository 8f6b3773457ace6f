/*
 * Builds card knobs and scrub fields, and supplies the value formatters and per-parameter detents
 * they use. The detent table maps groups of parameter identifiers to one snap point per group. The
 * formatters turn a parameter's plain value into the text a knob or field shows.
 */
#include "ui/pages/cards/CardKnobs.h"

#include "ui/FormatSignedValue.h"

#include <cmath>
#include <cstring>

namespace vantrel::ui::widgets
{
namespace
{
// One snap point shared by a group of parameter identifiers.
struct DetentRow
{
    std::initializer_list<const char*> parameters;
    corvel::widgets::Knob::SnapPoint point;
};

// First match wins.
const DetentRow detentTable[] = {
    { { "outputGain", "osc1Level", "osc2Level", "driveGain", "postEqTilt", "filterEnvAmount", "limiterCeilingDb" },
      { 0.0, 0.5, 0.82 } },
    { { "osc1Semitone", "osc2Semitone", "subSemitone" }, { 0.0, 0.5, 0.82 } },
    { { "osc1Fine", "osc2Fine", "subFine", "osc2Detune" }, { 0.0, 1.25, 0.82 } },
    { { "osc2PhaseOffset", "lfo1Phase" }, { 0.0, 3.0, 0.78 } },
    { { "osc2DetuneHz" }, { 0.0, 0.35, 0.82 } },
    { { "driveMix", "mbdMix", "modFxMix", "delayMix", "reverbMix", "crushMix", "phaseMix" }, { 0.5, 0.04, 0.76 } },
};

// Fixed decimals through the shared signed formatter, with all three of its flags false.
juce::String withDecimals (double value, int decimals) { return formatSignedValue (value, decimals, false, false, false); }
} // namespace

std::unique_ptr<corvel::widgets::Knob> makeKnob (const juce::String& label, std::function<juce::String (double)> formatter,
                                                 int kind, bool bipolar, bool modulated)
{
    auto knob = std::make_unique<corvel::widgets::Knob> (kind, bipolar, modulated);
    knob->setLabel (label);
    // An empty std::function is not passed on, so the knob keeps whatever formatter it already
    // had.
    if (formatter)
        knob->setValueFormatter (std::move (formatter));
    return knob;
}

std::vector<corvel::widgets::Knob::SnapPoint> defaultSnapPointsFor (const char* parameterId)
{
    // A null identifier gets no detent. Otherwise a linear scan of each row and identifier returns
    // that row's single point.
    if (parameterId != nullptr)
        for (const auto& row : detentTable)
            for (const auto* id : row.parameters)
                if (std::strcmp (id, parameterId) == 0)
                    return { row.point };
    return {};
}

juce::String formatPercent (double value) { return juce::String (juce::roundToInt (value * 100.0)) + "%"; }

juce::String formatFrequency (double hz)
{
    // Below 1 kHz the value shows in whole hertz, otherwise in kilohertz with one decimal. The
    // test uses the unrounded value, so 999.6 shows as 1000 Hz.
    if (std::abs (hz) < 1000.0)
        return juce::String (juce::roundToInt (hz)) + " Hz";
    return withDecimals (hz / 1000.0, 1) + " kHz";
}

juce::String formatWholeUnit (double value, const char* unit)
{
    // A null unit becomes empty text, which leaves the trailing space after the number.
    return juce::String (juce::roundToInt (value)) + " " + juce::String (unit != nullptr ? unit : "");
}

juce::String formatDecibels (double db) { return withDecimals (db, 1) + " dB"; }

juce::String formatTime (double ms)
{
    // Below 100 ms the value shows in whole milliseconds, otherwise in seconds with two decimals.
    // So 99.6 shows as 100 ms, while 100 shows in seconds.
    if (ms < 100.0)
        return juce::String (juce::roundToInt (ms)) + " ms";
    return withDecimals (ms / 1000.0, 2) + " s";
}
std::unique_ptr<corvel::widgets::ScrubField> makeScrubField (const juce::String& label, bool bipolar,
                                                             std::function<juce::String (double)> formatter,
                                                             const juce::String& tooltip,
                                                             juce::AudioProcessorValueTreeState& state,
                                                             const juce::String& parameterId)
{
    auto field = std::make_unique<corvel::widgets::ScrubField> (corvel::widgets::ScrubField::labelled, bipolar);
    field->setLabel (label);
    field->setValueFormatter (std::move (formatter));
    field->setTooltipText (tooltip);
    field->attachToParameter (state, parameterId);
    return field;
}
} // namespace vantrel::ui::widgets
