/*
 * Turns typed text into a number within a range. It lower-cases and trims the text, replaces the
 * Unicode minus and removes white space. It then strips one unit suffix to pick a scale, and after
 * that a percent sign and a k multiplier. Finally it parses, rescales and clamps the result.
 */
#include "corvel/widgets/ValueParsing.h"

#include <cmath>
#include <limits>

namespace corvel::widgets
{
namespace
{
// Strips the suffix from the end of t when it is there, and reports whether it was.
bool removeSuffix (juce::String& t, const char* suffix)
{
    const auto s = juce::String::fromUTF8 (suffix);
    if (! t.endsWith (s))
        return false;

    t = t.dropLastCharacters (s.length());
    return true;
}

// True for zero and subnormal values; the epsilon test can only hold at zero.
bool isEffectivelyZero (double d)
{
    const auto absD = std::abs (d);
    return absD <= std::numeric_limits<double>::min()
        || absD <= std::numeric_limits<double>::epsilon() * absD;
}
} // namespace

ParsedValue parseValueText (const juce::String& text, double minimum, double maximum,
                            const juce::String& valueUnit)
{
    auto t = text.trim().toLowerCase();
    t = t.replace (juce::String::charToString (static_cast<juce::juce_wchar> (0x2212)), "-");
    t = t.removeCharacters (" \t\r\n");

    if (t.isEmpty())
        return {};

    const bool storedInMilliseconds = valueUnit.trim().equalsIgnoreCase ("ms");
    double scale = 1.0;

    // Longer suffixes are tried before their endings: khz before hz, and ms and secs before a bare
    // s, which would otherwise strip only their last letter.
    if (removeSuffix (t, "khz"))
        scale = 1000.0;
    else if (removeSuffix (t, "ms"))
        scale = storedInMilliseconds ? 1.0 : 0.001;
    else if (removeSuffix (t, "hz") || removeSuffix (t, "db"))
        scale = 1.0;
    else if (removeSuffix (t, "cents"))
        scale = 1.0;
    else if (removeSuffix (t, "secs") || removeSuffix (t, "sec") || removeSuffix (t, "s"))
        scale = storedInMilliseconds ? 1000.0 : 1.0;
    else
        removeSuffix (t, "\xc2\xa2"); // cent sign

    bool percentage = false;
    if (t.endsWithChar ('%'))
    {
        t = t.dropLastCharacters (1);
        percentage = true;
    }

    if (t.endsWithChar ('k'))
    {
        t = t.dropLastCharacters (1);
        scale *= 1000.0;
    }

    if (t.isEmpty() || t == "+" || t == "-")
        return {};

    auto d = t.getDoubleValue();
    // getDoubleValue gives 0 for text it cannot read, so a zero from text with no 0 digit means
    // nothing was parsed.
    if (isEffectivelyZero (d) && ! t.containsChar ('0'))
        return {};

    if (! std::isfinite (d))
        return {};

    d *= scale;

    // A percentage scales by 0.01 only when the range lies inside -1..1; for a wider range, 50%
    // reads as 50.
    if (percentage)
    {
        if (minimum >= -1.0 && maximum <= 1.0)
            d *= 0.01;
    }
    else if (scale == 1.0 && minimum >= 0.0 && maximum <= 1.0 && d > maximum && d <= 100.0)
    {
        // A bare 50 typed for a 0..1 range becomes 0.5, while 150 is left as it is and clamped to
        // 1.
        d *= 0.01;
    }

    // A value below the minimum gives the minimum, and one above the maximum gives the maximum.
    return { d < minimum ? minimum : std::min (d, maximum), true };
}
} // namespace corvel::widgets
