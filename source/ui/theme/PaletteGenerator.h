#pragma once

#include "ui/theme/PaletteValidation.h"
#include "ui/theme/ThemePalette.h"

#include <optional>

namespace vantrel::ui::theme
{
/** The whole palette grown from one accent colour for the dark or light appearance: every row
    takes a fixed OKLCH lightness and chroma at a hue relative to the accent's (or the accent
    itself), so every hue gets the same structure. */
ThemePalette generatedPalette (juce::Colour accent, bool dark);

/** The tokens the generator grows in the accent's own hue (the accent family): border.focus,
    accent.primary, accent.display, accent.primaryText, accent.brand, accent.hero, accent.selection,
    source.lfo and control.value. */
bool growsFromTheAccent (int entry) noexcept;

/** Entries of a palette (in palette order) that a theme file gives a colour. */
using NamedEntries = std::array<bool, numPaletteColours>;

/** For a palette a theme file describes in part: when the file names accent.primary, each token of
    its accent family it leaves out is grown from that accent as the generator grows it, for the
    appearance of the palette's bg.ground, instead of keeping the colour of the palette it was read
    over (the built-in lime beside the file's accent). A grown token that fails a check of the
    validation (on the file's surfaces) moves in lightness, keeping its hue and chroma, to the
    nearest that passes. Named tokens stay as they are. */
void growUnnamedAccentFamily (ThemePalette& palette, const NamedEntries& named);

/** The accent itself when the palettes it grows pass the validation in both appearances; else the
    nearest accent of its hue and chroma whose lightness makes them pass; nothing when none does. */
std::optional<juce::Colour> readableAccent (juce::Colour accent);

/** generatedPalette, written to the tokens whatever its validation says; returns the validation. */
PaletteValidationReport generatePalette (juce::Colour accent, bool dark);

/** The one-line custom-theme document for the accent:
    {"schema":"vantrel.customTheme.v1","name":"Custom","accent":{"primary":"#rrggbb"}}. */
juce::String writeCustomThemeJson (juce::Colour accent);
} // namespace vantrel::ui::theme
