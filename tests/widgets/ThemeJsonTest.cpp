/*
 * Exercises the JSON theme reader and its helpers through table-driven cases and direct calls.
 * Each Document pairs an input text with the exact message Theme::fromJson must report and an
 * optional check of the theme it returns, so one case can assert both the diagnostic and what was
 * kept when reading stopped. A local contrast formula recomputes expected contrast messages
 * without using the library, and defaults, built once from Theme::createDefault, is the reference
 * that every fallback is compared with. Further tests cover surface-style clamping, the contrast
 * rules, legacy-file detection and migration, and the schema readers called on their own.
 */
#include "corvel/widgets/ThemeJson.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using corvel::ColourRole;
using corvel::SurfaceKind;
using corvel::Theme;

namespace
{
// Builds the message the library is expected to produce for a failed contrast rule, so the test's
// expectation does not depend on the library's own luminance code.
juce::String contrastMessage (const char* fg, const char* bg, juce::Colour f, juce::Colour b, double minimum)
{
    // Independent of the library: the usual relative-luminance contrast ratio.
    const auto lin = [] (int channel)
    {
        // Maps a 0..255 channel onto 0..1 before linearising.
        const auto c = channel / 255.0;
        // Piecewise sRGB decoding: a straight segment up to 0.04045, a 2.4 power curve above it.
        // For example, 0x80 gives 0.502, then ((0.502 + 0.055) / 1.055)^2.4 ≈ 0.2159, the grey
        // luminance asserted in the contrast test.
        return c <= 0.04045 ? c / 12.92 : std::pow ((c + 0.055) / 1.055, 2.4);
    };
    const auto lum = [&] (juce::Colour c)
    { return 0.2126 * lin (c.getRed()) + 0.7152 * lin (c.getGreen()) + 0.0722 * lin (c.getBlue()); };
    const auto lf = lum (f), lb = lum (b);
    // Lighter over darker, so the ratio is at least 1 whatever order fg and bg come in. White on
    // black gives 1.05 / 0.05 = 21, and two equal colours give exactly 1.00.
    const auto ratio = (std::max (lf, lb) + 0.05) / (std::min (lf, lb) + 0.05);
    // The ratio is printed with two decimals and the minimum with one, e.g. "text.primary on
    // surface.base contrast 1.00 below 4.5".
    return juce::String (fg) + " on " + bg + " contrast " + juce::String (ratio, 2) + " below "
         + juce::String (minimum, 1);
}

// One table-driven case for Theme::fromJson.
struct Document
{
    const char* name;
    const char* json;
    const char* message; // exact expected message
    // May be nullptr; the loop then checks only the message.
    std::function<void (const Theme&)> check;
};

// Built once at static initialisation and used as the fallback reference in every comparison
// below.
const Theme defaults = Theme::createDefault();

// Streams each role's name into the failure so a mismatch names the role rather than an index.
void expectDefaultColours (const Theme& t)
{
    for (int i = 0; i < corvel::numColourRoles; ++i)
        EXPECT_EQ (t.colour (ColourRole (i)), defaults.colour (ColourRole (i))) << corvel::colourRoleName (ColourRole (i));
}

// What a plain-constructed Theme looks like: built-in id and name, dark, and all three tables
// empty. Non-object input must come back in this state.
void expectPlain (const Theme& t)
{
    EXPECT_EQ (t.id, "corvel.dark");
    EXPECT_EQ (t.displayName, "Corvel Dark");
    EXPECT_TRUE (t.dark);
    EXPECT_TRUE (t.colours.empty() && t.shadows.empty() && t.surfaces.empty());
}
} // namespace

