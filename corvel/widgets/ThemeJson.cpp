/*
 * Reads, checks and migrates theme files, and holds the colour arithmetic that the contrast rules
 * and the readable-colour helpers share. Theme::fromJson parses the text once to pick a schema.
 * The v2 or v3 reader then parses it again in parseVersioned, which starts from the default theme,
 * lays the file's colours and surface styles over it, and ends with validateContrast writing the
 * first failed rule into the message. Luminance is read from a table of 256 linear values built on
 * first use, and contrastRatio, strokeContrast and the readable* helpers all rest on it.
 * First-generation files pass through migrateLegacyThemeJson to version 2 text, which the v2
 * reader then takes.
 */
#include "corvel/widgets/ThemeJson.h"

#include <array>
#include <cmath>

namespace corvel
{
double linearFromSrgb (juce::uint8 channel)
{
    // Every contrast check asks for these: a table of the 256 values, worked out once, costs the
    // opening of an editor nothing where thousands of powers took tens of milliseconds.
    static const auto table = []
    {
        std::array<double, 256> values {};
        for (size_t i = 0; i < values.size(); ++i)
        {
            const auto c = static_cast<double> (i) / 255.0;
            // This is the piecewise sRGB decoding curve. Channel 10 gives c ≈ 0.0392, which is at
            // or below 0.04045, so the linear part applies and the value is about 0.00304. Channel
            // 255 gives exactly 1.0.
            values[i] = c <= 0.04045 ? c / 12.92 : std::pow ((c + 0.055) / 1.055, 2.4);
        }
        return values;
    }();
    return table[channel];
}

namespace
{
// The framework counts arrays as objects too; theme files need a real key-value object.
bool isJsonObject (const juce::var& v)
{
    return v.getDynamicObject() != nullptr;
}

juce::String stripHash (const juce::String& text)
{
    // Surrounding whitespace is trimmed before the "#" test, so " #1A2B3C " becomes "1A2B3C". Only
    // one leading "#" is removed.
    auto t = text.trim();
    if (t.startsWithChar ('#'))
        t = t.substring (1);
    return t;
}

juce::uint32 hexDigitsValue (const juce::String& text)
{
    juce::uint32 value = 0;
    // Characters that are not hex digits are skipped rather than rejected. "12G456" therefore
    // yields 0x12456: five digits shifted in, where six were expected.
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto digit = juce::CharacterFunctions::getHexDigitValue (*p);
        if (digit >= 0)
            value = (value << 4) | static_cast<juce::uint32> (digit);
    }
    return value;
}

juce::Colour colourFromDigits (juce::uint32 value, int length)
{
    // Eight digits are read as RRGGBBAA. For example, 0x11223380 gives red 0x11, green 0x22, blue
    // 0x33 and alpha 0x80.
    if (length == 8)
        return juce::Colour (static_cast<juce::uint8> (value >> 24), static_cast<juce::uint8> (value >> 16),
                             static_cast<juce::uint8> (value >> 8), static_cast<juce::uint8> (value));

    // Any other length is read as RRGGBB and made fully opaque, so 0x1A2B3C becomes ARGB
    // 0xFF1A2B3C.
    return juce::Colour (0xff000000u | (value & 0x00ffffffu));
}

juce::String sixDigitHex (juce::Colour c)
{
    // Alpha is masked off and the hex is zero-padded to six places. An ARGB of 0xFF0A0B0C becomes
    // "a0b0c", then "0a0b0c", then "#0A0B0C".
    return "#" + juce::String::toHexString (static_cast<int> (c.getARGB() & 0x00ffffffu))
                     .paddedLeft ('0', 6)
                     .toUpperCase();
}

// The common part of the two schema readers; they differ in messages and in what a missing or
// empty colour means.
ThemeParseResult parseVersioned (const juce::String& jsonText, bool version3)
{
    const auto json = juce::JSON::parse (jsonText);
    if (! isJsonObject (json))
        return { Theme(), version3 ? "Theme v3 must be a JSON object." : "Theme v2 must be a JSON object." };

    // Starting from the default theme means every role, shadow and surface the file leaves out
    // keeps its default value.
    ThemeParseResult result { Theme::createDefault(), {} };
    auto& theme = result.theme;

    theme.id = json.getProperty ("id", {}).toString().trim();
    theme.displayName = json.getProperty ("displayName", {}).toString().trim();
    // Any variant other than exactly "light" is dark, and that includes a missing variant.
    theme.dark = json.getProperty ("variant", {}).toString() != "light";
    if (theme.id.isEmpty())
        theme.id = "custom";
    if (theme.displayName.isEmpty())
        theme.displayName = "Custom";

    const auto colours = json.getProperty ("colors", {});
    if (isJsonObject (colours))
    {
        // Each of the 24 roles is looked up by its key. Keys in the file that match no role are
        // never read.
        for (int i = 0; i < numColourRoles; ++i)
        {
            const auto role = static_cast<ColourRole> (i);
            const auto key = colourRoleName (role);
            auto text = colours.getProperty (juce::Identifier (key), {}).toString();

            if (text.isEmpty())
            {
                if (version3)
                    continue; // keeps the default colour

                // In version 2, an empty or missing role takes its current default colour, re-read
                // from its six-digit form, so the result is opaque.
                text = sixDigitHex (theme.colour (role));
            }

            const auto colour = readThemeColourString (text);
            if (! colour.has_value())
            {
                // Reading stops at the first bad colour. Roles read before it stay in the returned
                // theme alongside the message.
                result.message = (version3 ? "Invalid colour role: " : "Missing or invalid colour role: ") + key;
                return result;
            }

            theme.colours[role] = *colour;
        }
    }
    else if (! version3)
    {
        result.message = "Theme v2 requires a colors object.";
        return result;
    }

    const auto surfaces = json.getProperty ("surfaces", {});
    if (isJsonObject (surfaces))
    {
        for (int i = 0; i < numSurfaceKinds; ++i)
        {
            const auto kind = static_cast<SurfaceKind> (i);
            const auto value = surfaces.getProperty (juce::Identifier (surfaceKindName (kind)), {});
            if (value.isVoid() || value.isUndefined())
                continue;

            // Each style is laid over the theme's current style for that kind, so only the fields
            // present in the object change.
            theme.surfaces[kind] = readSurfaceStyle (value, theme.surface (kind));
        }
    }

    // The message is still empty at this point, and validateContrast writes to it only on failure.
    // An empty message therefore means the theme passed every rule.
    theme.validateContrast (result.message);
    return result;
}

float linearChannel (juce::uint8 channel) { return static_cast<float> (linearFromSrgb (channel)); }

// validateContrast checks text, border and accent roles against each of these five grounds.
constexpr ColourRole contrastBackgrounds[] = { ColourRole::surfaceBase, ColourRole::surfaceRaised,
                                               ColourRole::surfacePanel, ColourRole::surfaceOverlay,
                                               ColourRole::surfaceLifted };

// These ten roles must reach a ratio of 3.0 on each background above.
constexpr ColourRole contrastAccents[] = { ColourRole::borderFocus,     ColourRole::accentPrimary,
                                           ColourRole::accentDisplay,   ColourRole::accentBrand,
                                           ColourRole::accentSecondary, ColourRole::accentModRing,
                                           ColourRole::accentEmber,     ColourRole::accentLive,
                                           ColourRole::semanticWarn,    ColourRole::semanticError };

using LegacyKey = LegacyColourKey;

// In the order the migration applies them; "accentModRing" feeds two roles.
constexpr LegacyKey legacyKeys[] = {
    { "bgGround", ColourRole::surfaceBase },
    { "bgSurface", ColourRole::surfaceRaised },
    { "bgSurface2", ColourRole::surfaceOverlay },
    { "bgPanel", ColourRole::surfacePanel },
    { "borderHair", ColourRole::borderSubtle },
    { "borderFocus", ColourRole::borderFocus },
    { "textPrimary", ColourRole::textPrimary },
    { "textTertiary", ColourRole::textMuted },
    { "textDisabled", ColourRole::textDisabled },
    { "accentPrimary", ColourRole::accentPrimary },
    { "accentDisplay", ColourRole::accentDisplay },
    { "accentPrimaryText", ColourRole::accentPrimaryText },
    { "accentBrand", ColourRole::accentBrand },
    { "accentModRing", ColourRole::accentSecondary },
    { "accentModRing", ColourRole::accentModRing },
    { "accentSelection", ColourRole::accentSelection },
    { "accentEmber", ColourRole::accentEmber },
    { "accentLive", ColourRole::accentLive },
    { "semanticWarn", ColourRole::semanticWarn },
    { "semanticError", ColourRole::semanticError },
};

// The roles a migrated file writes; the three it leaves out take their defaults when read back.
constexpr ColourRole migratedRoles[] = {
    ColourRole::surfaceBase,     ColourRole::surfaceRaised,   ColourRole::surfacePanel,
    ColourRole::surfaceOverlay,  ColourRole::borderSubtle,    ColourRole::borderFocus,
    ColourRole::textPrimary,     ColourRole::textMuted,       ColourRole::textDisabled,
    ColourRole::accentPrimary,   ColourRole::accentDisplay,   ColourRole::accentPrimaryText,
    ColourRole::accentBrand,     ColourRole::accentSecondary, ColourRole::accentSelection,
    ColourRole::accentModRing,   ColourRole::indicatorModulation, ColourRole::accentEmber,
    ColourRole::accentLive,      ColourRole::semanticWarn,    ColourRole::semanticError,
};
} // namespace

