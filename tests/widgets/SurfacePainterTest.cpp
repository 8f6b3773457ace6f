/*
 * Tests for the surface-painting helpers: flat and shaped surfaces, their shadows, raised
 * gradients, recessed wells, control-surface state codes and variant styles, the light sheen,
 * focus rings, highlight frames and the fill-then-outline helper. Each test paints into an image
 * with renderPainting and samples single pixels with EXPECT_PIXEL, which takes a per-channel
 * tolerance, against probe-theme colours or blends of them. The fixture installs the probe theme
 * and switches the light off. Some tests then edit the current theme's surface styles or colours,
 * or install their own light, before painting. The control-surface tests share one rig, which
 * places a 60 x 20 control at (10, 10), and a table of state cases that each set some flags and
 * list the pixels they expect.
 */
#include "corvel/widgets/SurfacePainter.h"
#include "corvel/widgets/ThemeJson.h"
#include "widgets/harness/Render.h"

#include <gtest/gtest.h>

#include <functional>

using corvel::ColourRole;
using corvel::SurfaceKind;
using corvel::paint::ControlSurfaceState;
using corvel::paint::SurfaceVariant;
using widgets_test::blend;
using widgets_test::probeColour;
using widgets_test::renderBackground;
using widgets_test::renderPainting;

namespace
{
// Looks up the colour the probe theme gives a role, so expectations name roles rather than literal
// colours.
juce::Colour P (ColourRole role)
{
    return probeColour (role);
}

// Sums the three channels (0 to 765). Used only to say one pixel is lighter or darker than another
// where the exact colour is not pinned down.
int brightness (juce::Colour c)
{
    return c.getRed() + c.getGreen() + c.getBlue();
}

// Every TEST_F starts with the probe theme and the light off. Sheen tests stack their own
// ScopedLight on top of this one.
class SurfacePainter : public ::testing::Test
{
protected:
    widgets_test::ScopedTheme theme { widgets_test::makeProbeTheme() };
    widgets_test::ScopedLight light {}; // off
};

// Shortcut to the active theme. Tests write styles and the dark flag into it in place, and later
// painting in the same test sees those edits.
corvel::Theme& current()
{
    return corvel::Theme::current();
}
} // namespace

TEST_F (SurfacePainter, FlatSurfacesShowFillOutlineAndCorners)
{
    const juce::Rectangle<float> r (10, 10, 40, 20);

    // Only the kind is given here, so radius and outline come from the card style.
    auto img = renderPainting (60, 40, [&] (juce::Graphics& g) { corvel::paint::drawSurface (g, r, SurfaceKind::surfaceCard); });
    EXPECT_PIXEL (img, 30, 20, P (ColourRole::surfaceRaised), 1);
    EXPECT_PIXEL (img, 10, 10, renderBackground, 1); // radius 8 rounds the corner away
    EXPECT_PIXEL (img, 30, 10, P (ColourRole::surfaceRaised), 1); // stroke 0: no outline

    // With both trailing arguments at zero, the corner pixels (10, 10) and (49, 29) take the fill:
    // the shape is square-cornered and has no outline.
    img = renderPainting (60, 40, [&] (juce::Graphics& g) { corvel::paint::drawSurface (g, r, SurfaceKind::surfaceCard, 0.0f, 0.0f); });
    EXPECT_PIXEL (img, 10, 10, P (ColourRole::surfaceRaised), 1);
    EXPECT_PIXEL (img, 49, 29, P (ColourRole::surfaceRaised), 1);

    // The integer-rectangle overload with only the radius given, so the outline width comes from
    // the control style. That gives a one-pixel border on row 10 and column 10, with the fill from
    // row 11.
    img = renderPainting (60, 40, [&] (juce::Graphics& g) { corvel::paint::drawSurface (g, r.toNearestInt(), SurfaceKind::surfaceControl, 0.0f); });
    EXPECT_PIXEL (img, 30, 10, P (ColourRole::borderSubtle), 1); // stroke 1 from the style
    EXPECT_PIXEL (img, 10, 20, P (ColourRole::borderSubtle), 1);
    EXPECT_PIXEL (img, 30, 11, P (ColourRole::surfaceOverlay), 1);

    // An outline width of 2 covers rows 10 and 11, so the active fill first shows on row 12.
    img = renderPainting (60, 40, [&] (juce::Graphics& g) { corvel::paint::drawSurface (g, r, SurfaceKind::surfaceControlActive, 0.0f, 2.0f); });
    EXPECT_PIXEL (img, 30, 11, P (ColourRole::borderFocus), 1);
    EXPECT_PIXEL (img, 30, 12, P (ColourRole::accentSelection), 1);
}

TEST_F (SurfacePainter, ShadowsAreSolidGrownAndDisplacedShapes)
{
    struct Case
    {
        SurfaceKind kind;
        int spread, offset;
        float alpha;
    };
    // Each case's shadow is the body rectangle grown by spread on every side, moved down by
    // offset, and filled with black at alpha over the background.
    for (const auto& c : { Case { SurfaceKind::surfacePopup, 7, 12, 0.126f }, Case { SurfaceKind::surfaceOverlay, 4, 6, 0.099f },
                           Case { SurfaceKind::surfaceCardRaised, 2, 2, 0.081f } })
    {
        SCOPED_TRACE (corvel::surfaceKindName (c.kind).toStdString());
        const juce::Rectangle<float> r (20, 20, 40, 20);
        const auto img = renderPainting (100, 80, [&] (juce::Graphics& g) { corvel::paint::drawSurface (g, r, c.kind, 0.0f); });

        const auto shade = blend (renderBackground, juce::Colours::black, c.alpha);
        // Worked for the popup: top = 20 + 12 - 7 = 25 and height = 20 + 14 = 34, so the shadow
        // ends before row 59. Row 58 is shaded and row 59 is background.
        const int shadowBottom = 20 + c.offset - c.spread + 20 + 2 * c.spread; // exclusive
        EXPECT_PIXEL (img, 40, shadowBottom - 1, shade, 2);
        EXPECT_PIXEL (img, 40, shadowBottom - 2, shade, 2); // not blurred
        EXPECT_PIXEL (img, 40, shadowBottom, renderBackground, 1);
        // At row 38 the body does not reach left of x 20, so the grown shadow shows alone: for the
        // popup, column 13 is shaded and column 12 is background.
        EXPECT_PIXEL (img, 20 - c.spread, 38, shade, 2);
        EXPECT_PIXEL (img, 20 - c.spread - 1, 38, renderBackground, 1);
    }
}

