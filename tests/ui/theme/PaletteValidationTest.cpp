// Palette validation at its thresholds: on generated palettes, each checked colour is moved until
// it sits one step of 8-bit colour either side of its limit; above it the palette passes, below it
// the palette is refused with that pair's message and nothing else.

#include "ui/theme/Oklab.h"
#include "ui/theme/PaletteGenerator.h"
#include "ui/theme/PaletteValidation.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

namespace vantrel::test
{
namespace
{
using namespace ui::theme;

struct Rule
{
    juce::String moved;                 // the colour that is moved (named first in a message)
    std::vector<juce::String> against;  // what the rule checks it against
    double limit;
    bool contrast;                      // WCAG contrast, else OKLab distance
};

std::vector<Rule> everyRule()
{
    const std::vector<juce::String> surfaces { "bg.ground", "bg.surface", "bg.surface2", "bg.surface3", "bg.panel" };
    const std::vector<juce::String> surfacesButThird { "bg.ground", "bg.surface", "bg.surface2", "bg.panel" };
    std::vector<Rule> rules {
        { "text.primary", surfaces, 4.5, true },
        { "text.secondary", surfaces, 4.5, true },
        { "border.hair", surfacesButThird, 2.0, true },
        { "accent.primaryText", { "accent.selection" }, 4.5, true },
        { "control.text", { "control.fill", "control.fillActive" }, 4.5, true },
        { "control.border", { "control.fill" }, 2.0, true },
        { "control.borderHover", { "control.fill" }, 3.0, true },
        { "control.value", { "control.fill" }, 3.0, true },
        { "semantic.error", { "accent.primary" }, 0.05, false },
        { "semantic.warn", { "accent.primary" }, 0.05, false },
    };
    for (const auto* mark : { "border.focus", "accent.primary", "accent.display", "accent.brand", "accent.modRing",
                              "accent.ember", "accent.live", "semantic.warn", "semantic.error" })
        rules.push_back ({ mark, surfacesButThird, 3.0, true });
    constexpr int firstSource = 24, sources = 13;
    for (int a = 0; a < sources; ++a)
    {
        rules.push_back ({ paletteTokenName (firstSource + a), surfacesButThird, 3.0, true });
        for (int b = a + 1; b < sources; ++b)
            rules.push_back ({ paletteTokenName (firstSource + a), { paletteTokenName (firstSource + b) }, 0.03, false });
    }
    return rules;
}

double measure (const Rule& rule, const ThemePalette& palette, juce::Colour moved, juce::String* nearest = nullptr)
{
    double worst = 1.0e9;
    for (const auto& other : rule.against)
    {
        const auto value = rule.contrast ? contrastRatio (moved, palette[other.toRawUTF8()])
                                         : oklabDistance (moved, palette[other.toRawUTF8()]);
        if (value < worst)
        {
            worst = value;
            if (nearest != nullptr)
                *nearest = other;
        }
    }
    return worst;
}

/** The moved colour just at and just short of the limit: mixed towards the colour it comes
    nearest, the last mix that still meets the limit and the first that does not. */
std::pair<juce::Colour, juce::Colour> straddle (const Rule& rule, const ThemePalette& palette)
{
    const auto start = palette[rule.moved.toRawUTF8()];
    juce::String nearest;
    measure (rule, palette, start, &nearest);
    const auto target = palette[nearest.toRawUTF8()];
    const auto mix = [&] (double t) { return start.interpolatedWith (target, (float) t); };
    double meets = 0.0, fails = 1.0;
    for (int i = 0; i < 40; ++i)
    {
        const auto middle = (meets + fails) / 2.0;
        (measure (rule, palette, mix (middle)) >= rule.limit ? meets : fails) = middle;
    }
    return { mix (meets), mix (fails) };
}
} // namespace

TEST (PaletteValidation, EveryRuleAcceptsJustAboveItsLimitAndRefusesJustBelow)
{
    for (const auto dark : { true, false })
    {
        // Not every accent grows a palette that passes: the first of these that does.
        std::optional<ThemePalette> passing;
        for (const auto accent : { 0xff3a9affu, 0xffff7a1au, 0xff2ec27eu, 0xffb36bffu, 0xffe0245eu, 0xfff5c211u })
            if (const auto generated = generatedPalette (juce::Colour (accent), dark); ! passing && validatePalette (generated).ok)
                passing = generated;
        ASSERT_TRUE (passing.has_value()) << (dark ? "dark" : "light");
        const auto palette = *passing;
        for (const auto& rule : everyRule())
        {
            SCOPED_TRACE ((dark ? "dark: " : "light: ") + rule.moved + " against " + rule.against.front());
            ASSERT_GE (measure (rule, palette, palette[rule.moved.toRawUTF8()]), rule.limit) << "the generated palette passes";

            // A distance may be closed from either side: the side whose move brings the colour
            // near no third one.
            auto candidates = std::vector<Rule> { rule };
            if (! rule.contrast)
                candidates.push_back ({ rule.against.front(), { rule.moved }, rule.limit, false });
            ThemePalette passed, refusedPalette;
            double valueBelow = 0.0;
            juce::String nearest, problems;
            bool found = false;
            for (const auto& candidate : candidates)
            {
                const auto [above, below] = straddle (candidate, palette);
                const auto valueAbove = measure (candidate, palette, above);
                valueBelow = measure (candidate, palette, below, &nearest);
                ASSERT_GE (valueAbove, candidate.limit);
                ASSERT_LT (valueBelow, candidate.limit);
                ASSERT_LT (valueAbove - valueBelow, candidate.contrast ? 0.1 : 0.01) << "one step apart";
                passed = refusedPalette = palette;
                passed[candidate.moved.toRawUTF8()] = above;
                refusedPalette[candidate.moved.toRawUTF8()] = below;
                const auto accepted = validatePalette (passed);
                problems += candidate.moved + " moved at " + juce::String (valueAbove, 4) + ": " + accepted.summary + "; ";
                if ((found = accepted.ok))
                    break;
            }
            EXPECT_TRUE (found) << problems;

            const auto refused = validatePalette (refusedPalette);
            ASSERT_FALSE (refused.ok) << "at " << valueBelow;
            ASSERT_EQ (refused.issues.size(), 1u) << refused.summary;
            const auto& issue = refused.issues.front();
            const auto second = rule.contrast ? nearest : rule.against.front();
            const auto pair = rule.moved + (rule.contrast ? " on " : " vs ") + second;
            EXPECT_EQ (issue.pair, pair);
            EXPECT_FLOAT_EQ (issue.threshold, (float) rule.limit);
            EXPECT_FLOAT_EQ (issue.value, (float) valueBelow);
            const auto message = rule.contrast
                                     ? pair + " contrast " + juce::String::formatted ("%.2f", valueBelow) + " below "
                                           + juce::String::formatted ("%.1f", rule.limit)
                                     : rule.moved + " and " + second + " perceptual distance "
                                           + juce::String::formatted ("%.3f", valueBelow) + " below "
                                           + juce::String::formatted ("%.3f", rule.limit);
            EXPECT_EQ (issue.message, message);
            EXPECT_EQ (refused.summary, message + " (1 issue)");
        }
    }
}
} // namespace vantrel::test
