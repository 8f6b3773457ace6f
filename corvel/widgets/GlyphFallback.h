#pragma once

#include <juce_graphics/juce_graphics.h>

namespace corvel::typography
{
/** The face read from the font data, drawing every character it holds itself and every other
    one with the first system face that holds it. The system faces are listed through fontconfig
    once per process, the first time a character is missing, and each character's face is looked
    up once; a character no face holds keeps the face's own missing-glyph shape. Null for a null
    face. */
juce::Typeface::Ptr withSystemFallback (juce::Typeface::Ptr face, const char* data, int size);
} // namespace corvel::typography