TEST_F (SurfacePainter, ShapedFloatingSurfacesFillOutlineAndBlurTheirShadow)
{
    // A box with an arrow on top, as a call-out's bubble.
    juce::Path bubble;
    // Body spans x 40..80 and y 40..60. The triangle rises from the top edge to an apex at (60,
    // 28), so (60, 36) lies inside the arrow.
    bubble.addRectangle (40, 40, 40, 20);
    bubble.addTriangle (50, 40, 60, 28, 70, 40);
    const auto img = renderPainting (120, 120, [&] (juce::Graphics& g) { corvel::paint::drawFloatingSurface (g, bubble, SurfaceKind::surfacePopup); });

    EXPECT_PIXEL (img, 60, 50, P (ColourRole::surfaceRaised), 1);
    EXPECT_PIXEL (img, 60, 36, P (ColourRole::surfaceRaised), 1); // the arrow is body too
    // The outline is drawn inside the path: the last body column, 79, is border colour, while 77
    // is already fill.
    EXPECT_PIXEL (img, 79, 50, P (ColourRole::borderSubtle), 1);  // the style's outline, inside the shape
    EXPECT_PIXEL (img, 60, 59, P (ColourRole::borderSubtle), 1);
    EXPECT_PIXEL (img, 77, 50, P (ColourRole::surfaceRaised), 1);

    // The shadow fades out below and beside the shape with no edge of its own: no step between
    // neighbouring pixels is more than a few levels, and it has faded out where its reach ends.
    const auto reach = corvel::paint::floatingShadowReach (SurfaceKind::surfacePopup);
    // The scans below use reach as their bound, so a zero reach would check nothing.
    ASSERT_GT (reach, 0);
    // Only the red channel is read. A black shadow over a grey background darkens all channels
    // alike.
    const auto level = [&] (int x, int y) { return (int) img.getPixelAt (x, y).getRed(); };
    int darkest = 255, steepest = 0;
    // Walks down the centre column from row 61, just below the body, to the end of the reach or
    // the image edge. It tracks the darkest value and the largest step between neighbouring rows.
    for (int y = 61; y < juce::jmin (119, 60 + reach); ++y)
    {
        darkest = juce::jmin (darkest, level (60, y));
        steepest = juce::jmax (steepest, std::abs (level (60, y + 1) - level (60, y)));
    }
    // The same step check, run sideways at row 55 from just right of the body's right edge.
    for (int x = 81; x < juce::jmin (119, 80 + reach); ++x)
        steepest = juce::jmax (steepest, std::abs (level (x + 1, 55) - level (x, 55)));
    // The darkest pixel must sit more than 8 levels below the background red, which proves a
    // shadow was drawn at all.
    EXPECT_LT (darkest, (int) renderBackground.getRed() - 8) << "a shadow below the shape";
    EXPECT_LE (steepest, 4) << "the shadow ends in an edge";
    // One pixel past the reach, clamped to the last row 119, must be back to plain background.
    EXPECT_PIXEL (img, 60, juce::jmin (119, 60 + reach + 1), renderBackground, 1);
}

TEST_F (SurfacePainter, RaisedBodyIsAVerticalGradientWithATopHighlight)
{
    // The style is copied, edited and written back into the theme's surface table, so drawSurface
    // paints the card with these values.
    auto style = current().surface (SurfaceKind::surfaceCard);
    style.topLift = 0.2f;
    style.bottomShade = 0.4f;
    style.highlightAlpha = 0.5f;
    current().surfaces[SurfaceKind::surfaceCard] = style;

    const juce::Rectangle<float> r (0, 0, 20, 100);
    const auto img = renderPainting (20, 100, [&] (juce::Graphics& g) { corvel::paint::drawSurface (g, r, SurfaceKind::surfaceCard, 0.0f); });

    // Reading the expectations: the fill runs from fill.brighter(0.2) at the top edge to the plain
    // fill at row 50, half the 100-pixel height, then darkens to darker(0.4) at the bottom.
    const auto fill = P (ColourRole::surfaceRaised);
    EXPECT_PIXEL (img, 10, 50, fill, 3);
    EXPECT_PIXEL (img, 10, 99, fill.darker (0.4f), 4);
    // Pixel row 3 is sampled at its centre, 3.5, so it sits 3.5/50 of the way from the brightened
    // top colour toward the base fill.
    EXPECT_PIXEL (img, 10, 3, fill.brighter (0.2f).interpolatedWith (fill, 3.5f / 50.0f), 4);
    // The 2-pixel highlight over the top.
    const auto highlightOver = P (ColourRole::surfaceOverlay).brighter (0.1f);
    // Rows 0 and 1 carry the highlight at the style's 0.5 alpha over their gradient colours, which
    // sit 0.5 and 1.5 pixels down.
    EXPECT_PIXEL (img, 10, 0, blend (fill.brighter (0.2f), highlightOver, 0.5f), 4);
    EXPECT_PIXEL (img, 10, 1, blend (fill.brighter (0.2f).interpolatedWith (fill, 1.5f / 50.0f), highlightOver, 0.5f), 4);
}

