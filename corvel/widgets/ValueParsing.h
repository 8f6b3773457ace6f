#pragma once

#include <juce_core/juce_core.h>

namespace corvel::widgets
{
struct ParsedValue
{
    double value = 0.0;
    bool ok = false;
};

/** The one parser of typed numbers, shared by parameter text conversion and every inline value
    editor. Understands unit suffixes (kHz, Hz, dB, ms, s, cents, %), a "k" multiplier and the
    Unicode minus sign, and clamps the result to [minimum, maximum].

    A bare number typed for a 0..1 range that is above 1 and at most 100 reads as a percentage.

    `valueUnit` is the unit the value itself is stored in, when that matters for reading a typed
    unit: with "ms", a typed "ms" means the value's own unit and a typed "s" means seconds, so a
    millisecond parameter reads its own "250 ms" back as 250. With any other unit, a typed "ms" is
    thousandths of a second (for values stored in seconds). */
ParsedValue parseValueText (const juce::String& text, double minimum, double maximum,
                            const juce::String& valueUnit = {});
} // namespace corvel::widgets
