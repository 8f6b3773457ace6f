/*
 * Checks the shared token palette's row table against a literal list of expected names and
 * colours, in table order, and checks how the rows split into theme, control and fixed kinds. Each
 * row pairs a name with a pointer to a colour member, so the tests read a palette copy through
 * that pointer. The second test then edits a copy and re-derives its control colours to see which
 * ones follow their bases.
 */
#include <gtest/gtest.h>

#include "ui/TokenPalette.h"

#include <set>

using vantrel::ui::TokenPalette;

namespace
{
// One expected row: the name must match the table's row name exactly, and each of the four
// channels is compared on its own.
struct StartUpValue
{
    const char* name;
    // Channels run 0 to 255; 184 is the alpha the second test expects of control.valueBg, since
    // 0.72 × 255 = 183.6.
    int r, g, b, a;
};

// All 65 variables with their start-up values, in start-up order.
const StartUpValue startUpValues[] = {
    { "bg.ground", 30, 43, 39, 255 },          { "bg.surface", 26, 47, 50, 255 },
    { "bg.surface2", 34, 62, 68, 255 },        { "bg.surface3", 33, 65, 73, 255 },
    { "bg.panel", 15, 22, 17, 255 },           { "border.hair", 89, 137, 150, 255 },
    { "border.focus", 215, 255, 56, 255 },     { "text.primary", 247, 245, 221, 255 },
    { "text.secondary", 198, 221, 215, 255 },  { "text.tertiary", 187, 215, 219, 255 },
    { "text.disabled", 168, 187, 193, 255 },   { "text.inactive", 182, 198, 202, 255 },
    { "accent.primary", 200, 245, 0, 255 },    { "accent.display", 154, 187, 41, 255 },
    { "accent.primaryText", 236, 255, 122, 255 }, { "accent.brand", 200, 245, 0, 255 },
    { "accent.hero", 215, 255, 56, 255 },      { "accent.selection", 26, 39, 0, 255 },
    { "accent.modRing", 85, 185, 255, 255 },   { "accent.ember", 255, 122, 25, 255 },
    { "accent.live", 255, 60, 118, 255 },      { "indicator.modulation", 235, 252, 252, 255 },
    { "semantic.warn", 255, 178, 62, 255 },    { "semantic.error", 255, 94, 107, 255 },
    { "debugGridLine", 124, 216, 255, 255 },   { "debugGridSubLine", 245, 82, 181, 255 },
    { "debugGridFill", 255, 213, 177, 255 },   { "debugGridLabel", 242, 244, 232, 255 },
    { "source.velocity", 247, 245, 221, 255 }, { "source.keyTrack", 152, 187, 197, 255 },
    { "source.modWheel", 57, 212, 254, 255 },  { "source.aftertouch", 255, 106, 193, 255 },
    { "source.lfo", 154, 187, 41, 255 },       { "source.dcwA", 123, 184, 255, 255 },
    { "source.dcwB", 185, 140, 255, 255 },     { "source.filterEnv", 98, 224, 205, 255 },
    { "source.ampEnv", 167, 226, 182, 255 },   { "source.macro1", 237, 166, 248, 255 },
    { "source.macro2", 255, 160, 194, 255 },   { "source.macro3", 255, 182, 166, 255 },
    { "source.macro4", 255, 175, 83, 255 },    { "control.fill", 13, 42, 47, 255 },
    { "control.fillInactive", 29, 42, 45, 255 }, { "control.fillActive", 6, 60, 63, 255 },
    { "control.border", 91, 143, 158, 255 },   { "control.borderHover", 121, 163, 178, 255 },
    { "control.text", 247, 245, 221, 255 },    { "control.value", 154, 187, 41, 255 },
    { "transparentFill", 0, 0, 0, 0 },         { "control.valueBg", 13, 42, 47, 184 },
    { "control.valueBgActive", 6, 60, 63, 255 }, { "control.valueBorder", 91, 143, 158, 255 },
    { "control.valueMark", 154, 187, 41, 255 }, { "control.toggleBg", 13, 42, 47, 194 },
    { "control.toggleBgActive", 6, 60, 63, 255 }, { "control.toggleBorder", 91, 143, 158, 255 },
    { "control.toggleMark", 200, 245, 0, 255 }, { "control.dropdownBg", 13, 42, 47, 199 },
    { "control.dropdownBgActive", 6, 60, 63, 255 }, { "control.dropdownBorder", 91, 143, 158, 255 },
    { "control.dropdownMark", 247, 245, 221, 255 }, { "control.buttonBg", 13, 42, 47, 255 },
    { "control.buttonBgActive", 6, 60, 63, 255 }, { "control.buttonBorder", 91, 143, 158, 255 },
    { "control.buttonMark", 200, 245, 0, 255 },
};
} // namespace

