#include "ui/theme/ThemeFiles.h"

#include "ui/RegularFile.h"
#include "ui/theme/BuiltInThemes.h"
#include "ui/theme/Oklab.h"
#include "ui/theme/PaletteGenerator.h"
#include "ui/theme/PaletteValidation.h"
#include "ui/theme/WidgetTheme.h"

#include "corvel/widgets/ThemeJson.h"

namespace vantrel::ui::theme
{
namespace
{
const char* const tooLarge = "Theme file is too large.";
const char* const unreadable = "Theme file could not be read.";
const char* const notParsed = "Theme JSON could not be parsed.";
const char* const customSchema = "vantrel.customTheme.v1";

// The framework's var calls an array an object too.
bool isJsonObject (const juce::var& value) { return value.getDynamicObject() != nullptr; }

struct JsonOutline
{
    bool tooDeep = false;     // nests more than maxThemeJsonDepth arrays and objects
    bool trailingText = false; // more than white space after the first array or object closes
};

/** The text's brackets outside strings, walked the way the framework's parser reads them; it
    reads only the first value and ignores the rest, so text after it is found here. */
JsonOutline outlineOf (const juce::String& text)
{
    // The framework's parser takes strings in single quotes as well as double ones.
    JsonOutline outline;
    int depth = 0;
    bool closed = false;
    juce::juce_wchar quote = 0;
    bool escaped = false;
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        if (closed)
        {
            if (! juce::CharacterFunctions::isWhitespace (c))
            {
                outline.trailingText = true;
                break;
            }
        }
        else if (quote != 0)
        {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == quote)
                quote = 0;
        }
        else if (c == '"' || c == '\'')
            quote = c;
        else if (c == '[' || c == '{')
        {
            if (++depth > maxThemeJsonDepth)
            {
                outline.tooDeep = true;
                break;
            }
        }
        else if ((c == ']' || c == '}') && depth > 0)
            closed = --depth == 0;
    }
    return outline;
}

juce::String splitSection (const char* tokenName, juce::String& key)
{
    const juce::String name (tokenName);
    key = name.fromFirstOccurrenceOf (".", false, false);
    return name.upToFirstOccurrenceOf (".", false, false);
}

/** Calls back with each palette entry the sections name and the value they give it. */
template <typename Use>
void forEachTokenValue (const juce::var& json, Use&& use)
{
    for (int i = 0; i < numPaletteColours; ++i)
    {
        juce::String key;
        const auto section = json.getProperty (splitSection (paletteTokenName (i), key), {});
        if (isJsonObject (section) && section.hasProperty (key))
            use (i, section.getProperty (key, {}));
    }
}

/** "Theme colour bg.ground must be a #RRGGBB colour." for one key; for several the first two and
    how many more (the message is one line of a toast). */
juce::String notColoursMessage (const juce::StringArray& keys)
{
    if (keys.size() == 1)
        return "Theme colour " + keys[0] + " must be a #RRGGBB colour.";
    auto named = keys[0] + ", " + keys[1];
    if (keys.size() > 2)
        named << " and " << (keys.size() - 2) << " more";
    return "Theme colours must be #RRGGBB: " + named;
}

std::optional<ThemePalette> tokenSectionsPalette (const juce::var& json, juce::String& error)
{
    if (! isJsonObject (json))
    {
        error = "Theme JSON must be an object.";
        return {};
    }

    // A file whose values are not colours would apply as the dark palette and report success.
    int named = 0;
    juce::StringArray notColours;
    forEachTokenValue (json,
                       [&] (int entry, const juce::var& value)
                       {
                           ++named;
                           juce::Colour colour;
                           if (! parseHexColour (value, colour))
                               notColours.add (paletteTokenName (entry));
                       });
    if (! hasTokenSections (json) || named == 0)
    {
        error = "Theme JSON must use Vantrel token sections or Corvel theme roles.";
        return {};
    }
    if (! notColours.isEmpty())
    {
        error = notColoursMessage (notColours);
        return {};
    }

    auto palette = readTokenSections (json);
    if (const auto report = validatePalette (palette); ! report.ok)
    {
        error = report.summary;
        return {};
    }
    return palette;
}

