#pragma once

#include "ui/theme/ThemePalette.h"

#include <vector>

namespace vantrel::ui::theme
{
struct PaletteIssue
{
    juce::String pair;    // "text.primary on bg.ground" or "source.lfo vs source.dcwA"
    juce::String message;
    float value = 0.0f;
    float threshold = 0.0f;
};

struct PaletteValidationReport
{
    bool ok = true;
    juce::String summary; // "Theme palette passed validation." or the first issue with the count
    std::vector<PaletteIssue> issues;
};

/** Readability and distinctness of a palette: text, borders, accents and sources against the
    surfaces (WCAG contrast), the control colours against their fills, the 13 modulation sources
    apart from each other and the two semantic colours apart from the accent (OKLab distance). */
PaletteValidationReport validatePalette (const ThemePalette& palette);
} // namespace vantrel::ui::theme