// Walks the table in its own order, so a reordered, renamed or recoloured row fails here.
TEST (TokenPalette, StartUpValuesInOrder)
{
    // The count is checked at compile time, so adding or removing a row without updating the list
    // stops the build instead of indexing past the array.
    static_assert (std::size (startUpValues) == TokenPalette::numRows);
    TokenPalette fresh = vantrel::ui::tokens(); // tests that apply a theme put the palette back
    for (int i = 0; i < TokenPalette::numRows; ++i)
    {
        const auto& row = TokenPalette::rows()[i];
        const auto& e = startUpValues[i];
        EXPECT_STREQ (row.name, e.name);
        // row.colour is a pointer to a colour member; applied to the copy, it yields the colour
        // the palette starts with.
        const auto c = fresh.*(row.colour);
        EXPECT_EQ (c.getRed(), e.r) << e.name;
        EXPECT_EQ (c.getGreen(), e.g) << e.name;
        EXPECT_EQ (c.getBlue(), e.b) << e.name;
        EXPECT_EQ (c.getAlpha(), e.a) << e.name;
    }
}

TEST (TokenPalette, ThemeEntriesAndControlRule)
{
    // A set drops duplicates, so a size equal to the theme count means no two theme rows share an
    // entry.
    std::set<int> entries;
    int theme = 0, control = 0, fixed = 0;
    for (int i = 0; i < TokenPalette::numRows; ++i)
    {
        const auto& row = TokenPalette::rows()[i];
        switch (row.kind)
        {
            case TokenPalette::Kind::theme: ++theme; entries.insert (row.themePaletteEntry); break;
            case TokenPalette::Kind::control: ++control; break;
            case TokenPalette::Kind::fixed: ++fixed; break;
        }
    }
    // 44 + 16 + 5 = 65, the whole table, so every row falls under exactly one of the three counted
    // kinds.
    EXPECT_EQ (theme, 44);
    EXPECT_EQ (control, 16);
    EXPECT_EQ (fixed, 5);
    EXPECT_EQ (entries.size(), 44u);
    EXPECT_EQ (*entries.rbegin(), 43);
    // Row and entry numbers differ here, so the entry must be read from the row rather than taken
    // from its index.
    EXPECT_EQ (TokenPalette::rows()[21].themePaletteEntry, 19); // indicator.modulation

    // Copies are separate variables, and the control colours follow their bases on re-derivation.
    TokenPalette p = vantrel::ui::tokens();
    // Only the base changes; accentBrand, which starts with the same colour, keeps it, so the two
    // are separate members.
    p.accentPrimary = juce::Colours::red;
    EXPECT_EQ (p.accentBrand, juce::Colour (200, 245, 0));
    p.controlFill = juce::Colour (10, 20, 30);
    // Until this call the control colours still hold values from the old bases; afterwards both
    // marks take accentPrimary, and the backgrounds take controlFill, the value background at
    // alpha 0.72.
    p.deriveControlColours();
    EXPECT_EQ (p.controlToggleMark, juce::Colours::red);
    EXPECT_EQ (p.controlButtonMark, juce::Colours::red);
    EXPECT_EQ (p.controlValueBg, juce::Colour (10, 20, 30).withAlpha (0.72f));
    EXPECT_EQ (p.controlButtonBg, juce::Colour (10, 20, 30));
    // debugGridLine and transparentFill keep their start-up values through the re-derivation.
    EXPECT_EQ (p.debugGridLine, juce::Colour (124, 216, 255));
    EXPECT_EQ (p.transparentFill.getAlpha(), 0);
}
