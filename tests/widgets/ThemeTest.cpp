/*
 * Tests the Theme value type: fallback lookups on an empty theme, the built-in default tables,
 * name/id round trips, the process-wide current theme and move semantics. colour() and surface()
 * fall back to the built-in defaults when a table lacks an entry, while shadow() falls back to an
 * all-zero transparent shadow. Theme::current() is one object whose contents the harness's
 * ScopedTheme replaces in place and restores at the end of its scope.
 */
#include "corvel/widgets/Theme.h"
#include "widgets/harness/Render.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using corvel::ColourRole;
using corvel::ShadowLevel;
using corvel::SurfaceKind;
using corvel::Theme;

TEST (Theme, PlainConstructedThemeFallsBackToTheDefault)
{
    // A default-constructed theme has empty tables; every lookup goes through the fallback path.
    const Theme plain;
    const auto defaults = Theme::createDefault();
    EXPECT_EQ (plain.id, "corvel.dark");
    EXPECT_EQ (plain.displayName, "Corvel Dark");
    EXPECT_TRUE (plain.dark);
    EXPECT_TRUE (plain.colours.empty() && plain.shadows.empty() && plain.surfaces.empty());

    for (int i = 0; i < corvel::numColourRoles; ++i)
        EXPECT_EQ (plain.colour (ColourRole (i)), defaults.colour (ColourRole (i))) << i;

    for (int i = 0; i < corvel::numSurfaceKinds; ++i)
    {
        const auto a = plain.surface (SurfaceKind (i));
        const auto b = defaults.surface (SurfaceKind (i));
        EXPECT_EQ (a.fill, b.fill);
        EXPECT_EQ (a.border, b.border);
        EXPECT_EQ (a.shadow, b.shadow);
        EXPECT_FLOAT_EQ (a.radius, b.radius);
        EXPECT_FLOAT_EQ (a.topLift, b.topLift);
        EXPECT_EQ (a.recessed, b.recessed);
    }

    // Four shadow levels. Missing shadows are all-zero rather than the default table's values,
    // e.g. lg would otherwise have radius 28.
    for (int i = 0; i < 4; ++i)
    {
        const auto s = plain.shadow (ShadowLevel (i));
        EXPECT_EQ (s.colour, juce::Colours::transparentBlack);
        EXPECT_EQ (s.radius, 0);
        EXPECT_EQ (s.offset, juce::Point<int>());
        EXPECT_FLOAT_EQ (s.opacity, 0.0f);
    }

    // Ids outside the enumerations get a fixed harmless answer.
    EXPECT_EQ (plain.colour (ColourRole (24)), juce::Colours::transparentBlack);
    // Out-of-range kind 15 answers with the appCanvas style.
    EXPECT_EQ (plain.surface (SurfaceKind (15)).fill, defaults.surface (SurfaceKind::appCanvas).fill);
}

TEST (Theme, DefaultThemeHoldsTheBuiltInTables)
{
    const auto t = Theme::createDefault();
    // The default theme holds 24 colours, 4 shadows and 15 surfaces.
    EXPECT_EQ (t.colours.size(), 24u);
    EXPECT_EQ (t.shadows.size(), 4u);
    EXPECT_EQ (t.surfaces.size(), 15u);

    EXPECT_EQ (t.colour (ColourRole::surfaceBase), juce::Colour (30, 43, 39));
    EXPECT_EQ (t.colour (ColourRole::accentPrimary), juce::Colour (200, 245, 0));
    EXPECT_EQ (t.colour (ColourRole::semanticError), juce::Colour (255, 94, 107));

    const auto lg = t.shadow (ShadowLevel::lg);
    EXPECT_EQ (lg.colour, juce::Colours::black);
    EXPECT_EQ (lg.radius, 28);
    EXPECT_EQ (lg.offset, juce::Point<int> (0, 12));
    EXPECT_FLOAT_EQ (lg.opacity, 0.28f);

    const auto popup = t.surface (SurfaceKind::surfacePopup);
    EXPECT_EQ (popup.fill, ColourRole::surfaceRaised);
    EXPECT_EQ (popup.shadow, ShadowLevel::lg);
    EXPECT_FLOAT_EQ (popup.radius, 8.0f);

    EXPECT_EQ (t.surface (SurfaceKind::surfaceControlActive).border, ColourRole::borderFocus);
    EXPECT_EQ (t.surface (SurfaceKind::surfaceCard).border, ColourRole::borderSubtle);
    EXPECT_TRUE (t.surface (SurfaceKind::surfaceDisplayWell).recessed);
    EXPECT_FLOAT_EQ (t.surface (SurfaceKind::controlValue).midPoint, 0.42f);
}

