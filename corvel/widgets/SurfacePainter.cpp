/*
 * Paints the widgets' themed surfaces and control backgrounds. Colours and surface styles are read
 * from the current theme at paint time, and a surface is drawn as its shadow, then a raised or
 * recessed body, then its outline. A process-wide light source is turned into a SheenGeometry per
 * component. Surfaces that take a sheen are painted through drawRemembered, keyed by everything
 * their pixels depend on. Controls map their variant number to a row of variantRows, then layer
 * the hover wash, the press shade, the active bar, the state rings and the focus ring over the
 * surface, in that order.
 */
#include "corvel/widgets/SurfacePainter.h"

#include "corvel/widgets/SurfaceCache.h"
#include "corvel/widgets/ThemeJson.h"

#include <cmath>

namespace corvel::paint
{
namespace
{
const Theme& theme()
{
    return Theme::current();
}

// Resolves the role through the current theme on each call, so a theme change shows from the next
// paint on.
juce::Colour role (ColourRole r)
{
    return theme().colour (r);
}

// Rectangles made smaller never go below zero size.
juce::Rectangle<float> shrink (juce::Rectangle<float> r, float inset)
{
    // Only the size is floored: a width of 10 shrunk by 6 still moves X by 6, and the width
    // becomes max(0, -2) = 0.
    return { r.getX() + inset, r.getY() + inset, juce::jmax (0.0f, r.getWidth() - 2.0f * inset),
             juce::jmax (0.0f, r.getHeight() - 2.0f * inset) };
}

void fillRounded (juce::Graphics& g, juce::Rectangle<float> r, float radius)
{
    // A radius of zero or less falls back to a plain rectangle fill.
    if (radius > 0.0f)
        g.fillRoundedRectangle (r, radius);
    else
        g.fillRect (r);
}

// Strokes are centred on the rectangle's edge (a square corner is a radius of 0).
void strokeRounded (juce::Graphics& g, juce::Rectangle<float> r, float radius, float width)
{
    // A negative radius is clamped to 0, giving square corners.
    g.drawRoundedRectangle (r, juce::jmax (0.0f, radius), width);
}

// A raised body's vertical shading over the height of r.
juce::ColourGradient raisedShading (juce::Rectangle<float> r, const SurfaceStyle& style)
{
    // Both gradient points share centreX, so the shading is purely vertical: brighter by topLift
    // at the top, darker by bottomShade at the bottom, with the unchanged fill at the proportion
    // midPoint.
    const auto fill = role (style.fill);
    juce::ColourGradient gradient (fill.brighter (style.topLift), r.getCentreX(), r.getY(),
                                   fill.darker (style.bottomShade), r.getCentreX(), r.getBottom(), false);
    gradient.addColour (static_cast<double> (style.midPoint), fill);
    return gradient;
}

juce::Colour highlightColour (const SurfaceStyle& style)
{
    return role (ColourRole::surfaceOverlay).brighter (0.1f).withAlpha (style.highlightAlpha);
}

void paintRaisedBody (juce::Graphics& g, juce::Rectangle<float> r, const SurfaceStyle& style, float radius)
{
    // The highlight is a 2-pixel strip along the top, rounded with the body's radius.
    g.setGradientFill (raisedShading (r, style));
    fillRounded (g, r, radius);

    if (style.highlightAlpha > 0.0f)
    {
        g.setColour (highlightColour (style));
        fillRounded (g, { r.getX(), r.getY(), r.getWidth(), 2.0f }, radius);
    }
}

void paintRecessedBody (juce::Graphics& g, juce::Rectangle<float> r, const SurfaceStyle& style, float radius)
{
    // A dark theme needs stronger black shading to be visible, hence the two sets of alphas.
    const auto fill = role (style.fill);
    const bool dark = theme().dark;
    const float a1 = dark ? 0.34f : 0.10f;
    const float a2 = dark ? 0.18f : 0.05f;
    const float a3 = dark ? 0.30f : 0.07f;

    g.setColour (fill);
    fillRounded (g, r, radius);

    const auto top = r.getY();
    const auto bottom = r.getBottom();
    const auto h = r.getHeight();

    // Each shading gradient is transparent beyond its band, so only the band is rasterised.
    const auto topBand = juce::jmin (0.28f * h, 18.0f);
    const auto bottomBand = juce::jmin (0.22f * h, 16.0f);
    // The clip is rounded out to whole pixels, and the whole rounded shape is filled inside it, so
    // the band follows the body's corners.
    const auto fillBand = [&] (float from, float to)
    {
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (juce::Rectangle<float> (r.getX(), from, r.getWidth(), to - from)
                                .getSmallestIntegerContainer());
        fillRounded (g, r, radius);
    };

    g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (a1), r.getX(), top,
                                             juce::Colours::transparentBlack, r.getX(), top + topBand, false));
    fillBand (top, top + topBand);

