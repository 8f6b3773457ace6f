/*
 * Runs each parameter of a freshly built processor through its own text functions and checks that
 * the shown text is stable and never signed at zero. The first test walks the shared list of
 * sample values, counts every failure and reports only the first twenty. The second pins texts for
 * values just either side of zero.
 */
#include <gtest/gtest.h>

#include "processor/PluginProcessor.h"
#include "tests/common/TextRoundTripValues.h"

// A host converts value -> text -> value -> text and expects the same text twice; no text shows a
// negative zero. Every parameter, through its own text functions.
TEST (ParameterTextRoundTrip, EveryParameterShowsTheSameTextAfterReadingItsOwnText)
{
    VantrelAudioProcessor processor;
    int failures = 0;
    for (auto* p : processor.parameterList)
        for (const auto value : vantrel::test::textRoundTripValues (*p))
        {
            const auto text = p->getText (p->convertTo0to1 ((float) value), 0);
            // The parsed value is clamped to 0..1 before conversion, so text that reads outside
            // the range still maps back inside it.
            const auto back = p->convertFrom0to1 (juce::jlimit (0.0f, 1.0f, p->getValueForText (text)));
            const auto again = p->getText (p->convertTo0to1 (back), 0);
            const bool ok = text == again && ! vantrel::test::showsNegativeZero (text);
            // Failures past twenty are still counted, so the final check fails without flooding
            // the log.
            if (! ok && ++failures <= 20)
                ADD_FAILURE() << p->getParameterID() << " at " << value << ": \"" << text << "\" reads back as " << back
                              << ", shown \"" << again << "\"";
        }
    EXPECT_EQ (failures, 0);
}

TEST (ParameterTextRoundTrip, ValuesThatRoundToZeroShowWithoutASign)
{
    VantrelAudioProcessor processor;
    auto textOf = [&processor] (const char* id, float plain) {
        auto* p = processor.apvts.getParameter (id);
        return p->getText (p->convertTo0to1 (plain), 0);
    };
    EXPECT_EQ (textOf ("macro4Target2Depth", -0.00125f), "0.00");
    EXPECT_EQ (textOf ("macro4Target2Depth", 0.00125f), "0.00");
    // Here -0.006 rounds to -0.01 at two places, so the sign is kept once the rounded value is not
    // zero.
    EXPECT_EQ (textOf ("macro4Target2Depth", -0.006f), "-0.01");
    EXPECT_EQ (textOf ("osc1Level", -0.001f), "0.00 dB");
    EXPECT_EQ (textOf ("osc1Fine", -0.01f), "0.0 ct");
}