// Every document yields a result with a message; an error never produces an empty optional.
TEST (ThemeJson, DocumentsGiveTheirMessagesAndColours)
{
    const std::vector<Document> documents = {
        { "array", "[1, 2]", "Theme must be a JSON object.", expectPlain },
        { "not JSON", "{\"schema\": ", "Theme must be a JSON object.", expectPlain },
        { "number", "42", "Theme must be a JSON object.", expectPlain },
        { "v3 schema only", R"({"schema":"corvel.theme.v3"})", "",
          [] (const Theme& t)
          {
              EXPECT_EQ (t.id, "custom");
              EXPECT_EQ (t.displayName, "Custom");
              EXPECT_TRUE (t.dark);
              expectDefaultColours (t);
              // A v3 document fills the whole surface table (15 kinds) even when it names no
              // surfaces.
              EXPECT_EQ (t.surfaces.size(), 15u);
          } },
        { "no schema, no colours", "{}", "Theme v2 requires a colors object.",
          [] (const Theme& t)
          {
              // With no schema key the reader treats the input as v2, as the message shows, and v2
              // requires a colors object.
              EXPECT_EQ (t.id, "custom");
              expectDefaultColours (t);
          } },
        { "v2 colours not an object", R"({"schema":"corvel.theme.v2","id":" mine ","colors":[1]})",
          "Theme v2 requires a colors object.", [] (const Theme& t) { EXPECT_EQ (t.id, "mine"); } },
        { "v2 empty colours read as defaults",
          R"({"id":"t2","displayName":"  Two ","variant":"light","colors":{"surface.base":""}})", "",
          [] (const Theme& t)
          {
              // The id and the display name are read even without a schema key; the name "  Two "
              // is trimmed to "Two".
              EXPECT_EQ (t.id, "t2");
              EXPECT_EQ (t.displayName, "Two");
              EXPECT_FALSE (t.dark);
              // An empty colour string under v2 is not an error and leaves that role at its
              // default.
              expectDefaultColours (t);
          } },
        { "variant is case-sensitive", R"({"schema":"corvel.theme.v3","variant":"Light"})", "",
          [] (const Theme& t) { EXPECT_TRUE (t.dark); } },
        { "variant light", R"({"schema":"corvel.theme.v3","variant":"light"})", "",
          [] (const Theme& t) { EXPECT_FALSE (t.dark); } },
        { "eight digits are RRGGBBAA, six opaque, case-free",
          R"({"schema":"corvel.theme.v3","colors":{"indicator.modulation":"#C8F50080","accent.ember":" ff7a19 ","accent.live":"#Ff3C76"}})",
          "",
          [] (const Theme& t)
          {
              // Eight digits read as RRGGBBAA: C8 F5 00 gives 200, 245, 0, and 80 gives alpha 128.
              EXPECT_EQ (t.colour (ColourRole::indicatorModulation), juce::Colour ((juce::uint8) 200, (juce::uint8) 245, (juce::uint8) 0, (juce::uint8) 128));
              // Surrounding spaces are trimmed, the '#' is optional, and lower-case digits are
              // accepted; six digits give an opaque colour.
              EXPECT_EQ (t.colour (ColourRole::accentEmber), juce::Colour (255, 122, 25));
              EXPECT_EQ (t.colour (ColourRole::accentLive), juce::Colour (255, 60, 118));
          } },
        { "non-hexadecimal characters count but add no digit",
          R"({"schema":"corvel.theme.v3","colors":{"indicator.modulation":"#12x456"}})", "",
          [] (const Theme& t) { EXPECT_EQ (t.colour (ColourRole::indicatorModulation), juce::Colour (0x01, 0x24, 0x56)); } },
        { "v3 short colour", R"({"schema":"corvel.theme.v3","colors":{"surface.raised":"#1A2F32","border.focus":"#C8F5"}})",
          "Invalid colour role: border.focus",
          [] (const Theme& t)
          {
              // An entry read before the invalid one is still applied. "#C8F5" has only four
              // digits, so border.focus is rejected and keeps its default.
              EXPECT_EQ (t.colour (ColourRole::surfaceRaised), juce::Colour (0x1a, 0x2f, 0x32));
              EXPECT_EQ (t.colour (ColourRole::borderFocus), defaults.colour (ColourRole::borderFocus));
          } },
        { "v3 white space only is invalid", R"({"schema":"corvel.theme.v3","colors":{"text.muted":"   "}})",
          "Invalid colour role: text.muted", nullptr },
        { "v3 empty string keeps the default", R"({"schema":"corvel.theme.v3","colors":{"text.muted":""}})", "",
          [] (const Theme& t) { EXPECT_EQ (t.colour (ColourRole::textMuted), defaults.colour (ColourRole::textMuted)); } },
        { "v2 invalid colour stops with what was read",
          R"({"colors":{"surface.base":"#102030","text.primary":"zz"}})", "Missing or invalid colour role: text.primary",
          [] (const Theme& t)
          {
              // Under v2 an invalid value stops reading with the message "Missing or invalid", and
              // colours already read stay in the theme.
              EXPECT_EQ (t.colour (ColourRole::surfaceBase), juce::Colour (0x10, 0x20, 0x30));
              // "zz" is rejected, so text.primary is left at its default.
              EXPECT_EQ (t.colour (ColourRole::textPrimary), defaults.colour (ColourRole::textPrimary));
          } },
        { "v2 stops before reading surfaces",
          R"({"colors":{"text.primary":"#1234567"},"surfaces":{"surface.card":{"radius":3}}})",
          "Missing or invalid colour role: text.primary",
          [] (const Theme& t) { EXPECT_FLOAT_EQ (t.surface (SurfaceKind::surfaceCard).radius, 8.0f); } },
        { "contrast failure keeps the complete theme",
          R"({"schema":"corvel.theme.v3","id":"low","colors":{"text.primary":"#1E2B27"},"surfaces":{"surface.card":{"radius":5}}})",
          "text.primary on surface.base contrast 1.00 below 4.5",
          [] (const Theme& t)
          {
              // A contrast failure does not discard the parse: id, colours and surfaces all
              // survive. #1E2B27 equals the default surface.base (30, 43, 39), so the ratio is
              // exactly 1.00.
              EXPECT_EQ (t.id, "low");
              EXPECT_EQ (t.colour (ColourRole::textPrimary), juce::Colour (0x1e, 0x2b, 0x27));
              // The radius of 5 shows that the surfaces were read before the contrast check
              // failed.
              EXPECT_FLOAT_EQ (t.surface (SurfaceKind::surfaceCard).radius, 5.0f);
          } },
        { "a surface fill that fails step 2",
          R"({"schema":"corvel.theme.v3","surfaces":{"control.value":{"fill":"accent.primary"}}})",
          "", nullptr }, // message checked below (computed)
    };

    // All documents run through the same path; SCOPED_TRACE names the failing case.
    for (const auto& doc : documents)
    {
        SCOPED_TRACE (doc.name);
        const auto result = Theme::fromJson (doc.json);
        ASSERT_TRUE (result.has_value());
        // The last document's message contains a ratio computed from the default colours, so it is
        // compared separately after the loop.
        if (juce::String (doc.name) != "a surface fill that fails step 2")
        {
            EXPECT_EQ (result->message, doc.message);
        }
        if (doc.check)
            doc.check (result->theme);
    }

    // text.primary on the accent fill of control.value: the first rule of the surface step to fail.
    const auto result = Theme::fromJson (documents.back().json);
    // The expected text comes from the local formula applied to the defaults. It matches only if
    // the library's ratio rounds to the same two decimals.
    EXPECT_EQ (result->message, contrastMessage ("text.primary", "accent.primary", defaults.colour (ColourRole::textPrimary),
                                                 defaults.colour (ColourRole::accentPrimary), 4.5));
}