TEST_F (SurfacePainter, RecessedWellsShadeInsideWeakerInLightThemes)
{
    for (const bool dark : { true, false })
    {
        SCOPED_TRACE (dark ? "dark" : "light");
        // Both passes use the same style edit. Only the theme's dark flag changes, which switches
        // the shade amounts checked below.
        current().dark = dark;
        auto style = current().surface (SurfaceKind::surfaceDisplayWell);
        style.recessed = true;
        current().surfaces[SurfaceKind::surfaceDisplayWell] = style;

        const juce::Rectangle<float> r (10, 10, 40, 40);
        const auto img = renderPainting (60, 60, [&] (juce::Graphics& g) { corvel::paint::drawSurface (g, r, SurfaceKind::surfaceDisplayWell, 0.0f, 0.0f); });

        const auto fill = P (ColourRole::surfacePanel);
        // a1 is the peak of the fading top shade and a3 a second uniform shade near the top. Both
        // are weaker in the light theme.
        const float a1 = dark ? 0.34f : 0.10f, a3 = dark ? 0.30f : 0.07f;
        // The outer top row is a darkened edge, and the bottom row, 49, is a brightened raised
        // colour, which reads as a lit lower lip.
        EXPECT_PIXEL (img, 30, 10, fill.darker (dark ? 0.4f : 0.15f), 1);
        EXPECT_PIXEL (img, 30, 49, P (ColourRole::surfaceRaised).brighter (0.1f), 1);
        EXPECT_PIXEL (img, 30, 30, fill, 1); // between the two inner shades
        // The top shade fades linearly over 28% of the 40-pixel height, 11.2 px. Row 11's centre
        // is 1.5 px in, so in the dark theme it is 0.34 * (1 - 1.5/11.2) ≈ 0.294, and a3 is
        // layered on top of that.
        const auto topShade = a1 * (1.0f - 1.5f / (0.28f * 40.0f));
        EXPECT_PIXEL (img, 30, 11, blend (blend (fill, juce::Colours::black, topShade), juce::Colours::black, a3), 3);
        EXPECT_LT (brightness (img.getPixelAt (30, 47)), brightness (fill)); // bottom inner shade
    }
}

TEST_F (SurfacePainter, RoleSurfacesUseTheGivenRoles)
{
    // Fill and outline roles are given directly, with radius 0 and an outline width of 1: the
    // centre shows the fill role and row 0 the outline role.
    const auto img = renderPainting (40, 40, [] (juce::Graphics& g)
                                     { corvel::paint::drawRoleSurface (g, { 0, 0, 40, 40 }, ColourRole::accentLive, 0.0f, ColourRole::accentEmber, 1.0f); });
    EXPECT_PIXEL (img, 20, 20, P (ColourRole::accentLive), 1);
    EXPECT_PIXEL (img, 20, 0, P (ColourRole::accentEmber), 1);
}

TEST (ControlSurfaceStateCode, FirstMatchingFlagWins)
{
    struct Case
    {
        const char* name;
        std::function<void (ControlSurfaceState&)> set;
        int code;
    };
    // Each row sets two or more flags, and the expected code belongs to the flag named first.
    // Taken together, the rows fix an order of precedence, e.g. disabled over pressed, error over
    // drop target and pressed, armed over pressed, pressed over focused, on over hover, and
    // inactive below muted.
    const std::vector<Case> cases = {
        { "default", [] (ControlSurfaceState&) {}, 0 },
        { "disabled and pressed", [] (ControlSurfaceState& s) { s.enabled = false; s.pressed = true; }, 6 },
        { "pressed and focused", [] (ControlSurfaceState& s) { s.pressed = true; s.focused = true; }, 2 },
        { "hover and on", [] (ControlSurfaceState& s) { s.hover = true; s.on = true; }, 5 },
        { "error over everything enabled", [] (ControlSurfaceState& s) { s.error = true; s.dropTarget = true; s.pressed = true; }, 18 },
        { "drop target", [] (ControlSurfaceState& s) { s.dropTarget = true; s.armed = true; }, 17 },
        { "armed", [] (ControlSurfaceState& s) { s.armed = true; s.pressed = true; }, 15 },
        { "focused over invalid", [] (ControlSurfaceState& s) { s.focused = true; s.invalid = true; }, 3 },
        { "invalid", [] (ControlSurfaceState& s) { s.invalid = true; s.caution = true; }, 13 },
        { "caution", [] (ControlSurfaceState& s) { s.caution = true; s.selected = true; }, 12 },
        { "selected", [] (ControlSurfaceState& s) { s.selected = true; s.live = true; }, 4 },
        { "live", [] (ControlSurfaceState& s) { s.live = true; s.pulsing = true; }, 14 },
        { "pulsing", [] (ControlSurfaceState& s) { s.pulsing = true; s.emphasised = true; }, 19 },
        { "emphasised", [] (ControlSurfaceState& s) { s.emphasised = true; s.dropCandidate = true; }, 20 },
        { "drop candidate", [] (ControlSurfaceState& s) { s.dropCandidate = true; s.on = true; }, 16 },
        { "warning", [] (ControlSurfaceState& s) { s.warning = true; s.modulated = true; }, 10 },
        { "modulated", [] (ControlSurfaceState& s) { s.modulated = true; s.hover = true; }, 21 },
        { "hover", [] (ControlSurfaceState& s) { s.hover = true; s.muted = true; }, 1 },
        { "muted", [] (ControlSurfaceState& s) { s.muted = true; s.inactive = true; }, 9 },
        { "inactive", [] (ControlSurfaceState& s) { s.inactive = true; }, 7 },
    };
    for (const auto& c : cases)
    {
        // A fresh default state for each case, so flags from one row never leak into the next.
        ControlSurfaceState s;
        c.set (s);
        EXPECT_EQ (s.code(), c.code) << c.name;
    }
}

