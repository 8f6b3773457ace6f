/*
 * Runs formatSignedValue over a table of cases and compares each result with the expected string,
 * naming the value and decimal count on any mismatch.
 */
#include <gtest/gtest.h>

#include "ui/FormatSignedValue.h"

using vantrel::ui::formatSignedValue;

TEST (FormatSignedValue, SignsAndRounding)
{
    // The unicodeMinus case expects this sequence in place of the ASCII hyphen, so its expected
    // string is built from it.
    const juce::String minus (juce::CharPointer_UTF8 ("\xe2\x88\x92"));
    struct Case
    {
        double value;
        int decimals;
        // From the cases, plusForZero only changes zero when plusSign is set: 0.0 prints as "0.0"
        // with plusSign alone and as "+0.0" with both.
        bool plusSign, unicodeMinus, plusForZero;
        juce::String expected;
    };
    const Case cases[] = {
        { -6.0, 1, false, false, false, "-6.0" },
        { 3.46, 1, false, false, false, "3.5" },
        { -0.04, 1, false, false, false, "-0.0" }, // a negative value keeps its sign when it rounds to zero
        { 0.0, 1, true, false, false, "0.0" },
        { 0.0, 1, true, false, true, "+0.0" },
        { 1.5, 1, true, false, false, "+1.5" },
        { -12.0, 0, false, true, false, minus + "12" },
        { 2.5, 0, false, false, false, "2" },     // ties go to even, as printf rounds
        { 99.96, 1, false, false, false, "100.0" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (formatSignedValue (c.value, c.decimals, c.plusSign, c.unicodeMinus, c.plusForZero), c.expected)
            << c.value << " with " << c.decimals << " decimals";
}
