#include "ui/theme/ThemeFixture.h"

#include "ui/theme/BuiltInThemes.h"
#include "ui/theme/Oklab.h"
#include "ui/theme/PaletteGenerator.h"

namespace vantrel::test
{
namespace
{
using namespace ui::theme;

ThemePalette paletteOf (const ui::TokenPalette& tokens)
{
    ThemePalette palette;
    for (int i = 0; i < ui::TokenPalette::numRows; ++i)
        if (const auto& row = ui::TokenPalette::rows()[i]; row.themePaletteEntry >= 0)
            palette[row.themePaletteEntry] = tokens.*(row.colour);
    return palette;
}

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

    ThemePalette light;
    for (int i = 0; i < numPaletteColours; ++i)
        light[i] = rgb (builtInThemeAt (0).lightPalette[static_cast<size_t> (i)]);
    expectSamePalette (generatedPalette (accent, false), light);

    // Writing it derives the control colours too.
    generatePalette (juce::Colour (58, 154, 255), true);
    EXPECT_EQ (ui::tokens().accentPrimary, juce::Colour (58, 154, 255));
    EXPECT_EQ (ui::tokens().controlToggleMark, juce::Colour (58, 154, 255));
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
    const auto expected = juce::JSON::parse (R"({"schema":"vantrel.customTheme.v1","name":"Custom","accent":{"primary":"#3a9aff"}})");
    EXPECT_EQ (juce::JSON::toString (juce::JSON::parse (text), true), juce::JSON::toString (expected, true));
}
} // namespace vantrel::test
