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

struct Section
{
    const char* name;
    std::initializer_list<const char*> keys;
};

// The template's sections and keys, in its order: the palette tokens but text.inactive,
// indicator.modulation and control.fillInactive, then the derived control colours.
const Section templateSections[] = {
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

const char* const sectionNames[] = { "bg", "border", "text", "accent", "indicator", "semantic", "source", "control" };

/** The keys a token section takes: those of its palette tokens and those the template writes. */
juce::StringArray keysOfSection (const juce::String& section)
{
    juce::StringArray keys;
    for (const auto& written : templateSections)
        if (section == written.name)
            for (const auto* key : written.keys)
                keys.add (key);
    for (int i = 0; i < numPaletteColours; ++i)
        if (const juce::String name (paletteTokenName (i)); name.upToFirstOccurrenceOf (".", false, false) == section)
            keys.addIfNotAlreadyThere (name.fromFirstOccurrenceOf (".", false, false));
    return keys;
}

/** The number of single-character edits from one text to the other. */
int editDistance (const juce::String& a, const juce::String& b)
{
    std::vector<int> row (static_cast<size_t> (b.length()) + 1);
    for (size_t j = 0; j < row.size(); ++j)
        row[j] = static_cast<int> (j);
    for (int i = 1; i <= a.length(); ++i)
    {
        auto diagonal = row[0];
        row[0] = i;
        for (int j = 1; j <= b.length(); ++j)
        {
            const auto above = row[static_cast<size_t> (j)];
            row[static_cast<size_t> (j)] = std::min ({ above + 1, row[static_cast<size_t> (j - 1)] + 1,
                                                       diagonal + (a[i - 1] == b[j - 1] ? 0 : 1) });
            diagonal = above;
        }
    }
    return row.back();
}

/** The name the user most likely meant: the one equal but for case, else the first that begins
    with the text and a dot ("accent" for "accent.primary"), else the nearest within a few edits;
    empty when none is near. */
juce::String nearestName (const juce::String& text, const juce::StringArray& names)
{
    for (const auto& name : names)
        if (name.equalsIgnoreCase (text))
            return name;
    for (const auto& name : names)
        if (name.startsWithIgnoreCase (text + "."))
            return name;
    juce::String nearest;
    auto best = juce::jmax (2, text.length() / 4) + 1;
    for (const auto& name : names)
        if (const auto distance = editDistance (text.toLowerCase(), name.toLowerCase()); distance < best)
        {
            best = distance;
            nearest = name;
        }
    return nearest;
}

/** A value as the file writes it, cut short for a one-line message. */
juce::String shownValue (const juce::var& value, int longest = 16)
{
    auto text = juce::JSON::toString (value, true);
    if (text.length() > longest)
        text = text.substring (0, longest - 1) + juce::String::fromUTF8 ("\xe2\x80\xa6");
    return text;
}

/** A colour text's digits as the file writes them: trimmed, one leading "#" dropped. */
juce::String colourDigits (const juce::var& value)
{
    auto text = value.toString().trim();
    if (text.startsWithChar ('#'))
        text = text.substring (1);
    return text;
}

/** Eight hexadecimal digits: a colour with alpha, which themes do not take. */
bool hasAlphaDigits (const juce::var& value)
{
    const auto text = colourDigits (value);
    return text.length() == 8 && text.containsOnly ("0123456789abcdefABCDEF");
}

/** "<subject> must be a #RRGGBB colour." or, for a colour with alpha, what to leave out. */
juce::String colourMessage (const juce::String& subject, const juce::var& value)
{
    if (hasAlphaDigits (value))
        return subject + " must be #RRGGBB without alpha, not " + shownValue (value) + ".";
    return subject + " must be a #RRGGBB colour.";
}

struct NotColour
{
    juce::String key;
    juce::var value;
};

/** "Theme colour bg.ground must be a #RRGGBB colour." for one key; for several the first two and
    how many more (the message is one line of a toast). */
juce::String notColoursMessage (const std::vector<NotColour>& wrong)
{
    if (wrong.size() == 1)
        return colourMessage ("Theme colour " + wrong[0].key, wrong[0].value);
    auto named = wrong[0].key + ", " + wrong[1].key;
    if (wrong.size() > 2)
        named << " and " << static_cast<int> (wrong.size() - 2) << " more";
    const bool alpha = std::any_of (wrong.begin(), wrong.end(), [] (const NotColour& c) { return hasAlphaDigits (c.value); });
    return juce::String ("Theme colours must be #RRGGBB") + (alpha ? " without alpha: " : ": ") + named;
}

/** "Section "bg" has no key "ground2": did you mean "ground"?", or the keys it has. */
juce::String unknownKeyMessage (const juce::String& section, const juce::String& key)
{
    const auto keys = keysOfSection (section);
    const auto start = "Section \"" + section + "\" has no key " + shownValue (key);
    if (const auto meant = nearestName (key, keys); meant.isNotEmpty())
        return start + ": did you mean \"" + meant + "\"?";
    auto listed = keys[0];
    for (int i = 1; i < keys.size() && listed.length() + keys[i].length() < 28; ++i)
        listed << ", " << keys[i];
    return start + "; its keys: " + listed + (listed.length() < keys.joinIntoString (", ").length() ? ", ..." : "");
}

/** What a file that names no token should change to be read as token sections, when it is close
    to them: a section written as a value, a token's dotted name outside its section, a key its
    section does not have, a name that is nearly a section's. Empty when nothing is close. */
juce::String tokenSectionsAdvice (const juce::var& json)
{
    const juce::StringArray sections (sectionNames, static_cast<int> (std::size (sectionNames)));
    auto topLevelNames = sections;
    topLevelNames.add ("colors");
    for (const auto& property : json.getDynamicObject()->getProperties())
    {
        const auto key = property.name.toString();
        if (sections.contains (key) && ! isJsonObject (property.value))
        {
            const auto example = keysOfSection (key)[0];
            const auto value = property.value.isString() && property.value.toString().length() <= 9 ? shownValue (property.value)
                                                                                                  : juce::String ("\"#RRGGBB\"");
            return "\"" + key + "\" is a section: write \"" + key + "\":{\"" + example + "\":" + value + "}";
        }
        if (const auto entry = paletteEntryOf (key); entry >= 0)
        {
            juce::String tokenKey;
            const auto section = splitSection (paletteTokenName (entry), tokenKey);
            return "Write \"" + key + "\" in its section: \"" + section + "\":{\"" + tokenKey + "\":\"#RRGGBB\"}";
        }
        if (sections.contains (key))
            for (const auto& inner : property.value.getDynamicObject()->getProperties())
                if (const auto innerKey = inner.name.toString(); ! keysOfSection (key).contains (innerKey))
                    return unknownKeyMessage (key, innerKey);
        if (! sections.contains (key))
            if (const auto meant = nearestName (key, topLevelNames); meant.isNotEmpty())
                return "Theme JSON has no section \"" + key + "\": did you mean \"" + meant + "\"?";
    }
    return {};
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

std::optional<ThemePalette> tokenSectionsPalette (const juce::var& json, juce::String& error)
{
    if (! isJsonObject (json))
    {
        error = "Theme JSON must be an object.";
        return {};
    }

    // A file whose values are not colours would apply as the dark palette and report success.
    int namedCount = 0;
    std::vector<NotColour> notColours;
    forEachTokenValue (json,
                       [&] (int entry, const juce::var& value)
                       {
                           ++namedCount;
                           juce::Colour colour;
                           if (! parseHexColour (value, colour))
                               notColours.push_back ({ paletteTokenName (entry), value });
                       });
    if (! hasTokenSections (json) || namedCount == 0)
    {
        const auto advice = tokenSectionsAdvice (json);
        error = advice.isNotEmpty() ? advice : juce::String ("Theme JSON must use Vantrel token sections or Corvel theme roles.");
        return {};
    }
    // A key its section does not have is a slip of the pen: read without it, the file would apply
    // a colour other than the one it was written for.
    for (const auto* section : sectionNames)
        if (const auto object = json.getProperty (section, {}); isJsonObject (object))
            for (const auto& property : object.getDynamicObject()->getProperties())
                if (! keysOfSection (section).contains (property.name.toString()))
                {
                    error = unknownKeyMessage (section, property.name.toString());
                    return {};
                }
    if (! notColours.empty())
    {
        error = notColoursMessage (notColours);
        return {};
    }

    auto palette = readTokenSections (json);
    NamedEntries named {};
    forEachTokenValue (json, [&named] (int entry, const juce::var&) { named[static_cast<size_t> (entry)] = true; });
    growUnnamedAccentFamily (palette, named);
    if (const auto report = validatePalette (palette); ! report.ok)
    {
        error = report.summary;
        return {};
    }
    return palette;
}

/** The colours a widget-library theme gives: by role under "colors" (versions 2 and 3), or for
    first-generation files by their keys at the top (bgGround, accentPrimary). An empty text is
    none: the library keeps its default colour for it. */
template <typename Use>
void forEachWidgetColour (const juce::var& json, Use&& use)
{
    if (const auto colours = json.getProperty ("colors", {}); isJsonObject (colours))
        for (int i = 0; i < corvel::numColourRoles; ++i)
        {
            const auto role = static_cast<corvel::ColourRole> (i);
            if (const auto value = colours.getProperty (corvel::colourRoleName (role), {}); value.toString().isNotEmpty())
                use (corvel::colourRoleName (role), value, role);
        }
    for (const auto& [key, role] : corvel::legacyColourKeys())
        if (const auto value = json.getProperty (key, {}); value.toString().isNotEmpty())
            use (juce::String (key), value, role);
}

/** Why the product does not take a widget-library theme's colours, or an empty string: a role
    name the library does not know (its colour would be dropped), or a colour that is not
    #RRGGBB (the library's reader skips stray characters, reading "#GGHHII" as black, and takes
    eight digits as a colour with alpha, which the product's palette does not). */
juce::String widgetColoursProblem (const juce::var& json)
{
    if (const auto colours = json.getProperty ("colors", {}); isJsonObject (colours))
    {
        juce::StringArray roles;
        for (int i = 0; i < corvel::numColourRoles; ++i)
            roles.add (corvel::colourRoleName (static_cast<corvel::ColourRole> (i)));
        for (const auto& property : colours.getDynamicObject()->getProperties())
            if (const auto key = property.name.toString(); ! roles.contains (key))
            {
                const auto meant = nearestName (key, roles);
                return "Theme role " + shownValue (key) + " is unknown: "
                       + (meant.isNotEmpty() ? "did you mean \"" + meant + "\"?" : juce::String ("roles are named like \"accent.primary\"."));
            }
    }
    std::vector<NotColour> notColours;
    forEachWidgetColour (json,
                         [&notColours] (const juce::String& key, const juce::var& value, corvel::ColourRole)
                         {
                             juce::Colour ignored;
                             if (! parseHexColour (value, ignored)
                                 && std::none_of (notColours.begin(), notColours.end(), [&key] (const NotColour& c) { return c.key == key; }))
                                 notColours.push_back ({ key, value });
                         });
    return notColours.empty() ? juce::String() : notColoursMessage (notColours);
}

std::vector<corvel::ColourRole> namedWidgetRoles (const juce::var& json)
{
    std::vector<corvel::ColourRole> roles;
    forEachWidgetColour (json, [&roles] (const juce::String&, const juce::var&, corvel::ColourRole role) { roles.push_back (role); });
    return roles;
}

/** The name a theme document gives itself ("name", or "displayName" as the library's themes
    have it), on one line and cut short for a toast; empty when it has none, or only "Custom", the
    name the editor writes into its template and accent documents before the user names them. */
juce::String documentName (const juce::var& json)
{
    auto name = json.getProperty ("name", {});
    if (! name.isString() || name.toString().trim().isEmpty())
        name = json.getProperty ("displayName", {});
    if (! name.isString())
        return {};
    // Untrusted text: control characters and runs of white space become one space.
    juce::String text;
    for (auto p = name.toString().getCharPointer(); ! p.isEmpty(); ++p)
        text += (*p < 0x20 || *p == 0x7f) ? static_cast<juce::juce_wchar> (' ') : *p;
    auto words = juce::StringArray::fromTokens (text, " ", {});
    words.removeEmptyStrings();
    text = words.joinIntoString (" ");
    if (text == "Custom")
        return {};
    if (text.length() > 40)
        text = text.substring (0, 39).trimEnd() + juce::String::fromUTF8 ("\xe2\x80\xa6");
    return text;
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
    const auto text = colourDigits (value);
    // "#GGHHII" would read as black: a colour the user never wrote, applied as if it were one.
    // Eight digits are refused too: read in one order or the other (alpha first or last) they
    // give a colour some writers never meant, and a palette's colours are opaque.
    if (text.length() != 6 || ! text.containsOnly ("0123456789abcdefABCDEF"))
        return false;
    out = juce::Colour (static_cast<juce::uint32> (text.getHexValue32()) | 0xff000000u);
    return true;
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
            *error = colourMessage ("Custom theme accent", value);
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
    const auto palette = currentPalette();
    const auto colourOf = [&palette] (const juce::String& tokenName)
    {
        const auto entry = paletteEntryOf (tokenName);
        return entry >= 0 ? palette[entry] : colourFor (tokenName, {});
    };

    auto* document = new juce::DynamicObject();
    document->setProperty ("name", "Custom");
    for (const auto& section : templateSections)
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
    if (isJsonObject (json))
        prepared.name = documentName (json);
    if (schema.startsWith ("vantrel.") && schema != customSchema)
    {
        prepared.error = "Theme schema " + shownValue (schema, 32) + " is unknown: write \"" + customSchema + "\".";
        return prepared;
    }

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
        if (const auto problem = widgetColoursProblem (json); problem.isNotEmpty())
        {
            prepared.error = problem;
            return prepared;
        }
        juce::String error;
        auto read = readWidgetThemeJson (text, error);
        // The roles a file leaves out are grown from the ones it gives, so a file read whole is
        // judged for contrast as it will be applied, not with the library's defaults in those roles.
        const auto readWhole = [&read]
        {
            juce::String contrast;
            return read->message.isEmpty() || (! read->theme.validateContrast (contrast) && contrast == read->message);
        };
        if (read.has_value() && readWhole())
        {
            error.clear();
            // Grown, the accent family must read on the file's surfaces as the rest does.
            auto grown = withUnnamedAccentRolesGrown (std::move (read->theme), namedWidgetRoles (json));
            if (grown.validateContrast (error))
            {
                prepared.shape = PreparedTheme::Shape::widgetTheme;
                prepared.widgetTheme = std::move (grown);
            }
            else
                prepared.error = error;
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