TEST (ThemeJson, SurfaceStylesAreReadOverTheirBaseAndClamped)
{
    // Mixes out-of-range numbers, unknown names, a non-object value and an unknown surface kind.
    // None of them produces a message.
    const auto result = Theme::fromJson (R"({"schema":"corvel.theme.v3","surfaces":{
        "surface.card": {"radius": 50, "stroke": -1, "midPoint": 1, "topLift": 9, "bottomShade": -3, "highlightAlpha": 0.7},
        "surface.popup": {"fill": "nope", "border": "border.focus", "shadow": "xl", "recessed": true},
        "surface.overlay": 7,
        "control.toggle": {"shadow": "sm", "fill": "surface.overlay"},
        "unknown.kind": {"radius": 1}
    }})");
    ASSERT_TRUE (result.has_value());
    EXPECT_EQ (result->message, "");
    const auto& t = result->theme;

    const auto card = t.surface (SurfaceKind::surfaceCard);
    // Each field is clamped to its range: radius 50 becomes 32, stroke -1 becomes 0, midPoint 1
    // becomes 0.95, topLift 9 becomes 0.2, bottomShade -3 becomes 0 and highlightAlpha 0.7 becomes
    // 0.6.
    EXPECT_FLOAT_EQ (card.radius, 32.0f);
    EXPECT_FLOAT_EQ (card.stroke, 0.0f);
    EXPECT_FLOAT_EQ (card.midPoint, 0.95f);
    EXPECT_FLOAT_EQ (card.topLift, 0.2f);
    EXPECT_FLOAT_EQ (card.bottomShade, 0.0f);
    EXPECT_FLOAT_EQ (card.highlightAlpha, 0.6f);
    // Fields the JSON omits keep the kind's base value.
    EXPECT_EQ (card.fill, ColourRole::surfaceRaised);

    const auto popup = t.surface (SurfaceKind::surfacePopup);
    // The unknown fill "nope" and the unknown shadow "xl" leave the base surfaceRaised and lg in
    // place, while the valid border and recessed values apply.
    EXPECT_EQ (popup.fill, ColourRole::surfaceRaised);
    EXPECT_EQ (popup.border, ColourRole::borderFocus);
    EXPECT_EQ (popup.shadow, corvel::ShadowLevel::lg);
    EXPECT_TRUE (popup.recessed);

    const auto overlay = t.surface (SurfaceKind::surfaceOverlay);
    // The value 7 is not an object, so the overlay keeps its base radius and shadow.
    EXPECT_FLOAT_EQ (overlay.radius, 8.0f);
    EXPECT_EQ (overlay.shadow, corvel::ShadowLevel::md);

    const auto toggle = t.surface (SurfaceKind::controlToggle);
    EXPECT_EQ (toggle.shadow, corvel::ShadowLevel::sm);
    EXPECT_EQ (toggle.fill, ColourRole::surfaceOverlay);

    // Values taken from the base are clamped too; a non-object value is returned untouched.
    corvel::SurfaceStyle wild;
    // An empty object still passes the base through clamping, so 99 becomes 32. A non-object
    // returns the base unchanged, still at 99.
    wild.radius = 99.0f;
    EXPECT_FLOAT_EQ (corvel::readSurfaceStyle (juce::JSON::parse ("{}"), wild).radius, 32.0f);
    EXPECT_FLOAT_EQ (corvel::readSurfaceStyle (juce::var (3), wild).radius, 99.0f);
}