TEST (VariantStyle, TableAndFallback)
{
    // Each of these ints gets the same fallback style: the plain control kinds, radius 4, the
    // primary accent bar, and no inset, command look or bar suppression.
    for (const int v : { 18, -1, 1000 })
    {
        const auto f = corvel::paint::variantStyle (v);
        EXPECT_EQ (f.normalKind, SurfaceKind::surfaceControl);
        EXPECT_EQ (f.activeKind, SurfaceKind::surfaceControlActive);
        EXPECT_FLOAT_EQ (f.cornerRadius, 4.0f);
        EXPECT_EQ (f.barRole, ColourRole::accentPrimary);
        EXPECT_FALSE (f.insetBar || f.commandLook || f.noBar);
    }

    const auto toggle = corvel::paint::variantStyle (SurfaceVariant::toggle);
    EXPECT_EQ (toggle.normalKind, SurfaceKind::controlToggle);
    EXPECT_EQ (toggle.barRole, ColourRole::accentPrimary);
    EXPECT_TRUE (toggle.insetBar);
    const auto icon = corvel::paint::variantStyle (SurfaceVariant::iconCommand);
    EXPECT_TRUE (icon.commandLook && icon.noBar);
    EXPECT_FLOAT_EQ (icon.cornerRadius, 2.0f);
    EXPECT_EQ (corvel::paint::variantStyle (SurfaceVariant::plot).normalKind, SurfaceKind::surfaceDisplayWell);
    EXPECT_EQ (corvel::paint::variantStyle (SurfaceVariant::statusChip).normalKind, SurfaceKind::surfaceOverlay);
}

namespace
{
// A control of 60 x 20 at (10, 10) inside a top-level host, so the sheen has somewhere to come from.
struct ControlRig
{
    // The host is the top-level parent. The control's position inside it is what the sheen uses to
    // face the light.
    juce::Component host;
    juce::Component control;

    ControlRig()
    {
        host.setBounds (0, 0, 80, 40);
        host.addAndMakeVisible (control);
        control.setBounds (10, 10, 60, 20);
    }

    // The state is taken by value, so setting the owner does not touch the caller's copy. The
    // origin is moved to (10, 10) so the control's local (0, 0, 60, 20) lands at image pixels
    // 10..70 by 10..30, and the saved state restores the origin afterwards.
    juce::Image paint (ControlSurfaceState state, bool withOwner)
    {
        state.owner = withOwner ? &control : nullptr;
        return renderPainting (80, 40, [&] (juce::Graphics& g)
                               {
                                   juce::Graphics::ScopedSaveState save (g);
                                   g.setOrigin (10, 10);
                                   corvel::paint::drawControlSurface (g, { 0, 0, 60, 20 }, state);
                               });
    }
};

// One pixel check: image coordinates plus the exact colour expected there within the caller's
// tolerance.
struct Probe
{
    int x, y;
    juce::Colour expected;
};

// A named setup for a control state together with the pixels it must produce.
struct StateCase
{
    const char* name;
    std::function<void (ControlSurfaceState&)> set;
    std::vector<Probe> probes;
};

// Probe points in image coordinates: centre, top edge (row 0 of the control), rows 1 and 2.
constexpr int cx = 40, top = 10;

// variant is an int field, so each enum value is cast. The fallback row stores 42 directly.
std::vector<StateCase> stateCases()
{
    const auto v = [] (SurfaceVariant variant) { return static_cast<int> (variant); };
    return {
        { "command", [&] (ControlSurfaceState& s) { s.variant = v (SurfaceVariant::command); },
          { { cx, 20, P (ColourRole::surfaceOverlay) }, { cx, top, P (ColourRole::borderSubtle) } } },
        { "command hover lifts", [&] (ControlSurfaceState& s) { s.variant = v (SurfaceVariant::command); s.hover = true; },
          { { cx, 20, P (ColourRole::surfaceLifted) } } },
        { "toggle hover washes", [&] (ControlSurfaceState& s) { s.variant = v (SurfaceVariant::toggle); s.hover = true; },
          { { cx, 20, blend (P (ColourRole::surfaceRaised), P (ColourRole::surfaceOverlay), 0.07f) } } },
        // The shade goes as far as the texts a control carries keep their ratios, up to 0.24.
        { "pressed and hovered: shade, no wash",
          [&] (ControlSurfaceState& s) { s.variant = v (SurfaceVariant::toggle); s.hover = true; s.pressed = true; },
          { { cx, 20, blend (P (ColourRole::surfaceRaised), juce::Colours::black,
                             corvel::readableShade (P (ColourRole::surfaceRaised), juce::Colours::black, 0.24f,
                                                    { { P (ColourRole::textPrimary), 4.5 }, { P (ColourRole::textMuted), 3.0 } })) } } },
        { "toggle on: active surface and inset bar", [&] (ControlSurfaceState& s) { s.variant = v (SurfaceVariant::toggle); s.on = true; },
          { { cx, 20, P (ColourRole::accentSelection) }, { cx, top, P (ColourRole::borderFocus) },
            { cx, top + 1, P (ColourRole::accentPrimary) }, { cx, top + 2, P (ColourRole::accentPrimary) },
            { 10, 20, P (ColourRole::borderFocus) }, { cx, top + 3, P (ColourRole::accentSelection) } } },
        { "command on: outline, no bar", [&] (ControlSurfaceState& s) { s.variant = v (SurfaceVariant::command); s.on = true; },
          { { cx, top, P (ColourRole::textPrimary) }, { cx, top + 1, P (ColourRole::surfaceOverlay) } } },
        { "selected row: inset selection bar", [&] (ControlSurfaceState& s) { s.variant = v (SurfaceVariant::row); s.selected = true; },
          { { cx, top, P (ColourRole::borderFocus) }, { 11, top + 1, P (ColourRole::accentSelection) },
            { 10, 20, P (ColourRole::borderFocus) } } },
        { "selected text input: full-width selection bar",
          [&] (ControlSurfaceState& s) { s.variant = v (SurfaceVariant::textInput); s.selected = true; },
          { { cx, top, P (ColourRole::accentSelection) }, { cx, top + 1, P (ColourRole::accentSelection) },
            { cx, 20, P (ColourRole::surfaceOverlay) } } },
        { "destructive on: error bar", [&] (ControlSurfaceState& s) { s.variant = v (SurfaceVariant::destructiveCommand); s.on = true; },
          { { cx, top, P (ColourRole::semanticError) }, { cx, top + 1, P (ColourRole::semanticError) },
            { cx, 20, P (ColourRole::accentSelection) } } },
        { "focus ring", [&] (ControlSurfaceState& s) { s.variant = v (SurfaceVariant::toggle); s.focused = true; },
          { { cx, top + 1, P (ColourRole::borderFocus) }, { cx, 20, P (ColourRole::surfaceRaised) } } },
        { "disabled is flat whatever else is set",
          [&] (ControlSurfaceState& s)
          {
              s.variant = v (SurfaceVariant::toggle);
              s.enabled = false;
              // Each of these flags would otherwise alter the fill, outline or rings. The probes
              // expect the inactive fill everywhere, including row top + 1 and column 11.
              s.pressed = s.focused = s.on = s.hover = s.error = s.dropTarget = true;
          },
          { { cx, 20, P (ColourRole::controlFillInactive) }, { cx, top, P (ColourRole::controlFillInactive) },
            { cx, top + 1, P (ColourRole::controlFillInactive) }, { 11, 20, P (ColourRole::controlFillInactive) } } },
        { "inactive covers, focus ring stays",
          [&] (ControlSurfaceState& s) { s.variant = v (SurfaceVariant::toggle); s.inactive = true; s.focused = true; },
          { { cx, 20, P (ColourRole::controlFillInactive) }, { cx, top + 1, P (ColourRole::borderFocus) } } },
        { "modulated ring", [&] (ControlSurfaceState& s) { s.variant = v (SurfaceVariant::icon); s.modulated = true; },
          { { cx, top, blend (P (ColourRole::borderSubtle), P (ColourRole::accentModRing), 0.72f) } } },
        { "drop candidate ring", [&] (ControlSurfaceState& s) { s.variant = v (SurfaceVariant::icon); s.dropCandidate = true; },
          { { cx, top + 1, blend (P (ColourRole::surfaceOverlay), P (ColourRole::accentModRing), 0.48f * 0.75f) } } },
        { "drop target ring", [&] (ControlSurfaceState& s) { s.variant = v (SurfaceVariant::icon); s.dropTarget = true; },
          { { cx, top + 1, P (ColourRole::accentModRing) } } },
        { "error ring", [&] (ControlSurfaceState& s) { s.variant = v (SurfaceVariant::icon); s.error = true; },
          { { cx, top + 1, P (ColourRole::semanticError) } } },
        { "caution hairline", [&] (ControlSurfaceState& s) { s.variant = v (SurfaceVariant::icon); s.caution = true; },
          { { cx, top, P (ColourRole::semanticWarn) }, { cx, top + 1, P (ColourRole::surfaceOverlay) } } },
        { "warning hairline", [&] (ControlSurfaceState& s) { s.variant = v (SurfaceVariant::icon); s.warning = true; },
          { { cx, top, blend (P (ColourRole::borderSubtle), P (ColourRole::semanticWarn), 0.7f) } } },
        { "live ring", [&] (ControlSurfaceState& s) { s.variant = v (SurfaceVariant::icon); s.live = true; },
          { { cx, top, blend (P (ColourRole::borderSubtle), P (ColourRole::accentLive), 0.86f) } } },
        { "invalid outline", [&] (ControlSurfaceState& s) { s.variant = v (SurfaceVariant::icon); s.invalid = true; },
          { { cx, top, P (ColourRole::semanticError) } } },
        { "fallback variant bar", [&] (ControlSurfaceState& s) { s.variant = 42; s.emphasised = true; },
          { { cx, top, P (ColourRole::accentPrimary) }, { cx, 20, P (ColourRole::accentSelection) } } },
    };
}
} // namespace