/** The colour keys of a widget-library theme whose text has a colour's length but characters
    other than hexadecimal digits: the library's reader skips those and reads a colour nobody
    wrote (black for "#GGHHII"). Version 2 and 3 keep colours under "colors" by role; first-
    generation files keep them at the top, named by their section (bgGround, accentPrimary). */
juce::StringArray strayWidgetColourKeys (const juce::var& json)
{
    juce::StringArray keys;
    const auto check = [&keys] (const juce::String& key, const juce::var& value)
    {
        auto text = value.toString().trim();
        if (text.startsWithChar ('#'))
            text = text.substring (1);
        juce::Colour ignored;
        if ((text.length() == 6 || text.length() == 8) && ! parseHexColour (text, ignored))
            keys.add (key);
    };
    if (! isJsonObject (json))
        return keys;
    if (const auto colours = json.getProperty ("colors", {}); isJsonObject (colours))
        for (int i = 0; i < corvel::numColourRoles; ++i)
            if (const auto key = corvel::colourRoleName (static_cast<corvel::ColourRole> (i)); colours.hasProperty (key))
                check (key, colours.getProperty (key, {}));
    for (const auto& property : json.getDynamicObject()->getProperties())
    {
        const auto key = property.name.toString();
        const auto section = key.initialSectionNotContaining ("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
        if (section != key && juce::StringArray { "bg", "border", "text", "accent", "semantic" }.contains (section))
            check (key, property.value);
    }
    return keys;
}

juce::String orParsingError (const juce::String& error) { return error.isNotEmpty() ? error : juce::String (notParsed); }
} // namespace

juce::String themeTextProblem (const juce::String& text)
{
    if (static_cast<juce::int64> (text.getNumBytesAsUTF8()) > maxThemeFileBytes)
        return tooLarge;
    if (const auto outline = outlineOf (text); outline.tooDeep || outline.trailingText)
        return notParsed;
    return {};
}

ThemeFileText readThemeFile (const juce::File& file)
{
    juce::MemoryBlock bytes;
    juce::String ignored;
    switch (readRegularFile (file, static_cast<size_t> (maxThemeFileBytes), bytes, ignored))
    {
        case FileRead::done: break;
        case FileRead::tooLarge: return { {}, tooLarge };
        case FileRead::missing:
        case FileRead::unopened:
        case FileRead::refused: return { {}, unreadable };
    }
    // Editors on some systems start UTF-8 files with a byte-order mark; the text begins after it.
    auto* start = static_cast<const char*> (bytes.getData());
    auto size = static_cast<int> (bytes.getSize());
    if (size >= 3 && juce::CharPointer_UTF8::isByteOrderMark (start))
    {
        start += 3;
        size -= 3;
    }
    if (! juce::CharPointer_UTF8::isValidString (start, size))
        return { {}, unreadable };

    auto text = juce::String::fromUTF8 (start, size);
    if (const auto problem = themeTextProblem (text); problem.isNotEmpty())
        return { {}, problem };
    return { text, {} };
}

bool parseHexColour (const juce::var& value, juce::Colour& out)
{
    auto text = value.toString().trim();
    if (text.startsWithChar ('#'))
        text = text.substring (1);
    // "#GGHHII" would read as black: a colour the user never wrote, applied as if it were one.
    if (! text.containsOnly ("0123456789abcdefABCDEF"))
        return false;
    if (text.length() == 6)
    {
        out = juce::Colour (static_cast<juce::uint32> (text.getHexValue32()) | 0xff000000u);
        return true;
    }
    if (text.length() == 8)
    {
        out = juce::Colour (static_cast<juce::uint32> (text.getHexValue32()));
        return true;
    }
    return false;
}