TEST (ThemeJson, ContrastRulesAndTheDefaultTheme)
{
    // A passing validation leaves the message untouched.
    juce::String message = "untouched";
    EXPECT_TRUE (defaults.validateContrast (message));
    EXPECT_EQ (message, "untouched");

    EXPECT_FLOAT_EQ (corvel::relativeLuminance (juce::Colours::white), 1.0f);
    EXPECT_FLOAT_EQ (corvel::relativeLuminance (juce::Colours::black), 0.0f);
    EXPECT_NEAR (corvel::relativeLuminance (juce::Colour (0x80, 0x80, 0x80)), 0.2159f, 0.0005f);
    // 0x00ffffff is white with zero alpha, and it still has luminance 1.
    EXPECT_FLOAT_EQ (corvel::relativeLuminance (juce::Colour (0x00ffffffu)), 1.0f); // alpha ignored

    // An accent too close to a background: step 1 reports it with two and one decimals.
    auto t = Theme::createDefault();
    // This dark accent fails the first step against surface.base at the 3.0 threshold.
    t.colours[ColourRole::accentLive] = juce::Colour (0x40, 0x50, 0x55);
    EXPECT_FALSE (t.validateContrast (message));
    EXPECT_EQ (message, contrastMessage ("accent.live", "surface.base", t.colour (ColourRole::accentLive),
                                         t.colour (ColourRole::surfaceBase), 3.0));

    // Step 3: the text on the primary accent.
    auto u = Theme::createDefault();
    u.colours[ColourRole::accentPrimaryText] = juce::Colour (0x90, 0xb0, 0x00);
    EXPECT_FALSE (u.validateContrast (message));
    // Only the prefix and the suffix are pinned, so the exact ratio digits are not part of this
    // expectation.
    EXPECT_TRUE (message.startsWith ("accent.primaryText on accent.primary contrast ")) << message;
    EXPECT_TRUE (message.endsWith (" below 4.5")) << message;

    // A single rule leaves the message alone when it passes.
    message = "kept";
    // t still carries the failing accent, but a single rule checks only its own pair, and on a
    // pass it leaves the message as it was.
    EXPECT_TRUE (t.checkContrast (ColourRole::textPrimary, ColourRole::surfacePanel, 4.5f, message));
    EXPECT_EQ (message, "kept");
}