TEST_F (SurfacePainter, ControlSurfaceStatesAndVariantsWithTheLightOff)
{
    ControlRig rig;
    for (const auto& c : stateCases())
    {
        SCOPED_TRACE (c.name);
        ControlSurfaceState state;
        c.set (state);
        // Painted with the owner set. The same state is then painted without one, for comparison.
        const auto img = rig.paint (state, true);
        for (const auto& p : c.probes)
            EXPECT_PIXEL (img, p.x, p.y, p.expected, 3);

        // With the light off, an owner changes nothing.
        EXPECT_EQ (widgets_test::countDifferentPixels (img, rig.paint (state, false)), 0);
    }
}

TEST_F (SurfacePainter, EveryVariantPaintsItsSurfacesAndMark)
{
    ControlRig rig;
    const auto& theme = corvel::Theme::current();
    // Runs over -1 and 18 as well as the table entries, so the fallback style is checked too.
    for (int v = -1; v <= 18; ++v)
    {
        SCOPED_TRACE (v);
        const auto vs = corvel::paint::variantStyle (v);
        ControlSurfaceState normal;
        normal.variant = v;
        const auto off = rig.paint (normal, true);
        // The fill is sampled at the centre and the border at column 10, the control's own column
        // 0.
        EXPECT_PIXEL (off, cx, 20, P (theme.surface (vs.normalKind).fill), 1);
        EXPECT_PIXEL (off, 10, 20, P (theme.surface (vs.normalKind).border), 1);

        ControlSurfaceState on = normal;
        on.on = true;
        const auto img = rig.paint (on, true);
        EXPECT_PIXEL (img, cx, 20, P (theme.surface (vs.activeKind).fill), 1);
        // A command look outlines the control in the primary text colour, seen on the top row.
        if (vs.commandLook)
        {
            EXPECT_PIXEL (img, cx, top, P (ColourRole::textPrimary), 1);
        }
        // Row top + 1 always carries the bar. An inset bar leaves the top row to the outline and
        // covers rows 11 and 12, while a full-width bar covers rows 10 and 11.
        if (! vs.noBar)
        {
            EXPECT_PIXEL (img, cx, top + 1, P (vs.barRole), 1);
            EXPECT_PIXEL (img, cx, vs.insetBar ? top + 2 : top, P (vs.barRole), 1);
        }
    }
}

