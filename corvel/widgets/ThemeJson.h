#pragma once

#include "corvel/widgets/Theme.h"

#include <vector>

/*  Theme files of the library's own schemas.

    "corvel.theme.v3" and "corvel.theme.v2" are JSON objects with optional "id", "displayName",
    "variant" ("light" or dark), "colors" (role key -> "#RRGGBB" or "#RRGGBBAA") and "surfaces"
    (surface-kind key -> style object). Version 2 requires "colors". First-generation files (a flat
    object of keys such as "bgGround", "accentPrimary") are migrated to version 2 text first.

    Nothing here touches the current theme: every reader returns a theme with a message, which is
    empty when the theme was read and passed the contrast rules. Theme files are untrusted input,
    so every malformed document gives a message rather than a failure. */

namespace corvel
{
ThemeParseResult parseThemeV3 (const juce::String& jsonText);
ThemeParseResult parseThemeV2 (const juce::String& jsonText);

/** Applies one surface-style object over a base style; clamps every number to its range. A value
    that is not an object leaves the base as it is. */
SurfaceStyle readSurfaceStyle (const juce::var& value, const SurfaceStyle& base);

/** The linear light of an sRGB channel byte, 0 to 1 (read from a table worked out once). */
double linearFromSrgb (juce::uint8 channel);

/** Relative luminance of the colour's red, green and blue (alpha ignored). */
float relativeLuminance (juce::Colour colour);

/** The WCAG contrast ratio of two colours' luminances (alpha ignored), 1 to 21. */
double contrastRatio (juce::Colour a, juce::Colour b);

/** The share of its colour that the most covered pixel of a small text shows at the smallest scale
    the editor is drawn at, where its strokes are thinner than a pixel and never cover one whole. */
constexpr float thinStrokeCoverage = 0.7f;

/** The contrast a text in the colour (its alpha included) shows on the opaque ground where its
    strokes are thin: that of its most covered pixel at the smallest scale. */
double strokeContrast (juce::Colour text, juce::Colour ground);

/** The colour, or if drawn over the opaque ground it stands out by less than the ratio, the least
    mix of it towards black or white (whichever reaches the ratio; a translucent colour then gains
    opacity too) that does. The hue of a colour that passes, and of most that need a small move,
    stays. For marks and fills. */
juce::Colour readableOn (juce::Colour colour, juce::Colour ground, double minimumRatio);

/** As readableOn, for a text: judged as its thin strokes show it (see strokeContrast). */
juce::Colour readableTextOn (juce::Colour colour, juce::Colour ground, double minimumRatio);

/** A text drawn on a ground and the ratio it needs there. */
struct TextOnGround
{
    juce::Colour colour;
    double minimumRatio;
};

/** The alpha, at most the wanted one, at which the shade laid over the opaque ground leaves every
    text its ratio as its thin strokes show it (or, for a text already short of it on the bare ground, what it has there): the
    wanted alpha when the shade takes no text below it, less down to none when it would. */
float readableShade (juce::Colour ground, juce::Colour shade, float wantedAlpha, std::initializer_list<TextOnGround> texts);

/** True when the text is a JSON object with one of the first-generation keys bgGround, bgSurface or
    accentPrimary. */
bool isLegacyThemeJson (const juce::String& jsonText);

/** First-generation theme text to version 2 text (one line). Text that is not a JSON object gives
    an empty string and, when a place is given, the error message. */
juce::String migrateLegacyThemeJson (const juce::String& jsonText, juce::String* error = nullptr);

/** Copies one first-generation key into one role when its value is exactly six hexadecimal
    characters (after trimming and dropping a leading "#"); anything else keeps the role as it is. */
void readLegacyColour (Theme& theme, const juce::var& legacyObject, const char* legacyKey,
                       ColourRole role);

/** A first-generation colour key and the role it is read into. */
struct LegacyColourKey
{
    const char* key;
    ColourRole role;
};

/** The first-generation colour keys, in the order the migration applies them ("accentModRing"
    feeds two roles, so it is listed twice). */
const std::vector<LegacyColourKey>& legacyColourKeys();

/** Reads "RRGGBB" or "RRGGBBAA" (trimmed, one leading "#" dropped) the way theme files are read:
    hexadecimal digits are taken in order and other characters count toward the length but add no
    digit. Returns nothing when the length is neither 6 nor 8. */
std::optional<juce::Colour> readThemeColourString (const juce::String& text);
} // namespace corvel
