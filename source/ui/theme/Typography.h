#pragma once

#include <juce_graphics/juce_graphics.h>

/*  The editor's own text: a few embedded faces and seventeen named text roles. Paint routines ask
    for a font by role or draw one line of text by role; nothing here asks the system for a font by
    name while the embedded faces load. The widget library keeps its own, separate text styles. */
namespace vantrel::ui::typography
{
/** One embedded face each; each typeface object is made once per process, on its first request. */
enum class TypefaceRole : int
{
    regular = 0,
    italic = 1,
    semibold = 2,
    extraBold = 3,
    semiboldSecond = 4, // a second typeface object made from the semibold data
    mono = 5,
    expanded = 6,
    expandedExtraBold = 7
};

enum class TextRole : int
{
    wordmark = 0,
    title = 1,
    eyebrow = 2, // drawn in capitals
    heading = 3,
    body = 4,
    bodySmall = 5,
    control = 6,
    bodyStrong = 7,
    small = 8,
    labelStrong = 9,
    mono = 10,
    fine = 11,
    hint = 12,
    label = 13,
    caption = 14,
    captionStrong = 15,
    display = 16
};

struct TextRoleSpec
{
    TypefaceRole typeface;
    const char* family; // the face's own family and style names, used only without the embedded face
    const char* style;
    float height;       // design pixels
    float tracking;     // extra letter spacing in design pixels
    bool upperCase;
};

/** What makeFont builds a font from: a spec and a typeface, which may be null. */
struct FontSpec
{
    const TextRoleSpec& spec;
    juce::Typeface::Ptr typeface;
};

/** The embedded face of the role; null for values outside the enumeration (or unreadable data). */
juce::Typeface::Ptr typeface (TypefaceRole role);

/** The role's row; values outside the enumeration give the body row. */
const TextRoleSpec& spec (TextRole role);

/** A font of the typeface at the spec's height; without a typeface, the spec's family and style
    at that height. The spec's tracking is not applied here. */
juce::Font makeFont (const FontSpec& fontSpec);

/** The role's font with its tracking. */
juce::Font font (TextRole role);

/** The font of the label role. */
juce::Font labelFont();

/** One line of text in the role's font and the colour, in capitals where the role asks for them;
    text that does not fit ends in an ellipsis. */
void drawText (juce::Graphics& g, TextRole role, const juce::String& text, juce::Rectangle<float> area,
               juce::Colour colour, juce::Justification justification);
/** The text wrapped at word breaks to the width, in the font and colour, from the top left, with
    the extra spacing between lines; its height is that of all its lines. */
juce::TextLayout wrappedLayout (const juce::String& text, float width, const juce::Font& font, juce::Colour colour,
                                float lineSpacing = 0.0f);
} // namespace vantrel::ui::typography