    g.setGradientFill (juce::ColourGradient (juce::Colours::transparentBlack, r.getX(), bottom - bottomBand,
                                             juce::Colours::black.withAlpha (a2), r.getX(), bottom, false));
    fillBand (bottom - bottomBand, bottom);

    // A dark 2-pixel line, a 1-pixel line of darkened fill over it, and a lighter 1-pixel bottom
    // line give the inset edge.
    g.setColour (juce::Colours::black.withAlpha (a3));
    fillRounded (g, { r.getX(), top, r.getWidth(), 2.0f }, radius);

    g.setColour (fill.darker (dark ? 0.4f : 0.15f));
    fillRounded (g, { r.getX(), top, r.getWidth(), 1.0f }, radius);

    g.setColour (role (ColourRole::surfaceRaised).brighter (0.1f));
    fillRounded (g, { r.getX(), bottom - 1.0f, r.getWidth(), 1.0f }, radius);
}

void paintOutline (juce::Graphics& g, juce::Rectangle<float> r, ColourRole border, float radius, float stroke)
{
    // The stroke is inset by half its width, so a stroke centred on the shrunken edge lies wholly
    // inside r: a width of 2 covers the outer 2 pixels.
    if (stroke <= 0.0f)
        return;

    g.setColour (role (border));
    strokeRounded (g, shrink (r, stroke * 0.5f), radius, stroke);
}

SurfaceKind kindForFillRole (ColourRole fill)
{
    // Any role not listed here takes the card kind's style.
    if (fill == ColourRole::surfaceBase)
        return SurfaceKind::appCanvas;
    if (fill == ColourRole::surfacePanel)
        return SurfaceKind::surfaceDisplayWell;
    if (fill == ColourRole::surfaceOverlay)
        return SurfaceKind::surfaceControl;
    if (fill == ColourRole::accentSelection)
        return SurfaceKind::surfaceControlActive;
    return SurfaceKind::surfaceCard;
}

constexpr float clamp01 (float v)
{
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

struct VariantRow
{
    SurfaceKind normalKind;
    SurfaceKind activeKind;
    float radius;
    ColourRole bar;
    bool insetBar;
    bool commandLook;
    bool noBar;
};

using K = SurfaceKind;
using R = ColourRole;

// Command variants have no bar; their bar role is never read.
const VariantRow variantRows[] = {
    { K::controlCommand, K::controlCommand, 4, R::textPrimary, false, true, true },            // command
    { K::controlCommand, K::surfaceControlActive, 4, R::semanticError, false, false, false }, // destructiveCommand
    { K::controlCommand, K::controlCommand, 2, R::textPrimary, false, true, true },            // iconCommand
    { K::controlChoice, K::surfaceControlActive, 2, R::textPrimary, true, false, false },      // choice
    { K::controlChoice, K::surfaceControlActive, 2, R::accentSelection, true, false, false },  // menuChoice
    { K::surfaceControl, K::surfaceControlActive, 2, R::borderFocus, false, false, false },    // stepper
    { K::controlToggle, K::surfaceControlActive, 4, R::accentPrimary, true, false, false },    // toggle
    { K::controlValue, K::controlValue, 2, R::borderFocus, false, false, false },              // textInput
    { K::controlValue, K::surfaceControlActive, 2, R::accentDisplay, false, false, false },    // valueInput
    { K::controlValue, K::surfaceControlActive, 2, R::accentDisplay, false, false, false },    // scrubValue
    { K::surfaceDisplayWell, K::surfaceDisplayWell, 2, R::accentDisplay, false, false, false },// readout
    { K::controlValue, K::surfaceControlActive, 2, R::accentDisplay, false, false, false },    // value
    { K::surfaceControl, K::surfaceControlActive, 2, R::borderFocus, false, false, false },    // icon
    { K::surfaceControl, K::surfaceControlActive, 2, R::textPrimary, true, false, false },     // waveCell
    { K::surfaceOverlay, K::surfaceControlActive, 2, R::accentPrimary, true, false, false },   // statusChip
    { K::surfaceControl, K::surfaceControlActive, 4, R::accentSelection, true, false, false }, // row
    { K::surfaceControl, K::surfaceControlActive, 4, R::accentDisplay, false, false, false },  // macro
    { K::surfaceDisplayWell, K::surfaceDisplayWell, 4, R::accentDisplay, false, false, false },// plot
};
} // namespace

