/*
 * Checks how parameters show and read values, both through the shared text functions and through
 * the processor's real parameters. A fixture holds one processor and finds parameters by ID. It
 * turns plain values into normalised ones before asking for text, and maps parsed normalised
 * values back to plain units. The cases cover unit and decimal-place switches, host length limits,
 * reading text back (including seconds typed for millisecond parameters), switch and choice
 * parsing, the standalone value parser, and the skew picked for centre-skewed ranges.
 */
#include <gtest/gtest.h>

#include "processor/ParameterText.h"
#include "processor/PluginProcessor.h"

// Value texts and text parsing as hosts and inline editors use them, through the real parameters.
namespace
{
// One expected display: parameter ID, plain value in the parameter's own units, and the exact text
// it should show.
struct TextCase
{
    const char* id;
    float value;
    const char* text;
};

class ParameterTextTest : public ::testing::Test
{
protected:
    // Every ID passed must exist in the processor's tree, since the lookup result is dereferenced
    // directly.
    juce::RangedAudioParameter& param (const char* id) { return *processor.apvts.getParameter (id); }

    // The default length of 100 leaves texts whole; the length test passes 0, -1 or small numbers.
    juce::String textOf (const char* id, float plain, int maxLength = 100)
    {
        auto& p = param (id);
        return p.getText (p.convertTo0to1 (plain), maxLength);
    }

    // Maps the parser's normalised result back into the range's own units.
    float plainFromText (const char* id, const juce::String& text)
    {
        auto& p = param (id);
        return p.convertFrom0to1 (p.getValueForText (text));
    }

    VantrelAudioProcessor processor;
};
} // namespace

TEST_F (ParameterTextTest, ValueTexts)
{
    // Places drop as magnitude grows, e.g. 99.5 Hz, 440 Hz, then 2.50 kHz and 12.0 kHz.
    // Percentages near the ends keep one place (5.0%, 95.0%) while mid values have none.
    // filterEnvAmount shows its value as a signed share of 48, so 24 reads +50% and -48 reads
    // -100%.
    const TextCase cases[] = {
        { "filterCutoff", 2500.0f, "2.50 kHz" },   { "filterCutoff", 12000.0f, "12.0 kHz" },
        { "filterCutoff", 440.0f, "440 Hz" },      { "filterCutoff", 99.5f, "99.5 Hz" },
        { "osc2DetuneHz", -12.5f, "-12.5 Hz" },    { "ampAttack", 0.005f, "5.0 ms" },
        { "ampAttack", 0.0052f, "5.2 ms" },        { "ampAttack", 0.25f, "250 ms" },
        { "ampAttack", 1.5f, "1.50 s" },           { "ampAttack", 3.0f, "3.0 s" },
        { "glideTime", 0.0f, "0.0 ms" },           { "osc1Level", -6.0f, "-6.00 dB" },
        { "osc1Level", -12.0f, "-12.0 dB" },       { "drive", 3.0f, "3.00 dB" },
        { "osc1Semitone", 12.0f, "12" },           { "patternRoot", 60.0f, "60" },
        { "arpOctaves", 2.0f, "2" },               { "osc1Fine", 5.0f, "5.0 ct" },
        { "osc2PhaseOffset", 90.0f, "90 deg" },    { "osc1DcwDepth", 0.5f, "50%" },
        { "osc1DcwDepth", 0.05f, "5.0%" },         { "osc1DcwDepth", 0.95f, "95.0%" },
        { "reverbMix", 0.25f, "25%" },             { "filterEnvAmount", 24.0f, "+50%" },
        { "filterEnvAmount", -48.0f, "-100%" },    { "delayTimeMs", 250.0f, "250 ms" },
        { "delayTimeMs", 5.0f, "5.0 ms" },   { "reeseBeat", 2.5f, "2.50" },
        // 0..1 amounts read as percentages whatever their names contain.
        { "feedbackAmount", 0.4f, "40%" },         { "pdMorphAmount", 0.5f, "50%" },
        { "delayFeedback", 0.4f, "40%" },          { "modFxFeedback", 0.3f, "30%" },
        { "phaseMix", 0.5f, "50%" },               { "phaseStereo", 0.25f, "25%" },
        { "phaseNotch", 1.0f, "100.0%" },          { "reverbDecay", 0.6f, "60%" },
        // Either side of every switch of unit or of places.
        { "filterCutoff", 99.9f, "99.9 Hz" },      { "filterCutoff", 100.0f, "100 Hz" },
        { "filterCutoff", 999.9f, "999.9 Hz" },    { "filterCutoff", 1000.0f, "1.00 kHz" },
        { "filterCutoff", 1000.1f, "1.00 kHz" },   { "filterCutoff", 9999.0f, "10.0 kHz" },
        { "filterCutoff", 10000.0f, "10.0 kHz" },
        { "delayTimeMs", 9.9f, "9.9 ms" },         { "delayTimeMs", 10.0f, "10 ms" },
        { "ampAttack", 0.0099f, "9.9 ms" },        { "ampAttack", 0.0101f, "10.1 ms" },
        { "ampAttack", 0.9995f, "999.5 ms" },      { "ampAttack", 1.0f, "1.00 s" },
        { "ampAttack", 1.99f, "1.99 s" },          { "ampAttack", 2.0f, "2.0 s" },
        { "drive", 9.99f, "9.99 dB" },             { "drive", 10.0f, "10.0 dB" },
        { "osc1Level", -9.99f, "-9.99 dB" },       { "osc1Level", -10.0f, "-10.0 dB" },
        { "reverbMix", 0.1f, "10.0%" },            { "reverbMix", 0.11f, "11%" },
        { "reverbMix", 0.89f, "89%" },             { "reverbMix", 0.9f, "90.0%" },
    };

    // The rules at the exact value; a parameter shows the text of the value its normalised
    // position gives back (1000 Hz may come back as 999.99994 Hz and read "1000 Hz").
    for (const auto& c : cases)
    {
        auto& p = param (c.id);
        const auto range = p.getNormalisableRange();
        // The first check feeds the exact value straight to the formatter. The second compares the
        // parameter's own text with the formatter's text for the value after a trip through the
        // normalised range.
        EXPECT_EQ (vantrel::parameterValueToText (c.id, p.getName (1024), range, c.value, 100), juce::String (c.text))
            << c.id << " at " << c.value;
        EXPECT_EQ (textOf (c.id, c.value),
                   vantrel::parameterValueToText (c.id, p.getName (1024), range, range.convertFrom0to1 (range.convertTo0to1 (c.value)), 100))
            << c.id << " at " << c.value;
    }

    // Labels are checked apart from texts: semitones carry "st", octave counts carry none, and
    // each listed 0..1 amount carries "%".
    EXPECT_EQ (param ("osc1Semitone").getLabel(), "st");
    EXPECT_EQ (param ("arpOctaves").getLabel(), "");
    for (auto* id : { "feedbackAmount", "pdMorphAmount", "delayFeedback", "modFxFeedback", "phaseMix",
                      "phaseStereo", "phaseNotch", "reverbDecay" })
        EXPECT_EQ (param (id).getLabel(), "%") << id;
}