TEST_F (SurfacePainter, ControlSurfaceMarksSurviveTheSheen)
{
    // The editor always has the light on: the marks drawn after the sheen keep their colours, and
    // the body carries the sheen.
    widgets_test::ScopedLight on ({ true, 40.0f, 0.0f, 40.0f, 1.0f });
    ControlRig rig;

    const auto v = [] (SurfaceVariant variant) { return static_cast<int> (variant); };
    ControlSurfaceState plain;
    plain.variant = v (SurfaceVariant::toggle);
    const auto lit = rig.paint (plain, true);
    // Over 200 pixels differ by more than 2 between owner and no owner. Without an owner there is
    // no position to face the light from.
    EXPECT_GT (widgets_test::countDifferentPixels (lit, rig.paint (plain, false), 2), 200);
    // Row 13 is near the top and row 27 near the bottom of the control, which spans rows 10..29.
    EXPECT_GT (brightness (lit.getPixelAt (cx, 13)), brightness (lit.getPixelAt (cx, 27))); // lit from above

    const std::vector<StateCase> marks = {
        { "bar", [&] (ControlSurfaceState& s) { s.variant = v (SurfaceVariant::toggle); s.on = true; },
          { { cx, top + 1, P (ColourRole::accentPrimary) } } },
        { "focus", [&] (ControlSurfaceState& s) { s.variant = v (SurfaceVariant::toggle); s.focused = true; },
          { { cx, top + 1, P (ColourRole::borderFocus) } } },
        { "disabled", [&] (ControlSurfaceState& s) { s.variant = v (SurfaceVariant::toggle); s.enabled = false; },
          { { cx, 20, P (ColourRole::controlFillInactive) }, { cx, top + 2, P (ColourRole::controlFillInactive) } } },
        { "command hover", [&] (ControlSurfaceState& s) { s.variant = v (SurfaceVariant::command); s.hover = true; },
          { { cx, 20, P (ColourRole::surfaceLifted) } } },
        { "drop target", [&] (ControlSurfaceState& s) { s.variant = v (SurfaceVariant::icon); s.dropTarget = true; },
          { { cx, top + 1, P (ColourRole::accentModRing) } } },
    };
    for (const auto& c : marks)
    {
        SCOPED_TRACE (c.name);
        ControlSurfaceState state;
        c.set (state);
        const auto img = rig.paint (state, true);
        for (const auto& p : c.probes)
            EXPECT_PIXEL (img, p.x, p.y, p.expected, 3);
    }

    // Under light texts, which a darker fill only helps, a pressed control takes the whole shade.
    auto lightTexts = widgets_test::makeProbeTheme();
    // Both text roles become white. A darker pressed fill can only raise their contrast, so the
    // shade is not held back.
    lightTexts.colours[ColourRole::textPrimary] = lightTexts.colours[ColourRole::textMuted] = juce::Colours::white;
    const widgets_test::ScopedTheme underLightTexts (std::move (lightTexts));
    ControlSurfaceState pressed = plain;
    pressed.pressed = true;
    // Compared at the centre, the pressed control must come out darker than the plain one.
    EXPECT_LT (brightness (rig.paint (pressed, true).getPixelAt (cx, 20)), brightness (rig.paint (plain, true).getPixelAt (cx, 20)));
}

TEST_F (SurfacePainter, SheenFacesTheLight)
{
    juce::Component host, child;
    host.setBounds (0, 0, 200, 100);
    host.addAndMakeVisible (child);
    // The child spans x 50..150 and y 30..70 in the host. The lights below are placed relative to
    // its centre at (100, 50).
    child.setBounds (50, 30, 100, 40); // centre (100, 50) in the host

    const auto paintWith = [&] (bool sheen)
    {
        return renderPainting (100, 40, [&] (juce::Graphics& g)
                               {
                                   if (sheen)
                                       corvel::paint::drawSurfaceWithSheen (g, child, juce::Rectangle<float> (0, 0, 100, 40), SurfaceKind::surfaceControl, 0.0f, 0.0f);
                                   else
                                       corvel::paint::drawSurface (g, juce::Rectangle<float> (0, 0, 100, 40), SurfaceKind::surfaceControl, 0.0f, 0.0f);
                               });
    };

    // With the fixture's light off, the sheen call paints exactly what the plain surface call
    // paints.
    EXPECT_EQ (widgets_test::countDifferentPixels (paintWith (true), paintWith (false)), 0) << "light off adds nothing";

    {
        // The light sits straight above the child's centre. The top must be brighter than the
        // bottom, and columns 10 and 89 must match each other.
        widgets_test::ScopedLight above ({ true, 100.0f, 0.0f, 100.0f, 1.0f });
        const auto img = paintWith (true);
        EXPECT_GT (brightness (img.getPixelAt (50, 3)), brightness (img.getPixelAt (50, 36)));
        EXPECT_TRUE (widgets_test::near (img.getPixelAt (10, 20), img.getPixelAt (89, 20), 2)); // symmetric
        EXPECT_PIXEL (img, 50, 20, P (ColourRole::surfaceOverlay), 3); // the base colour at the middle
    }
    {
        // A light level with the centre on the host's left edge makes the left side brighter than
        // the right.
        widgets_test::ScopedLight left ({ true, 0.0f, 50.0f, 100.0f, 1.0f });
        const auto img = paintWith (true);
        EXPECT_GT (brightness (img.getPixelAt (5, 20)), brightness (img.getPixelAt (94, 20)));
    }
    {
        // Right under the light the sheen runs from top to bottom.
        widgets_test::ScopedLight under ({ true, 100.0f, 50.0f, 100.0f, 1.0f });
        const auto img = paintWith (true);
        EXPECT_GT (brightness (img.getPixelAt (50, 3)), brightness (img.getPixelAt (50, 36)));
    }
    {
        // The light is on and placed above, but its last field, the intensity, is 0, so no pixel
        // changes.
        widgets_test::ScopedLight dim ({ true, 100.0f, 0.0f, 100.0f, 0.0f });
        EXPECT_EQ (widgets_test::countDifferentPixels (paintWith (true), paintWith (false)), 0) << "zero intensity";
    }
    {
        // A component with no parent has no light to face.
        widgets_test::ScopedLight above ({ true, 100.0f, 0.0f, 100.0f, 1.0f });
        // This parentless component is drawn with a loud red, yet the centre must match the
        // background exactly: nothing is drawn.
        juce::Component alone;
        alone.setBounds (0, 0, 100, 40);
        const auto img = renderPainting (100, 40, [&] (juce::Graphics& g)
                                         { corvel::paint::drawLightSheen (g, alone, { 0, 0, 100, 40 }, 0.0f, juce::Colours::red, false, 1.0f); });
        EXPECT_PIXEL (img, 50, 20, renderBackground, 0);
    }
}