LightSource& lightSource()
{
    static LightSource light;
    return light;
}

VariantStyle variantStyle (int variant)
{
    // A variant outside the table gets the default-constructed VariantStyle.
    VariantStyle style; // the fallback row
    if (variant < 0 || variant >= static_cast<int> (std::size (variantRows)))
        return style;

    const auto& row = variantRows[variant];
    style.normalKind = row.normalKind;
    style.activeKind = row.activeKind;
    style.cornerRadius = row.radius;
    style.barRole = row.bar;
    style.insetBar = row.insetBar;
    style.commandLook = row.commandLook;
    style.noBar = row.noBar;
    return style;
}

int ControlSurfaceState::code() const
{
    // The flags are checked in a fixed priority and the first set one decides, so a disabled
    // control reports 6 whatever else is set. In this file the result is only compared with 2,
    // which is returned when pressed is the first set flag.
    if (! enabled) return 6;
    if (error) return 18;
    if (dropTarget) return 17;
    if (armed) return 15;
    if (pressed) return 2;
    if (focused) return 3;
    if (invalid) return 13;
    if (caution) return 12;
    if (selected) return 4;
    if (live) return 14;
    if (pulsing) return 19;
    if (emphasised) return 20;
    if (dropCandidate) return 16;
    if (on) return 5;
    if (warning) return 10;
    if (modulated) return 21;
    if (hover) return 1;
    if (muted) return 9;
    if (inactive) return 7;
    return 0;
}

void drawShadow (juce::Graphics& g, juce::Rectangle<float> r, ShadowLevel level, float cornerRadius)
{
    // spread uses integer division: a radius of 10 gives 2 and a radius of 3 gives 0. The shape is
    // offset and grown by the spread on each side, then filled once at 45 % opacity, so this
    // shadow has a hard edge.
    const auto spec = theme().shadow (level);
    if (spec.opacity <= 0.0f || spec.radius <= 0)
        return;

    const auto spread = static_cast<float> (spec.radius / 4);
    const juce::Rectangle<float> shape (r.getX() + static_cast<float> (spec.offset.x) - spread,
                                        r.getY() + static_cast<float> (spec.offset.y) - spread,
                                        juce::jmax (0.0f, r.getWidth() + 2.0f * spread),
                                        juce::jmax (0.0f, r.getHeight() + 2.0f * spread));
    g.setColour (spec.colour.withAlpha (spec.opacity * 0.45f));
    fillRounded (g, shape, cornerRadius);
}

namespace
{
/** The shadow of a floating surface: the shape's own, blurred over the level's radius, so it has no
    edge of its own. */
void drawBlurredShadow (juce::Graphics& g, const juce::Path& shape, ShadowLevel level)
{
    // The level's opacity is multiplied into the colour's alpha, and DropShadow blurs the shape
    // over the radius.
    if (const auto spec = theme().shadow (level); level != ShadowLevel::none && spec.opacity > 0.0f && spec.radius > 0)
        juce::DropShadow (spec.colour.withMultipliedAlpha (spec.opacity), spec.radius, spec.offset).drawForPath (g, shape);
}

void drawSurfaceOf (juce::Graphics& g, juce::Rectangle<float> r, SurfaceKind kind, float cornerRadius, float stroke,
                    bool blurredShadow)
{
    // A negative cornerRadius or stroke means the kind's own value from the theme.
    const auto style = theme().surface (kind);
    const auto radius = cornerRadius >= 0.0f ? cornerRadius : style.radius;
    const auto width = stroke >= 0.0f ? stroke : style.stroke;

    if (style.shadow != ShadowLevel::none && ! blurredShadow)
        drawShadow (g, r, style.shadow, radius);

    if (blurredShadow)
    {
        juce::Path shape;
        shape.addRoundedRectangle (r, radius);
        drawBlurredShadow (g, shape, style.shadow);
    }

    if (style.recessed)
        paintRecessedBody (g, r, style, radius);
    else
        paintRaisedBody (g, r, style, radius);

    paintOutline (g, r, style.border, radius, width);
}
} // namespace