TEST_F (ParameterTextTest, TextsAreCutToTheHostsLength)
{
    // A length of 4 cuts "2.50 kHz" to its first four characters, while 0 and -1 leave it whole.
    EXPECT_EQ (textOf ("filterCutoff", 2500.0f, 4), "2.50");
    EXPECT_EQ (textOf ("filterCutoff", 2500.0f, 0), "2.50 kHz");
    EXPECT_EQ (textOf ("filterCutoff", 2500.0f, -1), "2.50 kHz");
    // Choice and switch texts are cut to the host's length the same way.
    EXPECT_EQ (param ("subMode").getText (1.0f, 2), "pd");
    EXPECT_EQ (param ("legato").getText (1.0f, 1), "o");
}

TEST_F (ParameterTextTest, TextsReadBackToTheirValues)
{
    // Percentages read with or without sign and unit: 50 becomes 24, half of 48, and 200 ends at
    // 48, the top of the range.
    EXPECT_NEAR (plainFromText ("filterEnvAmount", "+50%"), 24.0f, 1.0e-4f);
    EXPECT_NEAR (plainFromText ("filterEnvAmount", "50"), 24.0f, 1.0e-4f);
    EXPECT_NEAR (plainFromText ("filterEnvAmount", "200"), 48.0f, 1.0e-4f);

    // Millisecond parameters read their own text back, and seconds typed for them convert.
    EXPECT_NEAR (plainFromText ("delayTimeMs", "250 ms"), 250.0f, 1.0e-3f);
    EXPECT_NEAR (plainFromText ("reverbPredelayMs", "12.5ms"), 12.5f, 1.0e-3f);
    // Seconds typed for a millisecond parameter are converted, so 0.2 s becomes 200.
    EXPECT_NEAR (plainFromText ("limiterReleaseMs", "0.2 s"), 200.0f, 1.0e-3f);
    EXPECT_NEAR (plainFromText ("delayTimeMs", "300"), 300.0f, 1.0e-3f);

    // Every continuous parameter's own text of its default reads back to that default.
    for (auto* p : processor.parameterList)
    {
        // Only float parameters are checked here; switches and choices are tested below.
        if (dynamic_cast<juce::AudioParameterFloat*> (p) == nullptr)
            continue;
        const auto text = p->getText (p->getDefaultValue(), 0);
        const auto range = p->getNormalisableRange();
        const auto back = range.convertFrom0to1 (p->getValueForText (text));
        const auto expected = range.convertFrom0to1 (p->getDefaultValue());
        // The tolerance is 0.6% of the span plus a small floor, allowing for rounding in the shown
        // text; a 0..1 range allows 0.0061.
        EXPECT_NEAR (back, expected, 0.006f * (range.end - range.start) + 1.0e-4f)
            << p->getParameterID() << " text " << text;
    }
}

