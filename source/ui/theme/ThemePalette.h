#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <utility>

/*  The theme engine's view of the process-wide token palette (ui/TokenPalette.h): a theme is 44
    colours in a fixed order; writing one rewrites the theme variables of `tokens()` and derives
    the control colours again. Every operation runs on the message thread. */
namespace vantrel::ui::theme
{
constexpr int numPaletteColours = 44;

/** The 44 theme colours in palette order (bg.ground first, control.value last). */
struct ThemePalette
{
    std::array<juce::Colour, numPaletteColours> colours;

    juce::Colour& operator[] (int entry) noexcept { return colours[static_cast<size_t> (entry)]; }
    const juce::Colour& operator[] (int entry) const noexcept { return colours[static_cast<size_t> (entry)]; }
    juce::Colour& operator[] (const char* tokenName) noexcept;
    const juce::Colour& operator[] (const char* tokenName) const noexcept;
};

/** A palette as 0x00RRGGBB words in palette order, as the built-in themes store it. */
using PaletteWords = std::array<juce::uint32, numPaletteColours>;

/** The dotted token name of a palette entry ("bg.ground" ... "control.value"). */
const char* paletteTokenName (int entry) noexcept;

/** The palette entry of a token name, or -1. */
int paletteEntryOf (const juce::String& tokenName) noexcept;

/** The 44 theme colours as the token palette holds them now. */
ThemePalette currentPalette();

/** Writes the 44 theme colours, then derives the 16 control colours from them; afterwards every
    product look and feel takes the new colours. */
void writeTokens (const ThemePalette& palette);

/** The words as opaque colours, written with writeTokens. */
void applyPalette (const PaletteWords& words);

/** The current colour of one of the 43 tokens that components may be bound to by name (the theme
    tokens but bg.surface3, text.inactive, indicator.modulation, control.fillInactive and the
    sources, plus the 16 control colours), or transparent black for "transparent"; the fallback
    for every other name. */
juce::Colour colourFor (const juce::String& tokenName, juce::Colour fallback);

/** The first of those 43 tokens whose current colour equals the colour exactly; "transparent"
    for transparent black; empty when none does. */
juce::String tokenNameFor (juce::Colour colour);

/** The user's brightness and contrast, applied to the current palette in place: brightness moves
    the surfaces, borders and control bases in OKLab lightness; contrast spreads or pulls the text
    colours around bg.surface (above 1 only as far as text.primary keeps 4.5:1 on it). Brightness
    within 0.0001 of 0 and contrast within 0.0001 of 1 change nothing. */
void adjustPalette (float brightness, float contrast);

/** The lightest and the darkest the editor paints its ground of this colour: lifted at the centre,
    shaded towards the corners. */
std::pair<juce::Colour, juce::Colour> groundShades (juce::Colour ground);

/** The shades of a value control's fill bg.surface2 that the text rule below keeps texts readable
    on: 10 % towards white and 10 % towards black. */
std::pair<juce::Colour, juce::Colour> controlShades (juce::Colour surface2);

/** The fill of a hovered command: the palette's bg.surface2 a step towards the end of the scale its
    texts are on (lighter under light texts, darker under dark ones), which is one of the shades
    the text rule keeps texts readable on. */
juce::Colour hoveredCommandFill (const ThemePalette& palette);

/** Keeps the texts that controls draw readable on the surfaces they sit on: text.primary,
    text.secondary and indicator.modulation at 4.5:1 at least, text.tertiary and text.disabled at
    3:1 on bg.surface and on bg.surface2 with the shading of value controls (10 % towards white and
    towards black). First a token short of its ratio moves in OKLab lightness, keeping its hue, by
    the least that reaches the ratio (towards black or white, whichever side can reach it). Then the
    flat fill of off and inactive panels and controls, control.fillInactive, when text.primary and
    text.secondary (4.5:1) or text.tertiary and text.disabled (3:1) cannot read on it, moves in OKLab
    lightness away from them by the least that lets them. accent.brand, the wordmark's colour, keeps
    4.5:1 in the same way on bg.ground as the editor shades it. Colours that have their ratio stay
    exactly as they are. */
void keepTextsReadable();
} // namespace vantrel::ui::theme