TEST (Sheen, GeometryAndMixing)
{
    const corvel::paint::LightSource light { true, 0.0f, 0.0f, 100.0f, 1.0f };
    const juce::Rectangle<float> r (0, 0, 40, 20);

    // With the light's fourth field at 100, a strength of 0.5 at 50 matches 1 - 50/100. The point
    // lies above the rectangle's middle, so the gradient runs from its top edge (20, 0) down to y
    // 20.
    auto s = corvel::paint::computeSheen (light, r, { 20.0f, -100.0f }, 50.0f, 1.0f);
    EXPECT_FLOAT_EQ (s.strength, 0.5f);
    EXPECT_FLOAT_EQ (s.start.x, 20.0f);
    EXPECT_FLOAT_EQ (s.start.y, 0.0f);  // the top faces the light
    EXPECT_FLOAT_EQ (s.end.y, 20.0f);

    // At 95 the same line would give 0.05, but strength stops at 0.35. The last argument scales
    // the result, and at 0 it gives 0 despite that floor.
    EXPECT_FLOAT_EQ (corvel::paint::computeSheen (light, r, { 20, -100 }, 95.0f, 1.0f).strength, 0.35f); // floor
    EXPECT_FLOAT_EQ (corvel::paint::computeSheen (light, r, { 20, -100 }, 0.0f, 0.45f).strength, 0.45f);
    EXPECT_FLOAT_EQ (corvel::paint::computeSheen (light, r, { 20, -100 }, 0.0f, 0.0f).strength, 0.0f);

    // A point exactly at the centre has no direction, and the gradient still runs from top to
    // bottom.
    s = corvel::paint::computeSheen (light, r, { 20.0f, 10.0f }, 0.0f, 1.0f); // right at the centre
    EXPECT_FLOAT_EQ (s.start.y, 0.0f);
    EXPECT_FLOAT_EQ (s.end.y, 20.0f);

    // A point to the right starts the gradient at the right edge, x 40, and ends it at x 0.
    s = corvel::paint::computeSheen (light, r, { 100.0f, 10.0f }, 0.0f, 1.0f);
    EXPECT_FLOAT_EQ (s.start.x, 40.0f);
    EXPECT_FLOAT_EQ (s.end.x, 0.0f);

    // Halfway to white rounds halves upward: (0 + 255)/2 = 127.5 gives 128, 177.5 gives 178, and
    // 227.5 gives 228.
    EXPECT_EQ (corvel::paint::mixColour (juce::Colour (0, 100, 200), juce::Colours::white, 0.5f), juce::Colour (128, 178, 228));
    // Even with a zero amount, a half-transparent input comes back fully opaque.
    EXPECT_EQ (corvel::paint::mixColour (juce::Colour (0x80102030), juce::Colours::black, 0.0f).getAlpha(), 255);
}

// Control surfaces are drawn from remembered pixels: a theme change or a move by part of a pixel
// must draw anew.
TEST_F (SurfacePainter, RememberedSurfacesFollowTheThemeAndTheirPosition)
{
    ControlSurfaceState state;
    state.variant = static_cast<int> (SurfaceVariant::icon);
    const auto paintAt = [&state] (float x)
    {
        return renderPainting (80, 40, [&] (juce::Graphics& g)
                               { corvel::paint::drawControlSurface (g, { x, 10.0f, 60.0f, 20.0f }, state); });
    };

    // The first paint fills the remembered pixels under the probe theme.
    EXPECT_PIXEL (paintAt (10.0f), 40, 20, P (ColourRole::surfaceOverlay), 1);
    {
        auto changed = widgets_test::makeProbeTheme();
        changed.colours[ColourRole::surfaceOverlay] = juce::Colour (0xff2060c0);
        widgets_test::ScopedTheme other (changed);
        // Under a theme with a different overlay colour, the same state at the same place must
        // show the new colour. It must not reuse pixels kept from before.
        EXPECT_PIXEL (paintAt (10.0f), 40, 20, juce::Colour (0xff2060c0), 1);
    }
    // Back under the probe theme, the original colour returns.
    EXPECT_PIXEL (paintAt (10.0f), 40, 20, P (ColourRole::surfaceOverlay), 1);

    // Same extent, a quarter and three quarters of a pixel in: the left edge pixel differs.
    EXPECT_FALSE (widgets_test::near (paintAt (10.25f).getPixelAt (10, 20), paintAt (10.75f).getPixelAt (10, 20), 8));
}