TEST (ThemeJson, LegacyDetection)
{
    // Detection needs a JSON object holding a known legacy key. Malformed text, an array and the
    // unknown key bgSurface2 all fail, while the key's value type does not matter.
    EXPECT_FALSE (corvel::isLegacyThemeJson ("{ not json"));
    EXPECT_FALSE (corvel::isLegacyThemeJson (R"([{"bgGround":"#000000"}])"));
    EXPECT_FALSE (corvel::isLegacyThemeJson (R"({"bgSurface2":"#000000"})"));
    EXPECT_TRUE (corvel::isLegacyThemeJson (R"({"bgGround":"#000000"})"));
    EXPECT_TRUE (corvel::isLegacyThemeJson (R"({"bgSurface":1})"));
    EXPECT_TRUE (corvel::isLegacyThemeJson (R"({"accentPrimary":"x"})"));
}

TEST (ThemeJson, LegacyMigrationWritesVersionTwo)
{
    // Pre-set so the test can show that a successful migration clears it.
    juce::String error = "stale";
    const auto text = corvel::migrateLegacyThemeJson (
        R"({"bgGround":"#102030","accentModRing":"aabbcc","accentLive":"#11223344","textPrimary":"#FFF"})", &error);
    EXPECT_EQ (error, "");
    // The output is written as single-line JSON.
    EXPECT_FALSE (text.containsChar ('\n'));

    const auto json = juce::JSON::parse (text);
    ASSERT_TRUE (json.isObject());
    auto* object = json.getDynamicObject();
    const auto& props = object->getProperties();
    // The five keys come in order: schema first, colors last, with id, displayName and variant
    // between them.
    ASSERT_EQ (props.size(), 5);
    EXPECT_EQ (props.getName (0).toString(), "schema");
    EXPECT_EQ (props.getName (4).toString(), "colors");
    EXPECT_EQ (json["schema"].toString(), "corvel.theme.v2");
    // Without id or displayName in the input, the fixed names "migrated" and "Migrated Theme" are
    // written, with a dark variant.
    EXPECT_EQ (json["id"].toString(), "migrated");
    EXPECT_EQ (json["displayName"].toString(), "Migrated Theme");
    EXPECT_EQ (json["variant"].toString(), "dark");

    const auto colours = json["colors"];
    ASSERT_TRUE (colours.isObject());
    const auto& entries = colours.getDynamicObject()->getProperties();
    // Twenty-one roles are written; surface.lifted, text.inactive and control.fillInactive are
    // left out.
    EXPECT_EQ (entries.size(), 21);
    EXPECT_EQ (entries.getName (0).toString(), "surface.base");
    EXPECT_EQ (entries.getName (16).toString(), "indicator.modulation");
    EXPECT_EQ (entries.getName (20).toString(), "semantic.error");
    EXPECT_FALSE (entries.contains ("surface.lifted"));
    EXPECT_FALSE (entries.contains ("text.inactive"));
    EXPECT_FALSE (entries.contains ("control.fillInactive"));

    EXPECT_EQ (colours["surface.base"].toString(), "#102030");
    // accentModRing fills both accent.secondary and accent.modRing. The value is written in upper
    // case with a '#' added.
    EXPECT_EQ (colours["accent.secondary"].toString(), "#AABBCC");
    EXPECT_EQ (colours["accent.modRing"].toString(), "#AABBCC");
    // Values with other than six digits are dropped and the role's default is written instead.
    EXPECT_EQ (colours["accent.live"].toString(), "#FF3C76");  // eight digits: ignored
    EXPECT_EQ (colours["text.primary"].toString(), "#F7F5DD"); // three digits: ignored
    EXPECT_EQ (colours["accent.primary"].toString(), "#C8F500");

    // The migrated text reads back through the version 2 reader.
    const auto read = Theme::fromJson (text);
    EXPECT_EQ (read->theme.colour (ColourRole::surfaceBase), juce::Colour (0x10, 0x20, 0x30));
    EXPECT_EQ (read->theme.colour (ColourRole::accentModRing), juce::Colour (0xaa, 0xbb, 0xcc));
    EXPECT_EQ (read->theme.id, "migrated");
}

TEST (ThemeJson, LegacyMigrationCarriesNamesAndReportsNonObjects)
{
    // id and displayName are carried over; bgSurface maps to surface.raised.
    const auto text = corvel::migrateLegacyThemeJson (R"({"bgSurface":"#000000","id":"old","displayName":"Old One"})");
    const auto json = juce::JSON::parse (text);
    EXPECT_EQ (json["id"].toString(), "old");
    EXPECT_EQ (json["displayName"].toString(), "Old One");
    EXPECT_EQ (json["colors"]["surface.raised"].toString(), "#000000");

    juce::String error;
    // A non-object input gives an empty result, with the error stored only when a pointer is
    // supplied.
    EXPECT_EQ (corvel::migrateLegacyThemeJson ("[]", &error), "");
    EXPECT_EQ (error, "Theme v1 must be a JSON object.");
    EXPECT_EQ (corvel::migrateLegacyThemeJson ("nonsense"), ""); // no place for the error: no crash
}

TEST (ThemeJson, SchemaReadersRejectNonObjectsThemselves)
{
    // The schema readers check for an object themselves and return a plain theme with empty tables
    // and a message naming their own version.
    const auto v3 = corvel::parseThemeV3 ("[]");
    EXPECT_EQ (v3.message, "Theme v3 must be a JSON object.");
    EXPECT_TRUE (v3.theme.colours.empty());
    const auto v2 = corvel::parseThemeV2 ("\"text\"");
    EXPECT_EQ (v2.message, "Theme v2 must be a JSON object.");
    EXPECT_TRUE (v2.theme.surfaces.empty());
}