TEST_F (ParameterTextTest, SwitchAndChoiceTexts)
{
    auto& legato = param ("legato");
    // Only some texts switch on: "TRUE" and "2" read as on, while "off", "yes" and empty text read
    // as off.
    EXPECT_EQ (legato.getValueForText ("TRUE"), 1.0f);
    EXPECT_EQ (legato.getValueForText ("2"), 1.0f);
    EXPECT_EQ (legato.getValueForText ("off"), 0.0f);
    EXPECT_EQ (legato.getValueForText ("yes"), 0.0f);
    EXPECT_EQ (legato.getValueForText (""), 0.0f);

    const juce::StringArray sawSquare { "saw", "square" };
    // Case and surrounding spaces are ignored; numbers are taken as indices held to the list, so 7
    // gives 1 and -3 gives 0.
    EXPECT_EQ (vantrel::choiceTextToValue (sawSquare, "  Square "), 1);
    EXPECT_EQ (vantrel::choiceTextToValue (sawSquare, "7"), 1);
    EXPECT_EQ (vantrel::choiceTextToValue (sawSquare, "-3"), 0);
    // An index below the list is held to the first entry.
    EXPECT_EQ (vantrel::choiceValueToText (sawSquare, -2, 0), "saw");
}

TEST (ParseValueText, UnitsPercentagesAndFailures)
{
    using vantrel::parseValueText;
    // Each case gives the text, the range it is read for, whether parsing should succeed and the
    // value expected.
    struct Case
    {
        const char* text;
        double minimum, maximum;
        bool ok;
        double value;
    };
    // On a 0..1 range a bare number reads as a percentage (50 gives 0.5) and is clamped (150 gives
    // 1, -5 gives 0). A Unicode minus counts as minus, and k, ms and s suffixes scale the number.
    // Text without a number fails.
    const Case cases[] = {
        { "2.5k", 20, 20000, true, 2500 },
        { "1.2kHz", 20, 20000, true, 1200 },
        { "50%", 0, 1, true, 0.5 },
        { "50", 0, 1, true, 0.5 },
        { "150", 0, 1, true, 1 },
        { "\xe2\x88\x92" "3 dB", -12, 0, true, -3 },
        { "0", 0, 1, true, 0 },
        { "250ms", 0.001, 8, true, 0.25 },
        { "12 cents", -50, 50, true, 12 },
        { "1.5 s", 0.001, 8, true, 1.5 },
        { "-5", 0, 1, true, 0 },
        { "abc", 0, 1, false, 0 },
        { "-", 0, 1, false, 0 },
        { "", 0, 1, false, 0 },
        { "   ", 0, 1, false, 0 },
        { "kHz", 20, 20000, false, 0 },
    };

    for (const auto& c : cases)
    {
        const auto result = parseValueText (juce::String::fromUTF8 (c.text), c.minimum, c.maximum);
        EXPECT_EQ (result.ok, c.ok) << c.text;
        // The value is compared only where parsing should succeed.
        if (c.ok)
            EXPECT_NEAR (result.value, c.value, 1.0e-9) << c.text;
    }

    // With the parameter's own unit "ms" given, "250 ms" stays 250 instead of becoming 0.25
    // seconds.
    const auto ownUnit = parseValueText ("250 ms", 1, 1500, "ms");
    EXPECT_TRUE (ownUnit.ok);
    EXPECT_DOUBLE_EQ (ownUnit.value, 250);
}

TEST (CentreSkewedRange, PutsTheGeometricMeanAtTheCentre)
{
    // For 20..20000 the geometric mean, about 632.5, lies 0.0307 of the way along the span. A skew
    // of 0.1989 lifts that point to the middle, and a range starting at zero gets 0.4.
    EXPECT_NEAR (vantrel::centreSkewedRange (0.001f, 8.0f).skew, 0.153871f, 1.0e-5f);
    EXPECT_NEAR (vantrel::centreSkewedRange (20.0f, 20000.0f).skew, 0.198894f, 1.0e-5f);
    EXPECT_NEAR (vantrel::centreSkewedRange (15.0f, 800.0f).skew, 0.327479f, 1.0e-5f);
    EXPECT_FLOAT_EQ (vantrel::centreSkewedRange (0.0f, 2.0f).skew, 0.4f);

    const auto r = vantrel::centreSkewedRange (20.0f, 20000.0f);
    // The midpoint must map back to sqrt(20 * 20000), about 632.5, within half a hertz.
    EXPECT_NEAR (r.convertFrom0to1 (0.5f), std::sqrt (20.0f * 20000.0f), 0.5f);
}