void drawSurface (juce::Graphics& g, juce::Rectangle<float> r, SurfaceKind kind, float cornerRadius, float stroke)
{
    drawSurfaceOf (g, r, kind, cornerRadius, stroke, false);
}

void drawFloatingSurface (juce::Graphics& g, juce::Rectangle<float> r, SurfaceKind kind, float cornerRadius, float stroke)
{
    drawSurfaceOf (g, r, kind, cornerRadius, stroke, true);
}

void drawSurface (juce::Graphics& g, juce::Rectangle<int> r, SurfaceKind kind, float cornerRadius, float stroke)
{
    drawSurface (g, r.toFloat(), kind, cornerRadius, stroke);
}

// The margin is the blur radius plus the larger offset component: a radius of 12 with offset (0,
// 4) gives 16.
int floatingShadowReach (SurfaceKind kind)
{
    const auto style = theme().surface (kind);
    const auto spec = theme().shadow (style.shadow);
    if (style.shadow == ShadowLevel::none || spec.opacity <= 0.0f || spec.radius <= 0)
        return 0;
    return spec.radius + juce::jmax (std::abs (spec.offset.x), std::abs (spec.offset.y));
}

void drawFloatingSurface (juce::Graphics& g, const juce::Path& shape, SurfaceKind kind, float stroke)
{
    // The body's shading spans the path's bounds, as it spans a rectangle.
    const auto style = theme().surface (kind);
    const auto width = stroke >= 0.0f ? stroke : style.stroke;
    const auto bounds = shape.getBounds();
    if (bounds.isEmpty())
        return;

    drawBlurredShadow (g, shape, style.shadow);

    g.setGradientFill (raisedShading (bounds, style));
    g.fillPath (shape);

    // The highlight and the outline stay inside the shape, as they do inside a rectangle.
    juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (shape);
    if (style.highlightAlpha > 0.0f)
    {
        g.setColour (highlightColour (style));
        g.fillRect (bounds.withHeight (2.0f));
    }
    if (width > 0.0f)
    {
        g.setColour (role (style.border));
        g.strokePath (shape, juce::PathStrokeType (2.0f * width));
    }
}

void drawRoleSurface (juce::Graphics& g, juce::Rectangle<float> r, ColourRole fill, float cornerRadius,
                      ColourRole border, float stroke)
{
    // The style of the kind mapped from the fill role supplies the shading values; fill and border
    // are then replaced. No shadow is drawn, and the body is always raised, even for a recessed
    // style.
    auto style = theme().surface (kindForFillRole (fill));
    style.fill = fill;
    style.border = border;
    paintRaisedBody (g, r, style, cornerRadius);
    paintOutline (g, r, border, cornerRadius, stroke);
}

