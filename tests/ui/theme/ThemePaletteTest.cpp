/*
 * Tests the built-in theme palettes through the shared theme fixture. Selecting a theme by id and
 * by light or dark mode replaces the current palette, whose tokens are read by name through
 * currentPalette() and as fields of ui::tokens(). The cases check spot colours and validation for
 * each listed theme, the rules that derive per-control colours from a few control tokens, lookups
 * from token name to colour and back, and adjustPalette's brightness and contrast shifts measured
 * in Oklab lightness. Each case selects a theme before it reads or changes tokens, since
 * adjustments and direct edits act on whatever palette is selected.
 */
#include "ui/theme/ThemeFixture.h"

#include "ui/theme/BuiltInThemes.h"
#include "ui/theme/Oklab.h"
#include "ui/theme/PaletteValidation.h"

namespace vantrel::test
{
namespace
{
using namespace ui::theme;

// Reads a token by its dotted name from whichever palette is currently selected.
juce::Colour token (const char* name) { return currentPalette()[name]; }
} // namespace

using ThemePaletteTest = ThemeFixture;

TEST_F (ThemePaletteTest, EveryBuiltInPalettePassesAndDerivesItsControlColours)
{
    // One spot check: a theme id, its dark or light variant, one token name and its expected RGB
    // value.
    struct Probe
    {
        const char* id;
        bool dark;
        const char* tokenName;
        juce::uint32 value;
    };
    // Every theme id appears twice, once dark and once light, each with a different token, so both
    // variants of each theme get selected and validated.
    const Probe probes[] = {
        { "dark", true, "accent.primary", 0xC8F500 },         { "dark", false, "text.primary", 0x091515 },
        { "candyShell", true, "bg.ground", 0x180A02 },        { "candyShell", false, "source.macro2", 0x8A2A38 },
        { "phaseMatrix", true, "indicator.modulation", 0xFFF4FE }, { "phaseMatrix", false, "accent.ember", 0xB85010 },
        { "puttyTerminal", true, "control.value", 0x00CC55 }, { "puttyTerminal", false, "semantic.error", 0x881820 },
        { "graphiteBloom", true, "source.dcwB", 0x70C3DE },   { "graphiteBloom", false, "bg.ground", 0xF4F8F7 },
        { "tolveyBox", true, "text.inactive", 0xB7C5CC },     { "tolveyBox", false, "control.fillInactive", 0xDBE1E2 },
    };
    for (const auto& probe : probes)
    {
        // Labels any failure inside the loop with the theme id and mode, for example "tolveyBox
        // light".
        SCOPED_TRACE (juce::String (probe.id) + (probe.dark ? " dark" : " light"));
        ASSERT_TRUE (selectBuiltInTheme (probe.id, probe.dark));
        EXPECT_EQ (token (probe.tokenName), rgb (probe.value)) << probe.tokenName;
        // Validation runs on the palette just selected, so each of the twelve variants must pass
        // on its own.
        EXPECT_EQ (validatePalette (currentPalette()).summary, "Theme palette passed validation.");

        const auto& t = ui::tokens();
        // Value, toggle and dropdown backgrounds are control.fill at alpha 184, 194 and 199; the
        // button background is the opaque fill itself.
        EXPECT_EQ (t.controlValueBg, t.controlFill.withAlpha (static_cast<juce::uint8> (184)));
        EXPECT_EQ (t.controlToggleBg, t.controlFill.withAlpha (static_cast<juce::uint8> (194)));
        EXPECT_EQ (t.controlDropdownBg, t.controlFill.withAlpha (static_cast<juce::uint8> (199)));
        EXPECT_EQ (t.controlButtonBg, t.controlFill);
        for (const auto& active : { t.controlValueBgActive, t.controlToggleBgActive, t.controlDropdownBgActive, t.controlButtonBgActive })
            EXPECT_EQ (active, t.controlFillActive);
        for (const auto& border : { t.controlValueBorder, t.controlToggleBorder, t.controlDropdownBorder, t.controlButtonBorder })
            EXPECT_EQ (border, t.controlBorder);
        EXPECT_EQ (t.controlValueMark, t.controlValue);
        EXPECT_EQ (t.controlToggleMark, t.accentPrimary);
        EXPECT_EQ (t.controlDropdownMark, t.controlText);
        EXPECT_EQ (t.controlButtonMark, t.accentPrimary);
    }

    // The light graphite values the settings page shows as its example.
    selectBuiltInTheme ("graphiteBloom", false);
    // The top byte of 0xB8D0DFDA is 0xB8 = 184, the alpha used for value backgrounds above.
    EXPECT_EQ (ui::tokens().controlValueBg, juce::Colour (0xB8D0DFDAu));
}

TEST_F (ThemePaletteTest, UntitledIsTheFirstRowAndOtherIdsChangeNothing)
{
    selectBuiltInTheme ("phaseMatrix", true);
    const auto before = currentPalette().colours;
    // Ids are matched case-sensitively and unknown ids are rejected; the palette stays as
    // phaseMatrix left it.
    EXPECT_FALSE (selectBuiltInTheme ("Dark", true));
    EXPECT_FALSE (selectBuiltInTheme ("custom", true));
    EXPECT_EQ (currentPalette().colours, before);

    ASSERT_TRUE (selectBuiltInTheme ("untitled", false));
    EXPECT_EQ (token ("bg.ground"), rgb (0xF6FAF9));
    EXPECT_STREQ (builtInThemeAt (0).id, "dark");
    EXPECT_STREQ (builtInThemeAt (0).displayName, "Vantrel");
}

TEST_F (ThemePaletteTest, TokensByNameAndNamesByColour)
{
    selectBuiltInTheme ("dark", true);
    const auto fallback = juce::Colour (0xff123456);
    EXPECT_EQ (colourFor ("bg.surface2", fallback), rgb (0x33373D));
    EXPECT_EQ (colourFor ("control.valueBg", fallback), rgb (0x0D2A2F).withAlpha (static_cast<juce::uint8> (184)));
    EXPECT_EQ (colourFor ("transparent", fallback), juce::Colours::transparentBlack);
    for (const auto* unserved : { "source.lfo", "bg.surface3", "text.inactive", "indicator.modulation",
                                  "control.fillInactive", "Text.primary", "" })
        EXPECT_EQ (colourFor (unserved, fallback), fallback) << unserved;

    // Shared colours name the first token of the list: text before control, accent before marks.
    ui::tokens().controlText = ui::tokens().textPrimary;
    EXPECT_EQ (tokenNameFor (ui::tokens().textPrimary), "text.primary");
    EXPECT_EQ (tokenNameFor (rgb (0xC8F500)), "accent.primary");
    EXPECT_EQ (tokenNameFor (ui::tokens().controlDropdownBg), "control.dropdownBg");
    EXPECT_EQ (tokenNameFor (juce::Colours::transparentBlack), "transparent");
    EXPECT_EQ (tokenNameFor (rgb (0x3FB8D9)), ""); // source.lfo is not served
}

TEST_F (ThemePaletteTest, BrightnessAndContrastAdjustment)
{
    selectBuiltInTheme ("dark", true);
    // A copy of the unadjusted dark palette, used below as the reference for every comparison.
    const auto table = currentPalette();

    // The test expects shifts this small to leave every colour exactly as it was.
    adjustPalette (0.00005f, 1.0f);
    adjustPalette (0.0f, 1.00005f);
    EXPECT_EQ (currentPalette().colours, table.colours);

    const auto lightness = [] (juce::Colour c) { return oklabFromColour (c).L; };

    adjustPalette (-0.1f, 1.0f);
    for (const auto* name : { "bg.ground", "bg.surface", "bg.surface2", "bg.surface3", "bg.panel", "border.hair",
                              "control.fill", "control.fillActive", "control.border", "control.borderHover" })
        EXPECT_NEAR (lightness (token (name)), std::max (0.0, lightness (table[name]) - 0.1), 0.012) << name;
    // Brightness leaves accents, sources, focus, text and control marks untouched.
    for (const auto* kept : { "accent.primary", "source.lfo", "border.focus", "text.primary", "control.text", "control.value" })
        EXPECT_EQ (token (kept), table[kept]) << kept;
    // The derived value background follows the darkened control.fill rather than keeping the old
    // one.
    EXPECT_EQ (ui::tokens().controlValueBg, token ("control.fill").withAlpha (static_cast<juce::uint8> (184)));

    // Reselecting restores the built-in colours, so the contrast step starts from the table values
    // and not from the darkened palette.
    selectBuiltInTheme ("dark", true);
    adjustPalette (0.0f, 0.8f);
    const auto surfaceL = lightness (table["bg.surface"]);
    for (const auto* name : { "text.primary", "text.secondary", "text.tertiary", "text.disabled" })
        EXPECT_NEAR (lightness (token (name)), surfaceL + (lightness (table[name]) - surfaceL) * 0.8, 0.006) << name;
    // bg.surface is the pivot of the contrast change and keeps its colour.
    EXPECT_EQ (token ("bg.surface"), table["bg.surface"]);

    // Raising contrast spreads the text colours while text.primary stays readable on bg.surface ...
    selectBuiltInTheme ("dark", true);
    adjustPalette (0.0f, 1.2f);
    EXPECT_GE (contrastRatio (token ("text.primary"), token ("bg.surface")), 4.5);
    // The ratio of the new to the old lightness distance from bg.surface, which should equal the
    // contrast factor 1.2.
    const auto spread = (lightness (token ("text.secondary")) - surfaceL) / (lightness (table["text.secondary"]) - surfaceL);
    EXPECT_NEAR (spread, 1.2, 0.01);

    // ... and a text.primary already below 4.5:1 gets no factor above 1 at all.
    selectBuiltInTheme ("dark", true);
    // A low-contrast text.primary set directly on the tokens, so the palette below is the
    // reference for this case.
    ui::tokens().textPrimary = rgb (0x50555B);
    const auto unreadable = currentPalette();
    adjustPalette (0.0f, 1.2f);
    for (const auto* name : { "text.primary", "text.secondary", "text.tertiary", "text.disabled" })
        EXPECT_EQ (token (name), unreadable[name]) << name;
}
} // namespace vantrel::test
