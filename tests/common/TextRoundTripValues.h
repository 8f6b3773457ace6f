#pragma once

// The values a host's text round trip is checked at: value -> text -> value -> text must give the
// same text twice. Plain values in a parameter's range.

#include <juce_audio_processors/juce_audio_processors.h>

#include <limits>
#include <vector>

namespace vantrel::test
{
/** The range ends, the default, the smallest steps either side of zero and values that show as
    zero with a sign, then `randomCount` seeded random values across the range. */
inline std::vector<double> textRoundTripValues (const juce::RangedAudioParameter& p, int randomCount = 1000, juce::int64 seed = 18)
{
    const auto& range = p.getNormalisableRange();
    std::vector<double> values { range.start, range.end, p.convertFrom0to1 (p.getDefaultValue()), 0.0 };
    for (const float small : { std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::min(), 1.0e-6f,
                               0.00125f, 0.004f, 0.04f })
        for (const float v : { small, -small })
            if (v >= range.start && v <= range.end)
                values.push_back (v);

    juce::Random random (seed);
    for (int i = 0; i < randomCount; ++i)
        values.push_back (p.convertFrom0to1 (random.nextFloat()));
    return values;
}

/** A text that shows zero with a minus sign ("-0", "-0.00 dB"). */
inline bool showsNegativeZero (const juce::String& text)
{
    const auto number = text.upToFirstOccurrenceOf (" ", false, false).upToFirstOccurrenceOf ("%", false, false);
    return number.startsWithChar ('-') && number.substring (1).removeCharacters ("0.").isEmpty();
}
} // namespace vantrel::test