TEST_F (SurfacePainter, FocusRingShapes)
{
    const juce::Rectangle<float> r (10, 10, 40, 20);
    const auto ring = [&] (corvel::paint::FocusShape shape, float radius)
    { return renderPainting (60, 40, [&] (juce::Graphics& g) { corvel::paint::drawFocusRing (g, r, shape, radius); }); };

    using FS = corvel::paint::FocusShape;
    // A rounded rectangle with radius 0 draws the ring on row 11 and at corner (11, 11), one pixel
    // in from the rectangle's edge, and leaves the inside untouched.
    auto img = ring (FS::roundedRectangle, 0.0f);
    EXPECT_PIXEL (img, 30, 11, P (ColourRole::borderFocus), 1);
    EXPECT_PIXEL (img, 11, 11, P (ColourRole::borderFocus), 1);
    EXPECT_PIXEL (img, 30, 20, renderBackground, 0);

    img = ring (FS::ellipse, 0.0f);
    // The ellipse's top is antialiased along a curve, hence the loose tolerance. Its bounding-box
    // corner stays background.
    EXPECT_PIXEL (img, 30, 11, P (ColourRole::borderFocus), 40);
    EXPECT_PIXEL (img, 12, 12, renderBackground, 0);

    // The pill's top is flat on row 11, but its rounded ends keep (12, 12) empty.
    img = ring (FS::pill, 0.0f);
    EXPECT_PIXEL (img, 30, 11, P (ColourRole::borderFocus), 1);
    EXPECT_PIXEL (img, 12, 12, renderBackground, 0);

    // 5 is cast to the shape type without naming any listed shape, and the result equals a blank
    // painting.
    EXPECT_EQ (widgets_test::countDifferentPixels (ring (FS (5), 2.0f), renderPainting (60, 40, [] (juce::Graphics&) {})), 0);
    // A rectangle 2 pixels wide produces no ring at all.
    const auto tiny = renderPainting (10, 10, [] (juce::Graphics& g) { corvel::paint::drawFocusRing (g, { 2, 2, 2, 8 }, FS::roundedRectangle, 0.0f); });
    EXPECT_EQ (widgets_test::countDifferentPixels (tiny, renderPainting (10, 10, [] (juce::Graphics&) {})), 0);

    // Only while the component itself has the focus.
    juce::Component c;
    // c never receives keyboard focus, so no ring is drawn.
    img = renderPainting (60, 40, [&] (juce::Graphics& g) { corvel::paint::drawFocusRingIfFocused (g, r, c, FS::roundedRectangle, 0.0f); });
    EXPECT_PIXEL (img, 30, 11, renderBackground, 0);
}

TEST_F (SurfacePainter, HighlightFrames)
{
    const juce::Rectangle<float> r (20, 20, 40, 20);
    const auto frame = [&] (juce::Colour colour, bool strong, bool error)
    { return renderPainting (80, 60, [&] (juce::Graphics& g) { corvel::paint::drawHighlightFrame (g, r, colour, strong, error, 0.0f); }); };

    const auto mod = P (ColourRole::accentModRing);
    // A transparent colour with the strong flag off the error path gives a frame in the mod-ring
    // accent.
    auto img = frame (juce::Colours::transparentBlack, true, false);
    // The glow is a soft fill at 0.18 that reaches row 19, just outside the top edge, but not row
    // 17. It also lies inside the rectangle, as row 30 shows.
    const auto glow = blend (renderBackground, mod, 0.18f);
    EXPECT_PIXEL (img, 40, 19, glow, 2);
    EXPECT_PIXEL (img, 40, 17, renderBackground, 0);
    // The frame line on row 21 is laid at 0.95 over the glow.
    EXPECT_PIXEL (img, 40, 21, blend (glow, mod, 0.95f), 2);
    EXPECT_PIXEL (img, 40, 26, blend (glow, mod, 0.95f), 2); // the tab
    EXPECT_PIXEL (img, 40, 30, glow, 2);

    const auto green = juce::Colour (0xff20c040);
    // Without the strong flag the given colour is used with weaker alphas: 0.1 for the glow and
    // 0.7 for the tab.
    img = frame (green, false, false);
    const auto weakGlow = blend (renderBackground, green, 0.1f);
    EXPECT_PIXEL (img, 40, 19, weakGlow, 2);
    EXPECT_PIXEL (img, 40, 26, blend (weakGlow, green, 0.7f), 2);

    // The error flag replaces the given green with the error role.
    img = frame (green, true, true);
    EXPECT_PIXEL (img, 40, 19, blend (renderBackground, P (ColourRole::semanticError), 0.18f), 2);
}

TEST (FillAndOutline, FillsThenOutlinesInside)
{
    const auto blank = renderPainting (20, 20, [] (juce::Graphics&) {});
    // A zero-width rectangle draws nothing at all.
    auto img = renderPainting (20, 20, [] (juce::Graphics& g)
                               { corvel::widgets::fillAndOutlineRoundedRect (g, { 5, 5, 0, 10 }, juce::Colours::red, juce::Colours::blue, 0.0f, 1.0f); });
    EXPECT_EQ (widgets_test::countDifferentPixels (img, blank), 0);

    img = renderPainting (20, 20, [] (juce::Graphics& g)
                          { corvel::widgets::fillAndOutlineRoundedRect (g, { 2, 2, 16, 16 }, juce::Colours::red, juce::Colours::blue, 0.0f, 1.0f); });
    EXPECT_PIXEL (img, 10, 10, juce::Colours::red, 0);
    // The outline sits inside the rectangle on row 2. Row 1, just outside, stays background.
    EXPECT_PIXEL (img, 10, 2, juce::Colours::blue, 0);
    EXPECT_PIXEL (img, 10, 1, renderBackground, 0);

    // With a transparent outline, row 2 shows the fill, so the fill reaches the rectangle's edge
    // under the outline.
    img = renderPainting (20, 20, [] (juce::Graphics& g)
                          { corvel::widgets::fillAndOutlineRoundedRect (g, { 2, 2, 16, 16 }, juce::Colours::red, juce::Colours::transparentBlack, 0.0f, 1.0f); });
    EXPECT_PIXEL (img, 10, 2, juce::Colours::red, 0);
}