bool isCustomThemeJson (const juce::var& json)
{
    return isJsonObject (json) && json.getProperty ("schema", {}).toString() == customSchema;
}

bool hasTokenSections (const juce::var& json)
{
    if (! isJsonObject (json))
        return false;
    for (const auto* section : { "bg", "border", "text", "accent", "semantic", "source", "control" })
        if (isJsonObject (json.getProperty (section, {})))
            return true;
    return false;
}

ThemePalette readTokenSections (const juce::var& json)
{
    ThemePalette palette;
    const auto& base = builtInThemeAt (0).darkPalette;
    for (int i = 0; i < numPaletteColours; ++i)
        palette[i] = juce::Colour (base[static_cast<size_t> (i)] | 0xff000000u);
    forEachTokenValue (json, [&palette] (int entry, const juce::var& value) { parseHexColour (value, palette[entry]); });
    return palette;
}

std::optional<juce::Colour> parseCustomThemeAccent (const juce::var& json, juce::String* error)
{
    if (! isJsonObject (json))
    {
        if (error != nullptr)
            *error = "Custom theme params must be an object.";
        return {};
    }
    auto value = json.getProperty ("accent", {});
    if (isJsonObject (value))
        value = value.getProperty ("primary", {});
    juce::Colour accent;
    if (! parseHexColour (value, accent))
    {
        if (error != nullptr)
            *error = "Custom theme accent must be a #RRGGBB colour.";
        return {};
    }
    return accent;
}

std::optional<WidgetThemeRead> readWidgetThemeJson (const juce::String& json, juce::String& error)
{
    auto text = json;
    if (corvel::isLegacyThemeJson (text))
    {
        juce::String migrationError;
        text = corvel::migrateLegacyThemeJson (text, &migrationError);
        if (migrationError.isNotEmpty())
        {
            error = migrationError;
            return {};
        }
    }
    auto result = corvel::Theme::fromJson (text);
    if (! result.has_value())
    {
        error = notParsed;
        return {};
    }
    if (result->message.isNotEmpty())
        error = result->message;
    return WidgetThemeRead { std::move (result->theme), result->message };
}

bool applyTokenSectionsJson (const juce::var& json, juce::String* error)
{
    juce::String problem;
    const auto palette = tokenSectionsPalette (json, problem);
    if (! palette.has_value())
    {
        if (error != nullptr)
            *error = problem;
        return false;
    }
    writeTokens (*palette);
    return true;
}

juce::String writeTemplateJson()
{
    struct Section
    {
        const char* name;
        std::initializer_list<const char*> keys;
    };
    const Section sections[] = {
        { "bg", { "ground", "surface", "surface2", "surface3", "panel" } },
        { "border", { "hair", "focus" } },
        { "text", { "primary", "secondary", "tertiary", "disabled" } },
        { "accent", { "primary", "display", "primaryText", "brand", "hero", "selection", "modRing", "ember", "live" } },
        { "semantic", { "warn", "error" } },
        { "source", { "velocity", "keyTrack", "modWheel", "aftertouch", "lfo", "dcwA", "dcwB", "filterEnv", "ampEnv",
                      "macro1", "macro2", "macro3", "macro4" } },
        { "control", { "fill", "fillActive", "border", "borderHover", "text", "value", "valueBg", "valueBgActive",
                       "valueBorder", "valueMark", "toggleBg", "toggleBgActive", "toggleBorder", "toggleMark",
                       "dropdownBg", "dropdownBgActive", "dropdownBorder", "dropdownMark", "buttonBg",
                       "buttonBgActive", "buttonBorder", "buttonMark" } },
    };

    const auto palette = currentPalette();
    const auto colourOf = [&palette] (const juce::String& tokenName)
    {
        const auto entry = paletteEntryOf (tokenName);
        return entry >= 0 ? palette[entry] : colourFor (tokenName, {});
    };

    auto* document = new juce::DynamicObject();
    document->setProperty ("name", "Custom");
    for (const auto& section : sections)
    {
        auto* object = new juce::DynamicObject();
        for (const auto* key : section.keys)
            object->setProperty (key, "#" + colourOf (juce::String (section.name) + "." + key).toDisplayString (false).toLowerCase());
        document->setProperty (section.name, juce::var (object));
    }
    return juce::JSON::toString (juce::var (document), true, 15);
}

