/*
 * Builds a fixed-decimal number text whose sign is decided from the value itself, not from the
 * formatted digits.
 */
#include "ui/FormatSignedValue.h"

#include <cmath>
#include <cstdio>

namespace vantrel::ui
{
juce::String formatSignedValue (double value, int decimals, bool plusSign, bool unicodeMinus, bool plusForZero)
{
    char buffer[64];
    // Only the magnitude is printed, with decimals clamped to 0..12.
    std::snprintf (buffer, sizeof (buffer), "%.*f", juce::jlimit (0, 12, decimals), std::abs (value));
    const juce::String digits (buffer);

    // Tested on the raw value, so -0.04 at one decimal still reads "−0.0" or "-0.0".
    if (value < 0.0)
        return (unicodeMinus ? juce::String (juce::CharPointer_UTF8 ("\xe2\x88\x92")) : juce::String ("-")) + digits;

    if (plusSign && (value > 0.0 || plusForZero))
        return juce::String ("+") + digits;

    return digits;
}
} // namespace vantrel::ui
