/*
 * Checks a theme palette against fixed thresholds and records every failure instead of stopping at
 * the first. validatePalette drives a local Checker once per pair: WCAG contrast for text,
 * borders, marks and sources on surfaces and controls, and OKLab distance between sources and
 * between the warning colours and the accent. Each failing pair is stored with its token names
 * joined by " on " or " vs ", the measured value and the threshold. finish then turns the
 * collected list into the ok flag and a summary.
 */
#include "ui/theme/PaletteValidation.h"

#include "ui/theme/Oklab.h"

namespace vantrel::ui::theme
{
namespace
{
// The sources occupy thirteen consecutive palette entries starting at 24, that is 24 to 36.
constexpr int firstSource = 24, numSources = 13;

class Checker
{
public:
    // Holds the palette by reference, so the palette must outlive the Checker.
    explicit Checker (const ThemePalette& p) : palette (p) {}

    void contrast (const char* foreground, const char* background, double minimum)
    {
        const auto ratio = contrastRatio (palette[foreground], palette[background]);
        if (ratio >= minimum)
            return;
        const auto pair = juce::String (foreground) + " on " + background;
        // A passing pair adds nothing; a ratio of 2.5 against a minimum of 3.0 reads "X on Y
        // contrast 2.50 below 3.0".
        add (pair, pair + " contrast " + juce::String::formatted ("%.2f", ratio) + " below "
                       + juce::String::formatted ("%.1f", minimum),
             ratio, minimum);
    }

    void distance (const char* first, const char* second, double minimum)
    {
        const auto d = oklabDistance (palette[first], palette[second]);
        if (d >= minimum)
            return;
        add (juce::String (first) + " vs " + second,
             juce::String (first) + " and " + second + " perceptual distance " + juce::String::formatted ("%.3f", d)
                 + " below " + juce::String::formatted ("%.3f", minimum),
             d, minimum);
    }

    PaletteValidationReport finish()
    {
        // Only the first recorded issue is quoted, so the order of checks decides which failure
        // the summary shows: three issues give that message followed by " (3 issues)", one gives "
        // (1 issue)".
        report.ok = report.issues.empty();
        if (report.ok)
            report.summary = "Theme palette passed validation.";
        else
        {
            const auto count = static_cast<int> (report.issues.size());
            report.summary = report.issues.front().message + " (" + juce::String (count) + " issue"
                             + (count > 1 ? "s" : "") + ")";
        }
        return report;
    }

private:
    void add (const juce::String& pair, const juce::String& message, double value, double threshold)
    {
        report.issues.push_back ({ pair, message, static_cast<float> (value), static_cast<float> (threshold) });
    }

    const ThemePalette& palette;
    PaletteValidationReport report;
};
} // namespace

PaletteValidationReport validatePalette (const ThemePalette& palette)
{
    Checker check (palette);

    static const char* const surfaces[] = { "bg.ground", "bg.surface", "bg.surface2", "bg.surface3", "bg.panel" };
    static const char* const marks[] = { "border.focus", "accent.primary", "accent.display", "accent.brand",
                                         "accent.modRing", "accent.ember", "accent.live", "semantic.warn",
                                         "semantic.error" };
    // Text must reach 4.5 on all five surfaces; bg.surface3 is then skipped for the hairline
    // border, the marks and the sources, which are checked at 2.0 or 3.0 on the other four.
    for (const auto* surface : surfaces)
    {
        check.contrast ("text.primary", surface, 4.5);
        check.contrast ("text.secondary", surface, 4.5);
        if (juce::String (surface) == "bg.surface3")
            continue;
        check.contrast ("border.hair", surface, 2.0);
        for (const auto* mark : marks)
            check.contrast (mark, surface, 3.0);
        for (int s = 0; s < numSources; ++s)
            check.contrast (paletteTokenName (firstSource + s), surface, 3.0);
    }

    check.contrast ("accent.primaryText", "accent.selection", 4.5);
    check.contrast ("control.text", "control.fill", 4.5);
    check.contrast ("control.text", "control.fillActive", 4.5);
    check.contrast ("control.border", "control.fill", 2.0);
    check.contrast ("control.borderHover", "control.fill", 3.0);
    check.contrast ("control.value", "control.fill", 3.0);

    // Each unordered pair of sources is checked once, 78 pairs for thirteen sources, and any two
    // closer than 0.03 in OKLab fail.
    for (int a = 0; a < numSources; ++a)
        for (int b = a + 1; b < numSources; ++b)
            check.distance (paletteTokenName (firstSource + a), paletteTokenName (firstSource + b), 0.03);

    // Warning and error must each stand 0.05 apart from the accent.
    check.distance ("semantic.error", "accent.primary", 0.05);
    check.distance ("semantic.warn", "accent.primary", 0.05);
    return check.finish();
}
} // namespace vantrel::ui::theme