const std::vector<LegacyColourKey>& legacyColourKeys()
{
    // The vector is built once from the table and shared by every caller.
    static const std::vector<LegacyColourKey> keys (std::begin (legacyKeys), std::end (legacyKeys));
    return keys;
}

std::optional<juce::Colour> readThemeColourString (const juce::String& text)
{
    const auto digits = stripHash (text);
    const auto length = digits.length();
    // Any length other than 6 or 8 is rejected, so "#FFF" and "" give nothing.
    if (length != 6 && length != 8)
        return std::nullopt;

    return colourFromDigits (hexDigitsValue (digits), length);
}

std::optional<ThemeParseResult> Theme::fromJson (const juce::String& jsonText)
{
    const auto json = juce::JSON::parse (jsonText);
    if (! isJsonObject (json))
        return ThemeParseResult { Theme(), "Theme must be a JSON object." };

    // Only this exact schema string selects version 3. A missing or different schema falls through
    // to the version 2 reader.
    if (json.getProperty ("schema", {}).toString() == "corvel.theme.v3")
        return parseThemeV3 (jsonText);

    return parseThemeV2 (jsonText);
}

ThemeParseResult parseThemeV3 (const juce::String& jsonText)
{
    return parseVersioned (jsonText, true);
}

ThemeParseResult parseThemeV2 (const juce::String& jsonText)
{
    return parseVersioned (jsonText, false);
}