namespace
{
// The area a surface's drawing can touch: its rectangle, its shadow and the sheen's edge stroke,
// which straddles the outline.
juce::Rectangle<int> surfaceExtent (juce::Rectangle<float> r, const SurfaceStyle& style)
{
    // The shadow rectangle uses the same integer spread as drawShadow. Example: r (10, 10, 100,
    // 40) with radius 8 and offset (0, 3) gives spread 2 and shadow (8, 11, 104, 44); the union is
    // (8, 10, 104, 45), and the extra pixel makes it (7, 9, 106, 47).
    auto extent = r;
    const auto spec = theme().shadow (style.shadow);
    if (style.shadow != ShadowLevel::none && spec.opacity > 0.0f && spec.radius > 0)
    {
        const auto spread = static_cast<float> (spec.radius / 4);
        extent = extent.getUnion (r.translated ((float) spec.offset.x, (float) spec.offset.y).expanded (spread));
    }
    return extent.expanded (1.0f).getSmallestIntegerContainer();
}

// Everything a surface's pixels depend on, positions taken relative to its extent.
std::uint64_t surfaceKey (juce::Rectangle<int> extent, juce::Rectangle<float> r, const SurfaceStyle& style,
                          float radius, float stroke, const SheenGeometry& sheen, bool recessedSheen)
{
    // Positions are taken relative to the extent, so the same surface moved by whole pixels hits
    // the same entry, while a fractional shift changes r - origin and gives a new one. The overlay
    // and raised colours are included because the highlight and the recessed body read them, and
    // the three booleans are packed into the bits of one word.
    const auto origin = extent.getPosition().toFloat();
    const auto spec = theme().shadow (style.shadow);
    SurfaceKey key;
    key.add (r - origin).add (radius).add (stroke)
        .add (role (style.fill)).add (role (style.border)).add ((std::uint32_t) style.shadow)
        .add (spec.colour).add ((std::uint32_t) spec.radius).add ((std::uint32_t) spec.offset.x)
        .add ((std::uint32_t) spec.offset.y).add (spec.opacity)
        .add (style.topLift).add (style.bottomShade).add (style.midPoint).add (style.highlightAlpha)
        .add ((std::uint32_t) (style.recessed ? 1 : 0) | (recessedSheen ? 2u : 0u) | (theme().dark ? 4u : 0u))
        .add (role (ColourRole::surfaceOverlay)).add (role (ColourRole::surfaceRaised))
        .add (sheen.strength).add (sheen.start - origin).add (sheen.end - origin);
    return key.value();
}

// A sheen paints its body in opaque colours over the whole surface, so a surface that gets one
// keeps only its shadow from the plain drawing: its body and outline would be covered entirely.
// Surfaces are drawn from the remembered ones: their gradients cost far more than a copy.
void drawSurfaceUnderSheen (juce::Graphics& g, juce::Rectangle<float> r, SurfaceKind kind, float cornerRadius,
                            float stroke, const SheenGeometry& sheen, bool recessedSheen)
{
    // The lambda captures by reference; drawRemembered calls it before returning and sets the
    // origin so that it paints in g's coordinates.
    if (r.isEmpty())
        return;

    const auto style = theme().surface (kind);
    const auto radius = cornerRadius >= 0.0f ? cornerRadius : style.radius;
    const auto width = stroke >= 0.0f ? stroke : style.stroke;
    const auto extent = surfaceExtent (r, style);

    drawRemembered (g, extent, surfaceKey (extent, r, style, radius, width, sheen, recessedSheen),
                    [&] (juce::Graphics& surface)
    {
        // With no sheen the plain surface is drawn; otherwise only the shadow is drawn, followed
        // by the sheen.
        if (sheen.strength <= 0.0f)
        {
            drawSurface (surface, r, kind, radius, width);
            return;
        }

        if (style.shadow != ShadowLevel::none)
            drawShadow (surface, r, style.shadow, radius);
        drawSheen (surface, sheen, r, radius, role (style.fill), recessedSheen);
    });
}
} // namespace

void drawSurfaceWithSheen (juce::Graphics& g, juce::Component& owner, juce::Rectangle<float> r, SurfaceKind kind,
                           float cornerRadius, float stroke)
{
    // Full intensity; recessed kinds take the recessed form of the sheen.
    drawSurfaceUnderSheen (g, r, kind, cornerRadius, stroke, sheenFor (owner, r, 1.0f),
                           theme().surface (kind).recessed);
}

void drawFocusRing (juce::Graphics& g, juce::Rectangle<float> r, FocusShape shape, float cornerRadius)
{
    // Inset by 1, the 2-pixel centred stroke lies wholly inside r; a rectangle of 2 pixels or less
    // in either dimension gets no ring.
    const auto inner = shrink (r, 1.0f);
    if (inner.getWidth() <= 0.0f || inner.getHeight() <= 0.0f)
        return;

    g.setColour (role (ColourRole::borderFocus));
    switch (shape)
    {
        case FocusShape::roundedRectangle: strokeRounded (g, inner, cornerRadius, 2.0f); break;
        case FocusShape::ellipse: g.drawEllipse (inner, 2.0f); break;
        case FocusShape::pill: strokeRounded (g, inner, inner.getHeight() * 0.5f, 2.0f); break;
        default: break;
    }
}

void drawFocusRingIfFocused (juce::Graphics& g, juce::Rectangle<float> r, const juce::Component& component,
                             FocusShape shape, float cornerRadius)
{
    // Passing false asks about the component itself, so a focused child does not light this ring.
    if (component.hasKeyboardFocus (false))
        drawFocusRing (g, r, shape, cornerRadius);
}