PreparedTheme prepareThemeJson (const juce::String& text)
{
    PreparedTheme prepared;
    if (const auto problem = themeTextProblem (text); problem.isNotEmpty())
    {
        prepared.error = problem;
        return prepared;
    }

    // Text that is no JSON at all (or nothing but white space) cannot be parsed; a JSON value
    // other than an object is refused by the shapes below.
    juce::var json;
    if (juce::JSON::parse (text, json).failed() || json.isVoid())
    {
        prepared.error = notParsed;
        return prepared;
    }
    const auto schema = isJsonObject (json) ? json.getProperty ("schema", {}).toString() : juce::String();
    const bool hasColours = isJsonObject (json) && isJsonObject (json.getProperty ("colors", {}));

    if (isCustomThemeJson (json))
    {
        juce::String error;
        if (const auto accent = parseCustomThemeAccent (json, &error))
        {
            // An accent whose palette would leave marks and the accent itself unreadable (black on
            // the dark surfaces) is moved in lightness until it reads: the user keeps the hue.
            prepared.fileAccent = accent->withAlpha (static_cast<juce::uint8> (255));
            if (const auto readable = readableAccent (*accent))
            {
                prepared.shape = PreparedTheme::Shape::customAccent;
                prepared.accent = *readable;
            }
            else
            {
                const auto darkReport = validatePalette (generatedPalette (*accent, true));
                prepared.error = darkReport.ok ? validatePalette (generatedPalette (*accent, false)).summary : darkReport.summary;
            }
        }
        else
            prepared.error = orParsingError (error);
        return prepared;
    }

    if (schema.startsWith ("corvel.theme.") || hasColours || corvel::isLegacyThemeJson (text))
    {
        if (const auto stray = strayWidgetColourKeys (json); ! stray.isEmpty())
        {
            prepared.error = notColoursMessage (stray);
            return prepared;
        }
        juce::String error;
        auto read = readWidgetThemeJson (text, error);
        if (read.has_value() && read->message.isEmpty() && error.isEmpty())
        {
            prepared.shape = PreparedTheme::Shape::widgetTheme;
            prepared.widgetTheme = std::move (read->theme);
        }
        else
            prepared.error = orParsingError (error.isNotEmpty() ? error : (read.has_value() ? read->message : juce::String()));
        return prepared;
    }

    juce::String error;
    if (auto palette = tokenSectionsPalette (json, error))
    {
        prepared.shape = PreparedTheme::Shape::tokenSections;
        prepared.palette = *palette;
    }
    else
        prepared.error = orParsingError (error);
    return prepared;
}

juce::String PreparedTheme::movedAccentNote() const
{
    if (shape != Shape::customAccent || accent == fileAccent)
        return {};
    const auto lighter = oklchFromColour (accent).L > oklchFromColour (fileAccent).L;
    return juce::String (", accent ") + (lighter ? "lightened" : "darkened") + " to #" + accent.toDisplayString (false).toLowerCase();
}

void applyPreparedTheme (const PreparedTheme& prepared, bool dark)
{
    switch (prepared.shape)
    {
        case PreparedTheme::Shape::customAccent: generatePalette (prepared.accent, dark); break;
        case PreparedTheme::Shape::widgetTheme: installWidgetTheme (prepared.widgetTheme); break;
        case PreparedTheme::Shape::tokenSections: writeTokens (prepared.palette); break;
        case PreparedTheme::Shape::none: break;
    }
}
} // namespace vantrel::ui::theme
