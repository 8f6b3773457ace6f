/*
 * Checks the palette generator against the shipped palettes and its own colour rules. For the
 * default accent, the generated dark and light palettes are compared colour by colour with the
 * start-up tokens and with the first built-in row's light palette. Other cases sweep accents
 * around the hue circle to check that warning and error keep their hues and their distance from
 * the accent. They also check that an unreadable accent is lightened until both modes validate,
 * that an out-of-gamut OKLCH colour gives up only chroma, and that a custom theme is written as
 * one-line JSON.
 */
#include "ui/theme/ThemeFixture.h"

#include "ui/theme/BuiltInThemes.h"
#include "ui/theme/Oklab.h"
#include "ui/theme/PaletteGenerator.h"

namespace vantrel::test
{
namespace
{
using namespace ui::theme;

// Rows whose themePaletteEntry is negative have no place in a ThemePalette and are skipped. The
// rest are read through their member pointer, so only tokens that belong to the palette take part
// in a comparison.
ThemePalette paletteOf (const ui::TokenPalette& tokens)
{
    ThemePalette palette;
    for (int i = 0; i < ui::TokenPalette::numRows; ++i)
        if (const auto& row = ui::TokenPalette::rows()[i]; row.themePaletteEntry >= 0)
            palette[row.themePaletteEntry] = tokens.*(row.colour);
    return palette;
}

// Compares display strings with alpha, so a difference in alpha alone fails too, and each failure
// is labelled with the token's name.
void expectSamePalette (const ThemePalette& actual, const ThemePalette& expected)
{
    for (int i = 0; i < numPaletteColours; ++i)
        EXPECT_EQ (actual[i].toDisplayString (true), expected[i].toDisplayString (true)) << paletteTokenName (i);
}
} // namespace

using PaletteGenerator = ThemeFixture;

TEST_F (PaletteGenerator, DefaultAccentGivesTheStartUpAndTheDarkRowsLightPalette)
{
    const juce::Colour accent (200, 245, 0);
    expectSamePalette (generatedPalette (accent, true), paletteOf (ui::TokenPalette::startUp()));

    // The expected light palette is the first built-in row's stored values, turned into colours by
    // rgb.
    ThemePalette light;
    for (int i = 0; i < numPaletteColours; ++i)
        light[i] = rgb (builtInThemeAt (0).lightPalette[static_cast<size_t> (i)]);
    expectSamePalette (generatedPalette (accent, false), light);

    // Writing it derives the control colours too.
    generatePalette (juce::Colour (58, 154, 255), true);
    EXPECT_EQ (ui::tokens().accentPrimary, juce::Colour (58, 154, 255));
    EXPECT_EQ (ui::tokens().controlToggleMark, juce::Colour (58, 154, 255));
}

TEST_F (PaletteGenerator, WarningsAndErrorsStayWarmAndApartFromTheAccent)
{
    // A warning toast must never look like a success one (the accent): whatever the accent, the
    // warning stays amber and the error red, apart from the accent and from each other. The
    // accents: every hue the settings panel's slider gives, and ones sitting on the warm colours.
    std::vector<juce::Colour> accents;
    const auto sliderAccent = oklchFromColour (juce::Colour (200, 245, 0));
    // Thirty-six accents, hue 0 to 350 in steps of 10, each at the default accent's lightness and
    // chroma.
    for (int hue = 0; hue < 360; hue += 10)
        accents.push_back (colourFromOklch ({ sliderAccent.L, sliderAccent.C, (double) hue }));
    for (const auto dark : { true, false })
        for (const auto* token : { "semantic.warn", "semantic.error" })
            accents.push_back (generatedPalette (juce::Colour (200, 245, 0), dark)[token]);
    for (const auto word : { 0xff000000u, 0xffffffffu, 0xff808080u, 0xffff7a1au, 0xffe0245eu, 0xfff5c211u, 0xff3a9affu })
        accents.push_back (juce::Colour (word));

    const auto hueWithin = [] (juce::Colour colour, double from, double to)
    {
        const auto lch = oklchFromColour (colour);
        // The chroma floor keeps a near-grey colour, whose hue says little, from passing as amber
        // or red.
        return lch.C > 0.08 && lch.h >= from && lch.h <= to;
    };
    for (const auto dark : { true, false })
        for (const auto accent : accents)
        {
            SCOPED_TRACE ((dark ? "dark " : "light ") + accent.toDisplayString (false));
            const auto palette = generatedPalette (accent, dark);
            const auto warn = palette["semantic.warn"], error = palette["semantic.error"];
            EXPECT_TRUE (hueWithin (warn, 55.0, 95.0)) << "amber warning " << oklchFromColour (warn).h;
            EXPECT_TRUE (hueWithin (error, 10.0, 40.0)) << "red error " << oklchFromColour (error).h;
            EXPECT_GE (oklabDistance (warn, palette["accent.primary"]), 0.08);
            EXPECT_GE (oklabDistance (error, palette["accent.primary"]), 0.08);
            // Each of the three pairs among warning, error and accent must be at least 0.08 apart
            // in OKLab.
            EXPECT_GE (oklabDistance (warn, error), 0.08);
            const auto report = validatePalette (palette);
            // Any validation issue naming a semantic colour fails the case, even when the hue and
            // distance checks above hold.
            for (const auto& issue : report.issues)
                EXPECT_FALSE (issue.pair.startsWith ("semantic.")) << issue.message;
        }
}

TEST_F (PaletteGenerator, AnUnreadableAccentMovesInLightnessUntilItsPalettesPass)
{
    // The slider's accents pass as they are; black, a deep blue and a dark grey become light
    // enough, keeping their hue.
    const auto sliderAccent = oklchFromColour (juce::Colour (200, 245, 0));
    for (int hue = 0; hue < 360; hue += 10)
    {
        const auto accent = colourFromOklch ({ sliderAccent.L, sliderAccent.C, (double) hue });
        EXPECT_EQ (readableAccent (accent), std::optional (accent)) << hue;
    }
    for (const auto word : { 0xff000000u, 0xff000040u, 0xff202020u })
    {
        const juce::Colour accent (word);
        SCOPED_TRACE (accent.toDisplayString (false));
        // Precondition: the accent's dark palette must fail as given, or the move below would
        // prove nothing.
        ASSERT_FALSE (validatePalette (generatedPalette (accent, true)).ok);
        const auto moved = readableAccent (accent);
        ASSERT_TRUE (moved.has_value());
        EXPECT_TRUE (validatePalette (generatedPalette (*moved, true)).ok);
        EXPECT_TRUE (validatePalette (generatedPalette (*moved, false)).ok);
        const auto from = oklchFromColour (accent), to = oklchFromColour (*moved);
        EXPECT_GT (to.L, from.L);
        // Hue is compared only when the original chroma exceeds 0.02, since a near-grey's hue is
        // unstable and may shift freely.
        if (from.C > 0.02)
        {
            EXPECT_NEAR (to.h, from.h, 2.0);
        }
    }
}

TEST_F (PaletteGenerator, OutOfGamutChromaShrinksKeepingLightnessAndHue)
{
    const Oklch wanted { 0.9, 0.4, 140.0 }; // far beyond what sRGB shows at that lightness
    const auto colour = colourFromOklch (wanted);
    const auto got = oklchFromColour (colour);
    EXPECT_NEAR (got.L, 0.9, 0.01);
    EXPECT_NEAR (got.h, 140.0, 1.5);
    EXPECT_LT (got.C, 0.4);
}

TEST_F (PaletteGenerator, CustomThemeDocument)
{
    const auto text = writeCustomThemeJson (juce::Colour (58, 154, 255));
    EXPECT_FALSE (text.containsChar ('\n'));
    // Both sides are parsed and written again in compact form, so the comparison ignores how the
    // text is spaced while still checking each key and value.
    const auto expected = juce::JSON::parse (R"({"schema":"vantrel.customTheme.v1","name":"Custom","accent":{"primary":"#3a9aff"}})");
    EXPECT_EQ (juce::JSON::toString (juce::JSON::parse (text), true), juce::JSON::toString (expected, true));
}
} // namespace vantrel::test