SurfaceStyle readSurfaceStyle (const juce::var& value, const SurfaceStyle& base)
{
    // Whether a value is an object is checked here, which lets readNumber below use the dynamic
    // object without a null test.
    if (! isJsonObject (value))
        return base;

    auto style = base;

    const auto readRole = [&value] (const char* key, ColourRole& target)
    {
        const auto text = value.getProperty (key, {}).toString();
        // A fill or border naming no known role is ignored and the base role stays.
        if (text.isNotEmpty())
            if (const auto role = colourRoleFromName (text))
                target = *role;
    };
    readRole ("fill", style.fill);
    readRole ("border", style.border);

    const auto shadow = value.getProperty ("shadow", {}).toString();
    // A shadow text other than the four names, including a missing one, keeps the base level.
    if (shadow == "none")
        style.shadow = ShadowLevel::none;
    else if (shadow == "sm")
        style.shadow = ShadowLevel::sm;
    else if (shadow == "md")
        style.shadow = ShadowLevel::md;
    else if (shadow == "lg")
        style.shadow = ShadowLevel::lg;

    auto* object = value.getDynamicObject();
    const auto readNumber = [object] (const char* key, float& target)
    {
        if (object->hasProperty (key))
        {
            // Infinite values pass this step and are clamped below. For example, +inf for radius
            // becomes 32.
            const auto v = static_cast<float> (static_cast<double> (object->getProperty (key)));
            // NaN cannot be clamped meaningfully; an unreadable number keeps the base value.
            if (! std::isnan (v))
                target = v;
        }
    };
    readNumber ("radius", style.radius);
    readNumber ("stroke", style.stroke);
    readNumber ("topLift", style.topLift);
    readNumber ("bottomShade", style.bottomShade);
    readNumber ("midPoint", style.midPoint);
    readNumber ("highlightAlpha", style.highlightAlpha);

    if (object->hasProperty ("recessed"))
        style.recessed = static_cast<bool> (object->getProperty ("recessed"));

    // Clamping runs after every read, so an out-of-range base value is brought into range as well.
    // A midPoint of 0 becomes 0.05, and a radius of 40 becomes 32.
    style.radius = juce::jlimit (0.0f, 32.0f, style.radius);
    style.stroke = juce::jlimit (0.0f, 4.0f, style.stroke);
    style.topLift = juce::jlimit (0.0f, 0.2f, style.topLift);
    style.bottomShade = juce::jlimit (0.0f, 0.4f, style.bottomShade);
    style.midPoint = juce::jlimit (0.05f, 0.95f, style.midPoint);
    style.highlightAlpha = juce::jlimit (0.0f, 0.6f, style.highlightAlpha);
    return style;
}