SheenGeometry computeSheen (const LightSource& light, juce::Rectangle<float> r, juce::Point<float> lightPosition,
                            float distance, float intensity)
{
    SheenGeometry sheen;
    // strength multiplies the clamped light intensity, a distance factor and the clamped call
    // intensity. With falloff 400, a distance of 100 gives 0.75, while a distance of 500 gives
    // -0.25, which is raised to the floor of 0.35, so a distant surface keeps a faint sheen. A
    // falloff below 1 counts as 1.
    sheen.strength = clamp01 (light.intensity)
                   * juce::jlimit (0.35f, 1.0f, 1.0f - distance / juce::jmax (light.falloff, 1.0f))
                   * clamp01 (intensity);
    if (sheen.strength <= 0.0f)
        return sheen;

    const auto centre = r.getCentre();
    auto direction = lightPosition - centre;
    const auto length = direction.getDistanceFromOrigin();
    // A light at the centre has no direction, so light from straight above is assumed.
    direction = length < 0.001f ? juce::Point<float> (0.0f, -1.0f) : direction / length;

    // The half-size is projected onto the direction, so start and end lie on the rectangle's
    // bounds along that line: for direction (0, -1) these are the top and bottom centres; for
    // (0.6, -0.8) on 100 x 40 the reach is 30 + 16 = 46.
    const auto extent = std::abs (direction.x) * r.getWidth() * 0.5f + std::abs (direction.y) * r.getHeight() * 0.5f;
    sheen.start = centre + direction * extent;
    sheen.end = centre - direction * extent;
    return sheen;
}

juce::Colour mixColour (juce::Colour a, juce::Colour b, float t)
{
    // Each channel is interpolated and rounded, and alpha is not carried over: grey 100 towards
    // white at t = 0.16 gives 100 + 155 x 0.16 = 124.8, which rounds to 125.
    const auto mix = [t] (juce::uint8 x, juce::uint8 y)
    {
        const auto v = static_cast<float> (x) + (static_cast<float> (y) - static_cast<float> (x)) * t;
        return static_cast<juce::uint8> (juce::jlimit (0, 255, juce::roundToInt (v)));
    };
    return juce::Colour (mix (a.getRed(), b.getRed()), mix (a.getGreen(), b.getGreen()),
                         mix (a.getBlue(), b.getBlue()));
}

SheenGeometry sheenFor (const juce::Component& component, juce::Rectangle<float> r, float intensity)
{
    const auto& light = lightSource();
    // An empty SheenGeometry is returned when the light is off, the request is empty, or the
    // component has no separate top-level parent to place the light in.
    if (! light.enabled || light.intensity <= 0.0f || intensity <= 0.0f || r.isEmpty())
        return {};

    auto* top = component.getTopLevelComponent();
    if (top == nullptr || top == &component)
        return {};

    const juce::Point<float> lightInTop (light.x, light.y);
    // The light's position is held in top-level coordinates: the distance is measured there, and
    // the light is converted into local coordinates only for the direction.
    const auto centreInTop = top->getLocalPoint (&component, r.getCentre());
    const auto lightInLocal = component.getLocalPoint (top, lightInTop);
    const auto distance = centreInTop.getDistanceFrom (lightInTop);
    return computeSheen (light, r, lightInLocal, distance, intensity);
}

void drawSheen (juce::Graphics& g, const SheenGeometry& sheen, juce::Rectangle<float> r, float cornerRadius,
                juce::Colour base, bool recessed)
{
    // The body gradient runs from start, nearest the light, to end, with the opaque base at the
    // middle: a raised surface lightens towards the light and darkens away from it, and a recessed
    // one does the reverse. The edge stroke is 1 pixel wide and centred on r's edge, so half of it
    // falls outside r.
    if (sheen.strength <= 0.0f)
        return;

    const auto s = sheen.strength;
    juce::Colour bodyStart, bodyEnd, edgeStart, edgeEnd;
    if (recessed)
    {
        bodyStart = mixColour (base, juce::Colours::black, 0.12f * s);
        bodyEnd = mixColour (base, juce::Colours::white, 0.16f * s);
        edgeStart = juce::Colours::black.withAlpha (0.32f * s);
        edgeEnd = juce::Colours::transparentBlack;
    }
    else
    {
        bodyStart = mixColour (base, juce::Colours::white, 0.16f * s);
        bodyEnd = mixColour (base, juce::Colours::black, 0.18f * s);
        edgeStart = juce::Colours::white.withAlpha (0.42f * s);
        edgeEnd = juce::Colours::black.withAlpha (0.3f * s);
    }

    juce::ColourGradient body (bodyStart, sheen.start, bodyEnd, sheen.end, false);
    body.addColour (0.5, base.withAlpha (1.0f));
    g.setGradientFill (body);
    fillRounded (g, r, cornerRadius);

    juce::ColourGradient edge (edgeStart, sheen.start, edgeEnd, sheen.end, false);
    if (! recessed)
        edge.addColour (0.5, juce::Colours::transparentBlack);
    g.setGradientFill (edge);
    strokeRounded (g, r, cornerRadius, 1.0f);
}

