/*
 * Grows a whole theme palette from one accent colour by reading a recipe table for the appearance
 * row by row into OKLCH colours, then moves the warning and error colours in lightness when the
 * accent crowds them. The same generator serves three other paths: filling in the accent family a
 * partial theme file leaves out, searching for an accent whose dark and light palettes both pass
 * validatePalette, and writing a generated palette to the tokens. The searches share
 * nearestAcceptedLightness, which walks lightness in steps of 0.01 and asks a callback, usually
 * one that runs the full validation, whether to stop.
 */
#include "ui/theme/PaletteGenerator.h"

#include "ui/theme/Oklab.h"

#include <algorithm>
#include <vector>

namespace vantrel::ui::theme
{
namespace
{
enum Kind : int
{
    accentItself = 0,
    relativeHue = 1,  // (L, C) at the accent's hue + offset
    absoluteHue = 2,  // (L, C, h)
    fromAccent = 3,   // L = p3 * accent L when p3 > 0, else L; C = min (C, accent C * p4) when C > 0, else accent C * p4
    warmHue = 4       // (L, C) at the product accent's hue + offset, whatever the accent
};

// One palette row; L, C and h are read according to kind, and p3 and p4 only by fromAccent. Row i
// of a table gives palette entry i.
struct Recipe
{
    int kind;
    double L, C, h, p3, p4;
};

using RecipeTable = std::array<Recipe, numPaletteColours>;

// Dark appearance rows in palette order; hue offsets are added to the accent's hue, so every
// accent yields the same lightness and chroma structure.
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
    { warmHue, 0.818, 0.153, -49, 0, 0 },       { warmHue, 0.696, 0.195, -103, 0, 0 },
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

// Light appearance rows; rows 22 and 23 use absoluteHue here, fixing the warning and error hues
// outright, where the dark table turns them from the product accent's hue.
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

const juce::Colour productAccent (200, 245, 0);

Oklch rowColour (const Recipe& row, const Oklch& a)
{
    // Warnings and errors keep the amber and red they have beside the product's own accent: turned
    // with a blue or cyan accent they would come out cyan or green, the colour of success.
    static const auto productHue = oklchFromColour (productAccent).h;
    switch (row.kind)
    {
        case absoluteHue: return { row.L, row.C, row.h };
        case warmHue: return { row.L, row.C, productHue + row.h };
        case fromAccent:
            // Dark row {p3 0.82, p4 0.76} with an accent at L 0.9 and C 0.2 gives L 0.738 and C
            // 0.152; light row {L 0.455, C 0.11, p4 0.62} gives L 0.455 and C = min (0.11, 0.124)
            // = 0.11.
            return { row.p3 > 0.0 ? row.p3 * a.L : row.L, row.C > 0.0 ? std::min (row.C, a.C * row.p4) : a.C * row.p4,
                     a.h + row.h };
        default: break;
    }
    // relativeHue and any unknown kind: fixed lightness and chroma at the accent's hue plus the
    // offset, which oklabFromOklch wraps back into range.
    return { row.L, row.C, a.h + row.h };
}

juce::Colour colourOf (const Recipe& row, juce::Colour accent, const Oklch& a)
{
    switch (row.kind)
    {
        // The accent passes through byte for byte, avoiding the rounding of an OKLCH round trip.
        case accentItself: return accent;
        default: break;
    }
    // colourFromOklch may lower the chroma to fit sRGB, so a row's C is an upper bound, not a
    // guarantee.
    return colourFromOklch (rowColour (row, a));
}

constexpr int warnEntry = 22, errorEntry = 23; // semantic.warn and semantic.error in palette order

/** The colour at the nearest lightness that `accepts`, trying steps of 0.01 to either side in
    turn (firstSide's first), keeping chroma and hue; nothing when no step up to maxSteps does. */
template <typename Accepts>
std::optional<juce::Colour> nearestAcceptedLightness (const Oklch& start, double firstSide, int maxSteps, Accepts&& accepts)
{
    // With firstSide 1 this tries start.L + 0.01, then - 0.01, then ±0.02 and so on. start.L
    // itself is never tried, lightness outside 0..1 is skipped, and at most 2 × maxSteps
    // candidates are tested. The colour returned may carry less chroma than start.C when
    // colourFromOklch has to cut it.
    for (int step = 1; step <= maxSteps; ++step)
        for (const auto side : { firstSide, -firstSide })
            if (const auto L = start.L + side * 0.01 * step; L >= 0.0 && L <= 1.0)
                if (const auto colour = colourFromOklch ({ L, start.C, start.h }); accepts (colour))
                    return colour;
    return std::nullopt;
}

/** Whether a warning or error colour reads as itself: apart from the accent (the colour of
    success) and from the other one by more than the validation asks, and as legible on the
    surfaces as every other mark. */
bool standsApart (const ThemePalette& palette, int entry, juce::Colour colour)
{
    // Wider than the 0.05 the validation asks between these colours and the accent, so a moved
    // colour passes with room to spare; the four surfaces are those the validation checks marks
    // on.
    constexpr double margin = 0.08;
    const auto other = entry == warnEntry ? errorEntry : warnEntry;
    if (oklabDistance (colour, palette["accent.primary"]) < margin || oklabDistance (colour, palette[other]) < margin)
        return false;
    for (const auto* surface : { "bg.ground", "bg.surface", "bg.surface2", "bg.panel" })
        if (contrastRatio (colour, palette[surface]) < 3.0)
            return false;
    return true;
}

/** An accent near a warning or error colour (an amber or red one) moves that colour's lightness,
    never its hue, until the two tell apart; towards more contrast with the surfaces first. */
void keepWarningsApart (ThemePalette& palette, const RecipeTable& recipe, const Oklch& accent, bool dark)
{
    // Warn is settled before error, so error is then tested against the warn colour as already
    // moved. Dark palettes try lighter first and light ones darker, up to 0.4 away; when nothing
    // passes, the colour keeps its recipe value.
    for (const auto entry : { warnEntry, errorEntry })
        if (! standsApart (palette, entry, palette[entry]))
            if (const auto moved = nearestAcceptedLightness (rowColour (recipe[static_cast<size_t> (entry)], accent), dark ? 1.0 : -1.0, 40,
                                                             [&] (juce::Colour c) { return standsApart (palette, entry, c); }))
                palette[entry] = *moved;
}
} // namespace

bool growsFromTheAccent (int entry) noexcept
{
    // Built once, on the first call, from token names; an entry outside this set is never replaced
    // by growUnnamedAccentFamily.
    static const int family[] = { paletteEntryOf ("border.focus"),     paletteEntryOf ("accent.primary"),
                                  paletteEntryOf ("accent.display"),   paletteEntryOf ("accent.primaryText"),
                                  paletteEntryOf ("accent.brand"),     paletteEntryOf ("accent.hero"),
                                  paletteEntryOf ("accent.selection"), paletteEntryOf ("source.lfo"),
                                  paletteEntryOf ("control.value") };
    return std::find (std::begin (family), std::end (family), entry) != std::end (family);
}

void growUnnamedAccentFamily (ThemePalette& palette, const NamedEntries& named)
{
    const auto accentEntry = paletteEntryOf ("accent.primary");
    // Without a named accent, the palette's accent is the one it was read over, so its family is
    // left as it is.
    if (! named[static_cast<size_t> (accentEntry)])
        return;

    // The appearance follows the file's ground colour: OKLab lightness below 0.6 counts as dark.
    const bool dark = oklabFromColour (palette["bg.ground"]).L < 0.6;
    const auto grown = generatedPalette (palette[accentEntry], dark);
    std::vector<int> entries;
    for (int i = 0; i < numPaletteColours; ++i)
        if (growsFromTheAccent (i) && ! named[static_cast<size_t> (i)])
        {
            palette[i] = grown[i];
            entries.push_back (i);
        }

    // A check names its tokens whole ("accent.display on bg.panel", "source.lfo vs source.dcwA").
    const auto passes = [&palette] (int entry)
    {
        // Reruns the whole validation on the current palette and fails the entry when any issue's
        // pair, split at spaces, holds its name as a whole word, so a token whose name merely
        // starts with it does not match.
        const juce::String name (paletteTokenName (entry));
        for (const auto& issue : validatePalette (palette).issues)
            if (juce::StringArray::fromTokens (issue.pair, " ", {}).contains (name))
                return false;
        return true;
    };
    // Entries are repaired in family order, and each later check sees the colours earlier entries
    // were moved to.
    for (const auto entry : entries)
        if (! passes (entry))
        {
            const auto start = oklchFromColour (palette[entry]);
            const auto readable = nearestAcceptedLightness (start, dark ? 1.0 : -1.0, 100,
                                                            [&] (juce::Colour candidate)
                                                            {
                                                                // passes reads the palette by reference, so the
                                                                // candidate is written in for the check and the
                                                                // previous colour put back, leaving only the chosen
                                                                // colour in place afterwards.
                                                                const auto kept = palette[entry];
                                                                palette[entry] = candidate;
                                                                const bool ok = passes (entry);
                                                                palette[entry] = kept;
                                                                return ok;
                                                            });
            // When no lightness within 1.0 either way clears every issue, the grown colour stays
            // even though it fails.
            if (readable.has_value())
                palette[entry] = *readable;
        }
}

ThemePalette generatedPalette (juce::Colour accent, bool dark)
{
    // Forced opaque, so the accentItself row hands an opaque colour to the palette.
    accent = accent.withAlpha (static_cast<juce::uint8> (255));
    const auto lch = oklchFromColour (accent);
    const auto& recipe = dark ? darkRecipe : lightRecipe;
    ThemePalette palette;
    for (int i = 0; i < numPaletteColours; ++i)
        palette[i] = colourOf (recipe[static_cast<size_t> (i)], accent, lch);
    // Runs only after every row exists, because standsApart reads the accent and surface entries.
    keepWarningsApart (palette, recipe, lch, dark);
    return palette;
}

std::optional<juce::Colour> readableAccent (juce::Colour accent)
{
    accent = accent.withAlpha (static_cast<juce::uint8> (255));
    // A candidate must pass in both appearances, so each test grows and validates two full
    // palettes.
    const auto passes = [] (juce::Colour candidate)
    { return validatePalette (generatedPalette (candidate, true)).ok && validatePalette (generatedPalette (candidate, false)).ok; };
    if (passes (accent))
        return accent;
    // Searches lighter first, up to 100 steps of 0.01 each way, with the accent's own chroma and
    // hue.
    return nearestAcceptedLightness (oklchFromColour (accent), 1.0, 100, passes);
}

PaletteValidationReport generatePalette (juce::Colour accent, bool dark)
{
    const auto palette = generatedPalette (accent, dark);
    auto report = validatePalette (palette);
    // Written even when the report lists issues; the caller gets the report to act on.
    writeTokens (palette);
    return report;
}

juce::String writeCustomThemeJson (juce::Colour accent)
{
    // The DynamicObjects are handed to juce::var, which holds them by reference count and frees
    // them with the document.
    auto* accentObject = new juce::DynamicObject();
    // toDisplayString (false) gives six hex digits without alpha, lowercased here behind a '#'.
    accentObject->setProperty ("primary", "#" + accent.toDisplayString (false).toLowerCase());
    auto* document = new juce::DynamicObject();
    document->setProperty ("schema", "vantrel.customTheme.v1");
    document->setProperty ("name", "Custom");
    document->setProperty ("accent", juce::var (accentObject));
    // true keeps the whole document on one line.
    return juce::JSON::toString (juce::var (document), true, 15);
}
} // namespace vantrel::ui::theme