float relativeLuminance (juce::Colour colour)
{
    // Rec. 709 weights on linear channels, the WCAG definition. White gives 1.0 and black gives 0.
    return 0.2126f * linearChannel (colour.getRed()) + 0.7152f * linearChannel (colour.getGreen())
         + 0.0722f * linearChannel (colour.getBlue());
}

double contrastRatio (juce::Colour a, juce::Colour b)
{
    const auto la = static_cast<double> (relativeLuminance (a));
    const auto lb = static_cast<double> (relativeLuminance (b));
    // The result is symmetric in its two arguments. White against black gives (1 + 0.05) / (0 +
    // 0.05) = 21, and equal colours give 1.
    return (juce::jmax (la, lb) + 0.05) / (juce::jmin (la, lb) + 0.05);
}

double strokeContrast (juce::Colour text, juce::Colour ground)
{
    ground = ground.withAlpha (1.0f);
    // The ground is made opaque, then the text is composited over it at 70% of its own alpha.
    // White text on black shows as about channel 178, a luminance near 0.445, so the ratio is
    // about 9.9 rather than 21.
    return contrastRatio (ground.overlaidWith (text.withMultipliedAlpha (thinStrokeCoverage)), ground);
}

namespace
{
// The colour, or the least mix of it towards black or white that the measure finds standing out by
// the ratio.
template <typename Measure>
juce::Colour movedUntilReadable (juce::Colour colour, juce::Colour ground, double minimumRatio, Measure shown)
{
    // A colour that already passes is returned untouched, keeping its hue and alpha.
    if (shown (colour) >= minimumRatio)
        return colour;

    // The end that can stand out more, then the least step of 1/64 towards it that reaches the ratio.
    const auto far = contrastRatio (juce::Colours::black, ground) >= contrastRatio (juce::Colours::white, ground)
                         ? juce::Colours::black
                         : juce::Colours::white;
    auto best = colour;
    for (int step = 1; step <= 64; ++step)
    {
        const auto amount = static_cast<float> (step) / 64.0f;
        // Alpha is raised to at least the mix amount, so a faint colour also becomes more opaque
        // as it moves. At step 64 the result is the end colour itself, fully opaque.
        best = colour.withAlpha (1.0f).interpolatedWith (far, amount)
                   .withAlpha (juce::jmax (colour.getFloatAlpha(), amount));
        // The first step that reaches the ratio is kept. If none does, the loop ends on the pure
        // end colour.
        if (shown (best) >= minimumRatio)
            break;
    }
    return best;
}
} // namespace

juce::Colour readableOn (juce::Colour colour, juce::Colour ground, double minimumRatio)
{
    // For marks and fills, the colour is judged fully covering the ground, with no thin-stroke
    // reduction.
    return movedUntilReadable (colour, ground, minimumRatio,
                               [&ground] (juce::Colour c) { return contrastRatio (ground.overlaidWith (c), ground); });
}

juce::Colour readableTextOn (juce::Colour colour, juce::Colour ground, double minimumRatio)
{
    return movedUntilReadable (colour, ground, minimumRatio, [&ground] (juce::Colour c) { return strokeContrast (c, ground); });
}

float readableShade (juce::Colour ground, juce::Colour shade, float wantedAlpha, std::initializer_list<TextOnGround> texts)
{
    ground = ground.withAlpha (1.0f);
    const auto shown = [] (juce::Colour text, juce::Colour on) { return strokeContrast (text, on); };
    const auto keepsTexts = [&] (float alpha)
    {
        const auto shaded = ground.overlaidWith (shade.withAlpha (alpha));
        for (const auto& text : texts)
            if (shown (text.colour, shaded) < juce::jmin (text.minimumRatio, shown (text.colour, ground)))
                return false;
        return true;
    };
    // Steps of 1/100 from the wanted alpha down; none at all always keeps them.
    auto alpha = juce::jlimit (0.0f, 1.0f, wantedAlpha);
    // At alpha 0 the shaded ground equals the bare ground, so every text keeps its bare contrast
    // and the loop always ends. With a wanted alpha of 0.5 that fails above about 0.38, roughly 12
    // steps are taken.
    while (alpha > 0.0f && ! keepsTexts (alpha))
        alpha = juce::jmax (0.0f, alpha - 0.01f);
    return alpha;
}