void drawLightSheen (juce::Graphics& g, const juce::Component& component, juce::Rectangle<float> r,
                     float cornerRadius, juce::Colour base, bool recessed, float intensity)
{
    drawSheen (g, sheenFor (component, r, intensity), r, cornerRadius, base, recessed);
}

namespace
{
bool showsActive (const ControlSurfaceState& state)
{
    return state.on || state.selected || state.pulsing || state.emphasised;
}

bool showsFlat (const ControlSurfaceState& state)
{
    return ! state.enabled || state.inactive;
}
} // namespace

juce::Colour controlSurfaceFill (const ControlSurfaceState& state)
{
    // A flat control always uses the inactive fill, made opaque; any other control takes the fill
    // of its variant's active or normal kind.
    if (showsFlat (state))
        return role (ColourRole::controlFillInactive).withAlpha (1.0f);
    const auto vs = variantStyle (state.variant);
    return role (theme().surface (showsActive (state) ? vs.activeKind : vs.normalKind).fill);
}

namespace
{
// A hovered command takes the lifted surface; other controls a faint wash of the overlay surface.
juce::Colour hoverWash (const VariantStyle& style)
{
    // A command takes the lifted surface; other controls a faint wash of the overlay surface.
    return style.commandLook ? role (ColourRole::surfaceLifted) : role (ColourRole::surfaceOverlay).withAlpha (0.07f);
}

// Held down, a control darkens only as far as the texts it carries keep their ratios: on a light
// fill under dark texts a full shade would take them below.
float pressShade (juce::Colour fill)
{
    // Passes 0.24 as the full black shade, together with the ratios that primary (4.5) and muted
    // (3.0) text must keep on the result.
    return readableShade (fill, juce::Colours::black, 0.24f,
                          { { role (ColourRole::textPrimary), 4.5 }, { role (ColourRole::textMuted), 3.0 } });
}
} // namespace

juce::Colour controlSurfaceShown (const ControlSurfaceState& state)
{
    // Computes the single colour that the control's fill appears as, using the same hover and
    // press rules as drawControlSurface.
    auto fill = controlSurfaceFill (state);
    if (showsFlat (state))
        return fill;
    if (state.hover && state.code() != 2)
        fill = fill.overlaidWith (hoverWash (variantStyle (state.variant)));
    if (state.pressed)
        fill = fill.overlaidWith (juce::Colours::black.withAlpha (pressShade (fill)));
    return fill;
}