TEST (Theme, RoleAndKindKeysRoundTrip)
{
    EXPECT_EQ (corvel::colourRoleName (ColourRole::semanticError), "semantic.error");
    // Ids outside 0..23 have no name and map to the empty string.
    EXPECT_EQ (corvel::colourRoleName (ColourRole (24)), "");
    EXPECT_EQ (corvel::colourRoleName (ColourRole (-1)), "");

    for (int i = 0; i < corvel::numColourRoles; ++i)
        EXPECT_EQ (corvel::colourRoleFromName (corvel::colourRoleName (ColourRole (i))), ColourRole (i));
    for (int i = 0; i < corvel::numSurfaceKinds; ++i)
        EXPECT_EQ (corvel::surfaceKindFromName (corvel::surfaceKindName (SurfaceKind (i))), SurfaceKind (i));

    // Name lookup is case-sensitive.
    EXPECT_FALSE (corvel::colourRoleFromName ("Surface.base").has_value());
    EXPECT_EQ (corvel::surfaceKindName (SurfaceKind::surfaceOverlay), "surface.overlay");
}

TEST (Theme, CurrentThemeStartsAsTheDefaultAndFollowsReplace)
{
    auto& current = Theme::current();
    EXPECT_EQ (current.id, "corvel.dark");
    EXPECT_EQ (current.displayName, "Corvel Dark");
    EXPECT_TRUE (current.dark);
    EXPECT_EQ (current.colour (ColourRole::accentPrimary), juce::Colour (200, 245, 0));

    // Starts from a plain theme, so only the entries set here are present. surface() returns a
    // copy of the fallback, which is edited and then stored.
    Theme t;
    t.id = "test.light";
    t.displayName = "Test Light";
    t.dark = false;
    t.colours[ColourRole::accentPrimary] = juce::Colours::red;
    t.shadows[ShadowLevel::sm] = { juce::Colours::blue, 4, { 1, 1 }, 0.5f };
    auto card = t.surface (SurfaceKind::surfaceCard);
    card.radius = 3.0f;
    t.surfaces[SurfaceKind::surfaceCard] = card;

    {
        // ScopedTheme swaps contents into the same object that current() returns, so a reference
        // taken earlier sees the new theme.
        widgets_test::ScopedTheme scoped (t);
        EXPECT_EQ (&Theme::current(), &current);
        EXPECT_EQ (current.id, "test.light");
        EXPECT_EQ (current.displayName, "Test Light");
        EXPECT_FALSE (current.dark);
        EXPECT_EQ (current.colour (ColourRole::accentPrimary), juce::Colours::red);
        EXPECT_EQ (current.shadow (ShadowLevel::sm).colour, juce::Colours::blue);
        // The replacement does not merge with the previous current theme.
        EXPECT_EQ (current.shadow (ShadowLevel::lg).radius, 0); // not in t
        EXPECT_FLOAT_EQ (current.surface (SurfaceKind::surfaceCard).radius, 3.0f);
    }

    // The scope's end restores the previous contents.
    EXPECT_EQ (current.id, "corvel.dark");
}

TEST (Theme, MovingLeavesTheSourceEmpty)
{
    auto a = Theme::createDefault();
    Theme b (std::move (a));
    // The test requires a move to empty the source's strings and tables, not just to leave them in
    // a valid state.
    EXPECT_TRUE (a.id.isEmpty() && a.displayName.isEmpty());
    EXPECT_TRUE (a.colours.empty() && a.shadows.empty() && a.surfaces.empty());
    EXPECT_EQ (b.colours.size(), 24u);

    Theme c;
    c = std::move (b);
    EXPECT_TRUE (b.colours.empty() && b.id.isEmpty());
    EXPECT_EQ (c.surfaces.size(), 15u);
}

TEST (Theme, CurrentIsOneObjectForEveryThread)
{
    // The OpenGL render thread paints too: every thread must reach the same, fully built theme.
    std::vector<std::thread> threads;
    // Each thread writes only its own slot, and the main thread reads the slots after join, so
    // nothing is shared while the threads run.
    std::vector<const Theme*> seen (8, nullptr);
    std::vector<juce::Colour> accents (8);
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back ([&, i]
                              {
                                  seen[i] = &Theme::current();
                                  accents[i] = seen[i]->colour (ColourRole::accentPrimary);
                              });
    for (auto& t : threads)
        t.join();

    for (size_t i = 0; i < seen.size(); ++i)
    {
        EXPECT_EQ (seen[i], &Theme::current());
        // This expects no test to have left a replacement theme installed.
        EXPECT_EQ (accents[i], juce::Colour (200, 245, 0));
    }
}
