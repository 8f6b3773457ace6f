#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvel
{
/** The library's 16 text styles. Each fixes a face, a height and a letter spacing; library
    widgets draw all of their text in one of these. The numbers are stable. */
enum class TextStyle : int
{
    title = 0,        // semibold 15, tracking 0.375
    heading = 1,      // semibold 18: empty-state titles, emphasised section titles
    eyebrow = 2,      // semibold 11, tracking 0.88, drawn in capitals: section titles
    labelStrong = 3,  // semibold 13
    body = 4,         // regular 14: left-aligned text editors
    bodySmall = 5,    // regular 12: empty-state messages
    value = 6,        // semibold 13: right-aligned value editors, chip values
    valueLarge = 7,   // semibold 14
    caption = 8,      // regular 11
    button = 9,       // semibold 12: chip, command and tab labels
    mono = 10,        // monospaced 12
    captionAlt = 11,  // regular 11
    italic = 12,      // regular 12, italic
    label = 13,       // regular 12: section details, field labels, long chip labels
    labelCompact = 14,// regular 11: short chip labels
    display = 15      // regular 30
};

namespace typography
{
/** A new typeface object read from font data in memory (OpenType, TrueType or WOFF2). Null, with
    one line in the log naming the face, when the data cannot be read. */
juce::Typeface::Ptr loadTypeface (const char* data, int size, const char* what);

/** The embedded faces, each loaded from memory once per process on first use (safe when the
    message thread and the OpenGL render thread ask together) and kept until the process ends.
    Null only if the embedded data could not be read (logged once). */
juce::Typeface::Ptr regularTypeface();
juce::Typeface::Ptr semiboldTypeface();
juce::Typeface::Ptr monoTypeface();

/** The regular face slanted. The framework drops an embedded face when a font is asked for
    italics, so the italic style uses this derived face instead; its style name is "Italic". */
juce::Typeface::Ptr italicTypeface();

/** A font of the face at the height; with no face, the framework's default face. */
juce::Font makeFont (juce::Typeface::Ptr face, float height);

/** Adds letter spacing in pixels (as a kerning factor of tracking / height). */
juce::Font withTracking (juce::Font font, float tracking);

/** The font of a text style; numbers outside 0..15 give the regular face at 14. */
juce::Font font (TextStyle style);

/** Draws text on one line in the style's font: squeezed horizontally down to the framework's
    default limit, then shortened with an ellipsis. The eyebrow style is written in capitals. */
void drawText (juce::Graphics& g, TextStyle style, const juce::String& text, juce::Rectangle<float> area,
               juce::Colour colour, juce::Justification justification);
} // namespace typography
} // namespace corvel

namespace corvel::widgets
{
/** Width of the text's glyphs laid out on one line, white space included. */
float measureTextWidth (const juce::Font& font, const juce::String& text);

/** The chip width for a measured text width: chips line up on a 56-pixel grid with 8-pixel gaps
    (48, then 104, 160, 216 ...). */
int chipWidthForTextWidth (float textWidth, bool withIcon);

int chipWidthForText (const juce::Font& font, const juce::String& text, bool withIcon);

/** Measures labels of up to 8 characters in the compact label style, longer ones in the label
    style. */
int chipWidthForLabel (const juce::String& text, bool withIcon);

/** The library's single-line text-field look. Variants 0, 1 and 3 align left in the body style,
    2 aligns right in the value style; other values keep justification and font. */
void styleTextEditor (juce::TextEditor& editor, int variant);
} // namespace corvel::widgets
