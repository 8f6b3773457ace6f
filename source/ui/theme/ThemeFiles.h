#pragma once

#include "ui/theme/ThemePalette.h"

#include "corvel/widgets/Theme.h"

#include <optional>

/*  Theme documents the user brings: a custom-theme document (one accent colour), a widget-library
    theme, or token sections (a palette by section and key). All of them are untrusted text. */
namespace vantrel::ui::theme
{
/** The largest theme file or stored theme text read, and the deepest nesting of arrays and
    objects accepted (the JSON parser recurses once per level). */
constexpr juce::int64 maxThemeFileBytes = 256 * 1024;
constexpr int maxThemeJsonDepth = 64;

struct ThemeFileText
{
    juce::String text;
    juce::String error; // empty when the text was read
};

/** A theme file's text, after a UTF-8 byte-order mark if it starts with one: regular files only (a
    pipe or device is refused without being opened for reading), at most maxThemeFileBytes,
    passing themeTextProblem. Errors:
    "Theme file is too large.", "Theme file could not be read.", "Theme JSON could not be parsed.". */
ThemeFileText readThemeFile (const juce::File& file);

/** Why theme text must not reach a JSON parser ("Theme file is too large." or "Theme JSON could
    not be parsed." for nesting too deep or text after the document), or an empty string when it may. */
juce::String themeTextProblem (const juce::String& text);

/** A colour text: trimmed, one leading "#" dropped, then 6 hexadecimal digits RRGGBB (opaque).
    False, leaving `out` alone, for any other length (eight digits with alpha included) or any
    other character. */
bool parseHexColour (const juce::var& value, juce::Colour& out);

/** An object whose "schema" is "vantrel.customTheme.v1". */
bool isCustomThemeJson (const juce::var& json);

/** An object with at least one of the sections bg, border, text, accent, semantic, source or
    control as an object (indicator alone does not count). */
bool hasTokenSections (const juce::var& json);

/** The palette the sections give over the built-in dark palette: each token read from its
    section's key when that holds a colour text. */
ThemePalette readTokenSections (const juce::var& json);

/** The accent of a custom-theme document ("accent" as a colour text, or its "primary"). */
std::optional<juce::Colour> parseCustomThemeAccent (const juce::var& json, juce::String* error);

struct WidgetThemeRead
{
    corvel::Theme theme;
    juce::String message; // the library reader's complaint; empty when the theme passed
};

/** A widget-library theme (legacy text migrated first). Nothing when it cannot be read. */
std::optional<WidgetThemeRead> readWidgetThemeJson (const juce::String& json, juce::String& error);

/** Reads the sections, validates the palette and writes it when it passes; otherwise sets the
    error and changes nothing. */
bool applyTokenSectionsJson (const juce::var& json, juce::String* error);

/** The current palette as a one-line token-section document for users to edit. */
juce::String writeTemplateJson();

/** A theme document checked and read, ready to apply: nothing has been written yet. */
struct PreparedTheme
{
    enum class Shape
    {
        none,          // not usable: see error
        customAccent,  // generate the palette from the accent
        widgetTheme,   // install the library theme (it stays the library's current theme)
        tokenSections  // write the validated palette
    };

    Shape shape = Shape::none;
    juce::String error;
    juce::Colour accent;     // the accent to grow the palette from
    juce::Colour fileAccent; // the accent as the document gives it; accent differs when it had to move to be readable
    juce::String name;       // the theme's own name ("name", or a library theme's "displayName"); empty when it has none but "Custom"
    corvel::Theme widgetTheme;
    ThemePalette palette;

    bool usable() const noexcept { return shape != Shape::none; }

    /** ", accent lightened to #rrggbb" (or darkened) when the custom accent had to move; else empty. */
    juce::String movedAccentNote() const;
};

/** Sorts the text into one of the three shapes and reads it, failing with the message the user
    sees ("Theme JSON could not be parsed." when a reader gives none). Strict where a lenient read
    would apply a theme the file does not describe: colour texts other than #RRGGBB (stray
    characters, alpha), token-section values that are not colours, keys a section does not have,
    roles the library does not know, sections naming no token, text after the document, and a
    custom accent no lightness makes readable are refused, each with what to change where the file
    is close to a valid one; a custom accent that some lightness makes readable is moved to it
    (see readableAccent). Tokens of the accent family a token-section or library theme leaves out
    grow from its accent (see growUnnamedAccentFamily). */
PreparedTheme prepareThemeJson (const juce::String& text);

/** Writes the prepared theme (the custom accent's palette in the given appearance). */
void applyPreparedTheme (const PreparedTheme& prepared, bool dark);
} // namespace vantrel::ui::theme
