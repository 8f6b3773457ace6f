#include "ui/theme/PaletteGenerator.h"

#include "ui/theme/Oklab.h"

namespace vantrel::ui::theme
{
namespace
{
enum Kind : int
{
    accentItself = 0,
    relativeHue = 1,  // (L, C) at the accent's hue + offset
    absoluteHue = 2,  // (L, C, h)
    fromAccent = 3    // L = p3 * accent L when p3 > 0, else L; C = min (C, accent C * p4) when C > 0, else accent C * p4
};

struct Recipe
{
    int kind;
    double L, C, h, p3, p4;
};

using RecipeTable = std::array<Recipe, numPaletteColours>;

constexpr RecipeTable darkRecipe { {
    { relativeHue, 0.275, 0.018, 55, 0, 0 },    { relativeHue, 0.29, 0.028, 85, 0, 0 },
    { relativeHue, 0.345, 0.036, 90, 0, 0 },    { relativeHue, 0.355, 0.04, 92, 0, 0 },
    { relativeHue, 0.19, 0.014, 35, 0, 0 },     { relativeHue, 0.6, 0.055, 95, 0, 0 },
    { relativeHue, 0.939, 0.211, -1, 0, 0 },    { relativeHue, 0.966, 0.032, -18, 0, 0 },
    { relativeHue, 0.88, 0.026, 55, 0, 0 },     { relativeHue, 0.86, 0.03, 85, 0, 0 },
    { relativeHue, 0.78, 0.022, 95, 0, 0 },     { relativeHue, 0.815, 0.018, 95, 0, 0 },
    { accentItself, 0, 0, 0, 0, 0 },            { fromAccent, 0, 0, 0, 0.82, 0.76 },
    { relativeHue, 0.96, 0.161, -6, 0, 0 },     { accentItself, 0, 0, 0, 0, 0 },
    { relativeHue, 0.939, 0.211, -1, 0, 0 },    { relativeHue, 0.251, 0.064, 4, 0, 0 },
    { relativeHue, 0.756, 0.137, 120, 0, 0 },   { relativeHue, 0.978, 0.018, 75, 0, 0 },
    { relativeHue, 0.724, 0.187, -73, 0, 0 },   { relativeHue, 0.666, 0.23, -113, 0, 0 },
    { relativeHue, 0.818, 0.153, -49, 0, 0 },   { relativeHue, 0.696, 0.195, -103, 0, 0 },
    { relativeHue, 0.966, 0.032, -18, 0, 0 },   { relativeHue, 0.77, 0.04, 95, 0, 0 },
    { relativeHue, 0.81, 0.136, 99, 0, 0 },     { relativeHue, 0.734, 0.202, -135, 0, 0 },
    { fromAccent, 0, 0, 0, 0.82, 0.76 },        { relativeHue, 0.769, 0.121, 131, 0, 0 },
    { relativeHue, 0.73, 0.166, 178, 0, 0 },    { relativeHue, 0.83, 0.115, 60, 0, 0 },
    { relativeHue, 0.86, 0.085, 30, 0, 0 },     { relativeHue, 0.82, 0.135, 200, 0, 0 },
    { relativeHue, 0.81, 0.155, 235, 0, 0 },    { relativeHue, 0.84, 0.13, -90, 0, 0 },
    { relativeHue, 0.815, 0.155, -55, 0, 0 },   { relativeHue, 0.265, 0.036, 90, 0, 0 },
    { relativeHue, 0.275, 0.018, 90, 0, 0 },    { relativeHue, 0.325, 0.052, 80, 0, 0 },
    { relativeHue, 0.62, 0.06, 95, 0, 0 },      { relativeHue, 0.69, 0.05, 100, 0, 0 },
    { relativeHue, 0.966, 0.032, -18, 0, 0 },   { fromAccent, 0, 0, 0, 0.82, 0.76 },
} };

constexpr RecipeTable lightRecipe { {
    { relativeHue, 0.982, 0.005, 60, 0, 0 },    { relativeHue, 0.936, 0.009, 72, 0, 0 },
    { relativeHue, 0.876, 0.013, 84, 0, 0 },    { relativeHue, 0.89, 0.016, 88, 0, 0 },
    { relativeHue, 0.992, 0.004, 38, 0, 0 },    { relativeHue, 0.59, 0.03, 94, 0, 0 },
    { fromAccent, 0.455, 0.11, 0, 0, 0.62 },    { relativeHue, 0.185, 0.018, 70, 0, 0 },
    { relativeHue, 0.325, 0.018, 78, 0, 0 },    { relativeHue, 0.455, 0.017, 84, 0, 0 },
    { relativeHue, 0.64, 0.012, 94, 0, 0 },     { relativeHue, 0.555, 0.012, 94, 0, 0 },
    { fromAccent, 0.49, 0.125, 0, 0, 0.7 },     { fromAccent, 0.38, 0.095, 0, 0, 0.54 },
    { relativeHue, 0.17, 0.024, 55, 0, 0 },     { fromAccent, 0.42, 0.105, -10, 0, 0.64 },
    { fromAccent, 0.455, 0.11, 0, 0, 0.62 },    { relativeHue, 0.89, 0.04, 4, 0, 0 },
    { relativeHue, 0.5, 0.095, 120, 0, 0 },     { relativeHue, 0.155, 0.016, 65, 0, 0 },
    { relativeHue, 0.52, 0.125, -73, 0, 0 },    { relativeHue, 0.5, 0.135, -113, 0, 0 },
    { absoluteHue, 0.535, 0.105, 72, 0, 0 },    { absoluteHue, 0.455, 0.135, 24, 0, 0 },
    { relativeHue, 0.185, 0.018, 70, 0, 0 },    { relativeHue, 0.39, 0.035, 95, 0, 0 },
    { relativeHue, 0.47, 0.085, 99, 0, 0 },     { relativeHue, 0.5, 0.125, -135, 0, 0 },
    { fromAccent, 0.38, 0.095, 0, 0, 0.54 },    { relativeHue, 0.475, 0.085, 131, 0, 0 },
    { relativeHue, 0.48, 0.095, 178, 0, 0 },    { relativeHue, 0.45, 0.08, 60, 0, 0 },
    { relativeHue, 0.43, 0.06, 30, 0, 0 },      { relativeHue, 0.455, 0.095, 200, 0, 0 },
    { relativeHue, 0.445, 0.11, 235, 0, 0 },    { relativeHue, 0.46, 0.09, -90, 0, 0 },
    { relativeHue, 0.445, 0.11, -55, 0, 0 },    { relativeHue, 0.876, 0.013, 84, 0, 0 },
    { relativeHue, 0.905, 0.0065, 84, 0, 0 },   { relativeHue, 0.82, 0.026, 80, 0, 0 },
    { relativeHue, 0.545, 0.035, 95, 0, 0 },    { relativeHue, 0.455, 0.05, 100, 0, 0 },
    { relativeHue, 0.185, 0.018, 70, 0, 0 },    { fromAccent, 0.38, 0.095, 0, 0, 0.54 },
} };

juce::Colour colourOf (const Recipe& row, juce::Colour accent, const Oklch& a)
{
    switch (row.kind)
    {
        case accentItself: return accent;
        case absoluteHue: return colourFromOklch ({ row.L, row.C, row.h });
        case fromAccent:
        {
            const auto L = row.p3 > 0.0 ? row.p3 * a.L : row.L;
            const auto C = row.C > 0.0 ? std::min (row.C, a.C * row.p4) : a.C * row.p4;
            return colourFromOklch ({ L, C, a.h + row.h });
        }
        default: break;
    }
    return colourFromOklch ({ row.L, row.C, a.h + row.h });
}
} // namespace

ThemePalette generatedPalette (juce::Colour accent, bool dark)
{
    accent = accent.withAlpha (static_cast<juce::uint8> (255));
    const auto lch = oklchFromColour (accent);
    const auto& recipe = dark ? darkRecipe : lightRecipe;
    ThemePalette palette;
    for (int i = 0; i < numPaletteColours; ++i)
        palette[i] = colourOf (recipe[static_cast<size_t> (i)], accent, lch);
    return palette;
}

PaletteValidationReport generatePalette (juce::Colour accent, bool dark)
{
    const auto palette = generatedPalette (accent, dark);
    auto report = validatePalette (palette);
    writeTokens (palette);
    return report;
}

juce::String writeCustomThemeJson (juce::Colour accent)
{
    auto* accentObject = new juce::DynamicObject();
    accentObject->setProperty ("primary", "#" + accent.toDisplayString (false).toLowerCase());
    auto* document = new juce::DynamicObject();
    document->setProperty ("schema", "vantrel.customTheme.v1");
    document->setProperty ("name", "Custom");
    document->setProperty ("accent", juce::var (accentObject));
    return juce::JSON::toString (juce::var (document), true, 15);
}
} // namespace vantrel::ui::theme
