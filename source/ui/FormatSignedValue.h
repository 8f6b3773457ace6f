#pragma once

#include <juce_core/juce_core.h>

namespace vantrel::ui
{
/** A value with a fixed number of decimals and an explicit sign: a negative value always shows its
    minus (the typographic one when `unicodeMinus`), even where the digits round to zero, and a plus
    goes in front of a positive value when `plusSign` is set (of zero too with `plusForZero`). */
juce::String formatSignedValue (double value, int decimals, bool plusSign, bool unicodeMinus, bool plusForZero);
} // namespace vantrel::ui