void drawControlSurface (juce::Graphics& g, juce::Rectangle<float> r, const ControlSurfaceState& state)
{
    // The order of painting matters: surface with sheen, hover, press, active outline and bar, the
    // state rings, and the focus ring last, so each later layer sits on top.
    const auto vs = variantStyle (state.variant);
    const bool active = showsActive (state);
    const auto kind = active ? vs.activeKind : vs.normalKind;
    const auto radius = vs.cornerRadius;

    if (showsFlat (state))
    {
        // A disabled or inactive control shows as a flat shape: the opaque fill would cover its
        // body, bars and rings, so only the shadow around it is drawn first.
        const auto style = theme().surface (kind);
        if (style.shadow != ShadowLevel::none)
            drawShadow (g, r, style.shadow, radius);
        g.setColour (controlSurfaceFill (state));
        fillRounded (g, r, radius);
        if (state.focused && state.enabled)
            drawFocusRing (g, r, FocusShape::roundedRectangle, radius);
        return;
    }

    // Control surfaces take the sheen in its raised form even where their kind is recessed.
    drawSurfaceUnderSheen (g, r, kind, radius, 1.0f,
                           state.owner != nullptr ? sheenFor (*state.owner, r, 0.45f) : SheenGeometry {}, false);

    // code() returns 2 only when pressed outranks every other set flag, so in that case the press
    // shade replaces the hover wash rather than adding to it.
    if (state.hover && state.code() != 2)
    {
        g.setColour (hoverWash (vs));
        fillRounded (g, r, radius);
    }

    if (state.pressed)
    {
        g.setColour (juce::Colours::black.withAlpha (pressShade (controlSurfaceFill (state))));
        fillRounded (g, r, radius);
    }

    if (active)
    {
        if (vs.commandLook)
        {
            g.setColour (role (ColourRole::textPrimary));
            strokeRounded (g, shrink (r, 0.5f), radius, 1.0f);
        }

        if (! vs.noBar)
        {
            // A selected control's bar always uses the selection accent. An inset bar starts 1
            // pixel in from the left, top and right, and a flush bar covers the full width.
            g.setColour (role (state.selected ? ColourRole::accentSelection : vs.barRole));
            if (vs.insetBar)
                g.fillRect (juce::Rectangle<float> (r.getX() + 1.0f, r.getY() + 1.0f,
                                                    juce::jmax (0.0f, r.getWidth() - 2.0f), 2.0f));
            else
                g.fillRect (juce::Rectangle<float> (r.getX(), r.getY(), r.getWidth(), 2.0f));
        }
    }

    // The rings are stroked in call order, so later ones paint over earlier ones. A drop
    // candidate's ring is suppressed while it is also the target, so the two never stack.
    const auto ring = [&] (bool flag, ColourRole colour, float alpha, float inset, float width)
    {
        if (! flag)
            return;
        g.setColour (role (colour).withAlpha (alpha));
        strokeRounded (g, shrink (r, inset), radius, width);
    };

    ring (state.modulated, ColourRole::accentModRing, 0.72f, 0.5f, 1.5f);
    ring (state.dropCandidate && ! state.dropTarget, ColourRole::accentModRing, 0.48f, 1.0f, 1.5f);
    ring (state.dropTarget, ColourRole::accentModRing, 1.0f, 1.0f, 2.0f);
    ring (state.error, ColourRole::semanticError, 1.0f, 1.0f, 2.0f);
    ring (state.caution, ColourRole::semanticWarn, 1.0f, 0.5f, 1.0f);
    ring (state.warning, ColourRole::semanticWarn, 0.7f, 0.5f, 1.0f);
    ring (state.live, ColourRole::accentLive, 0.86f, 0.75f, 1.5f);
    ring (state.invalid, ColourRole::semanticError, 1.0f, 0.5f, 2.0f);

    if (state.focused)
        drawFocusRing (g, r, FocusShape::roundedRectangle, radius);
}

void drawHighlightFrame (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour colour, bool strong, bool error,
                         float cornerRadius)
{
    // An error overrides the given colour, and a transparent colour falls back to the modulation
    // ring colour.
    juce::Colour c;
    if (error)
        c = role (ColourRole::semanticError);
    else
        c = colour.isTransparent() ? role (ColourRole::accentModRing) : colour;

    g.setColour (c.withAlpha (strong ? 0.18f : 0.1f));
    // The glow extends 2 pixels beyond r and adds 2 to the radius, so its corners stay concentric
    // with the frame.
    fillRounded (g, r.expanded (2.0f), cornerRadius + 2.0f);

    const auto w = strong ? 2.0f : 1.5f;
    g.setColour (c.withAlpha (strong ? 0.95f : 0.58f));
    strokeRounded (g, shrink (r, w * 0.5f), cornerRadius, w);

    g.setColour (c.withAlpha (strong ? 0.95f : 0.7f));
    // A 2-pixel bar inset 6 pixels from the left, top and right; on a width of 12 or less its
    // width is 0.
    g.fillRoundedRectangle (juce::Rectangle<float> (r.getX() + 6.0f, r.getY() + 6.0f,
                                                    juce::jmax (0.0f, r.getWidth() - 12.0f), 2.0f),
                            1.0f);
}
} // namespace corvel::paint

namespace corvel::widgets
{
void fillAndOutlineRoundedRect (juce::Graphics& g, juce::Rectangle<int> r, juce::Colour fill, juce::Colour outline,
                                float cornerRadius, float outlineWidth)
{
    // Nothing is drawn for an empty rectangle; the outline is drawn only when it has a width and
    // is not transparent.
    if (r.isEmpty())
        return;

    const auto rf = r.toFloat();
    g.setColour (fill);
    g.fillRoundedRectangle (rf, cornerRadius);

    if (outlineWidth > 0.0f && ! outline.isTransparent())
    {
        g.setColour (outline);
        // Moving in by half a pixel and shrinking by one places a 1-pixel outline exactly on the
        // outermost pixel row, instead of straddling two rows.
        g.drawRoundedRectangle (rf.getX() + 0.5f, rf.getY() + 0.5f, juce::jmax (0.0f, rf.getWidth() - 1.0f),
                                juce::jmax (0.0f, rf.getHeight() - 1.0f), cornerRadius, outlineWidth);
    }
}
} // namespace corvel::widgets