bool Theme::checkContrast (ColourRole foreground, ColourRole background, float minimumRatio,
                           juce::String& message) const
{
    const auto ratio = contrastRatio (colour (foreground), colour (background));

    if (ratio >= static_cast<double> (minimumRatio))
        return true;

    // The message has the form "<fg key> on <bg key> contrast 3.21 below 4.5", with the ratio to
    // two places and the minimum to one.
    message = colourRoleName (foreground) + " on " + colourRoleName (background) + " contrast "
            + juce::String (ratio, 2) + " below " + juce::String (static_cast<double> (minimumRatio), 1);
    return false;
}

bool Theme::validateContrast (juce::String& message) const
{
    // There are at most 111 checks: 13 for each of the five grounds, 3 for each of the 15 surface
    // fills, then 1 for accent text. Each rule stops at the first failure.
    for (const auto background : contrastBackgrounds)
    {
        if (! checkContrast (ColourRole::textPrimary, background, 4.5f, message)
            || ! checkContrast (ColourRole::textMuted, background, 4.5f, message)
            || ! checkContrast (ColourRole::borderSubtle, background, 2.0f, message))
            return false;

        for (const auto accent : contrastAccents)
            if (! checkContrast (accent, background, 3.0f, message))
                return false;
    }

    for (int i = 0; i < numSurfaceKinds; ++i)
    {
        // The fill role each surface kind actually uses is checked, so a surface file that picks a
        // dark fill can fail here even when the base roles pass.
        const auto fill = surface (static_cast<SurfaceKind> (i)).fill;
        if (! checkContrast (ColourRole::textPrimary, fill, 4.5f, message)
            || ! checkContrast (ColourRole::textMuted, fill, 4.5f, message)
            || ! checkContrast (ColourRole::borderSubtle, fill, 2.0f, message))
            return false;
    }

    // Text drawn on the primary accent must reach 4.5 on it.
    return checkContrast (ColourRole::accentPrimaryText, ColourRole::accentPrimary, 4.5f, message);
}

bool isLegacyThemeJson (const juce::String& jsonText)
{
    const auto json = juce::JSON::parse (jsonText);
    if (! isJsonObject (json))
        return false;

    auto* object = json.getDynamicObject();
    // Only the top level is checked, for any one of these three keys.
    return object->hasProperty ("bgGround") || object->hasProperty ("bgSurface")
        || object->hasProperty ("accentPrimary");
}

void readLegacyColour (Theme& theme, const juce::var& legacyObject, const char* legacyKey, ColourRole role)
{
    const auto digits = stripHash (legacyObject.getProperty (legacyKey, {}).toString());
    // Only six digits are taken, so an eight-digit value with alpha leaves the role at its current
    // colour.
    if (digits.length() != 6)
        return;

    theme.colours[role] = colourFromDigits (hexDigitsValue (digits), 6);
}

juce::String migrateLegacyThemeJson (const juce::String& jsonText, juce::String* error)
{
    const auto json = juce::JSON::parse (jsonText);
    if (! isJsonObject (json))
    {
        if (error != nullptr)
            *error = "Theme v1 must be a JSON object.";
        return {};
    }

    // Starting from the default means roles whose keys are absent or unreadable migrate as their
    // default colours.
    auto theme = Theme::createDefault();
    for (const auto& legacy : legacyKeys)
        readLegacyColour (theme, json, legacy.key, legacy.role);

    const auto legacyId = json.getProperty ("id", {}).toString();
    const auto legacyName = json.getProperty ("displayName", {}).toString();

    auto* colours = new juce::DynamicObject();
    // The var takes reference-counted ownership of the new object straight away.
    const juce::var coloursVar (colours);
    // Colours are written as six digits, so the migrated file is fully opaque. indicatorModulation
    // is fed by no legacy key and goes out as its default colour.
    for (const auto role : migratedRoles)
        colours->setProperty (juce::Identifier (colourRoleName (role)), sixDigitHex (theme.colour (role)));

    auto* out = new juce::DynamicObject();
    const juce::var outVar (out);
    out->setProperty ("schema", "corvel.theme.v2");
    out->setProperty ("id", legacyId.isNotEmpty() ? legacyId : juce::String ("migrated"));
    out->setProperty ("displayName", legacyName.isNotEmpty() ? legacyName : juce::String ("Migrated Theme"));
    // The variant is always dark, whatever the input was.
    out->setProperty ("variant", "dark");
    out->setProperty ("colors", coloursVar);

    if (error != nullptr)
        error->clear();

    // The text is produced on one line. Its "colors" object satisfies the version 2 requirement,
    // and no "surfaces" are written.
    return juce::JSON::toString (outVar, true, 15);
}
} // namespace corvel
