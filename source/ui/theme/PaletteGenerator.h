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

/** The accent itself when the palettes it grows pass the validation in both appearances; else the
    nearest accent of its hue and chroma whose lightness makes them pass; nothing when none does. */
std::optional<juce::Colour> readableAccent (juce::Colour accent);

/** generatedPalette, written to the tokens whatever its validation says; returns the validation. */
PaletteValidationReport generatePalette (juce::Colour accent, bool dark);

/** The one-line custom-theme document for the accent:
    {"schema":"vantrel.customTheme.v1","name":"Custom","accent":{"primary":"#rrggbb"}}. */
juce::String writeCustomThemeJson (juce::Colour accent);
} // namespace vantrel::ui::theme
