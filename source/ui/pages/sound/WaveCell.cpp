/*
 * Draws one wave cell: a themed control surface, a state-dependent fill and outline, then the
 * wave's glyph scaled and centred inside a 2-pixel inset. The glyphs are built once into a shared
 * static array: six are drawn by hand as lines and curves, and the four resonant shapes are
 * sampled from dsp::renderPdWaveform. mouseUp is replaced, so the cell never fires a click and
 * only reports through onRelease whether the release landed inside it.
 */
#include "ui/pages/sound/WaveCell.h"

#include "corvel/widgets/SurfacePainter.h"
#include "engine/oscillators/PdWaveform.h"
#include "processor/ModulationTables.h"
#include "ui/TokenPalette.h"

#include <array>

namespace vantrel::ui::widgets
{
namespace
{
// Coordinate box shared by the hand-drawn and the sampled glyphs; paintButton scales it uniformly
// to fit the cell.
constexpr float glyphWidth = 28.0f, glyphHeight = 9.0f;

// Guards both the wave table and the glyph array; any index outside 0..numOscWaves-1 falls back to
// wave 0.
bool isWaveIndex (int index) noexcept { return index >= 0 && index < numOscWaves; }

juce::String longLabel (int waveIndex)
{
    return oscWaveTable()[isWaveIndex (waveIndex) ? waveIndex : 0].longLabel;
}

// Needs at least one point, because begin() is dereferenced before the loop checks for an end.
juce::Path polyline (std::initializer_list<juce::Point<float>> points)
{
    juce::Path p;
    auto it = points.begin();
    p.startNewSubPath (*it);
    for (++it; it != points.end(); ++it)
        p.lineTo (*it);
    return p;
}

/** The resonant shapes are drawn from the engine's own wave at a moderate distortion. */
juce::Path renderedGlyph (int shape)
{
    juce::Path p;
    // 40 samples with t = i / 39, so both ends are included: x runs from 0 to 28. The clamped v
    // maps to y = 4.5 - 4v, so v = 1 gives y 0.5 and v = -1 gives y 8.5, the same band the
    // hand-drawn glyphs use.
    for (int i = 0; i < 40; ++i)
    {
        const float t = (float) i / 39.0f;
        const float v = std::clamp (dsp::renderPdWaveform (shape, t, 0.38f, 4.0f), -1.0f, 1.0f);
        const juce::Point<float> point (glyphWidth * t, 4.5f - 4.0f * v);
        if (i == 0)
            p.startNewSubPath (point);
        else
            p.lineTo (point);
    }
    return p;
}

std::array<juce::Path, numOscWaves> buildGlyphs()
{
    using P = juce::Point<float>;
    std::array<juce::Path, numOscWaves> glyphs;
    glyphs[dsp::pdSaw] = polyline ({ P (0, 0.5f), P (28, 8.5f), P (28, 0.5f) });
    glyphs[dsp::pdSquare] = polyline ({ P (0, 0.5f), P (14, 0.5f), P (14, 8.5f), P (28, 8.5f) });
    glyphs[dsp::pdPulse] = polyline ({ P (0, 8.5f), P (7, 8.5f), P (7, 0.5f), P (14, 0.5f), P (14, 8.5f), P (28, 8.5f) });
    glyphs[dsp::pdSinePulse] = polyline ({ P (0, 8.5f), P (4, 8.5f), P (4, 0.5f), P (10, 0.5f), P (10, 8.5f),
                                           P (18, 8.5f), P (18, 0.5f), P (24, 0.5f), P (24, 8.5f), P (28, 8.5f) });
    auto& halfSine = glyphs[dsp::pdHalfSine];
    halfSine.startNewSubPath (0, 8.5f);
    halfSine.lineTo (4, 8.5f);
    halfSine.cubicTo (8, 8.5f, 8, 0.5f, 14, 0.5f);
    halfSine.cubicTo (20, 0.5f, 20, 8.5f, 24, 8.5f);
    halfSine.lineTo (28, 8.5f);
    glyphs[dsp::pdPwm] = polyline ({ P (0, 0.5f), P (10, 0.5f), P (10, 8.5f), P (28, 8.5f) });
    // Shapes whose form comes from the engine are sampled rather than drawn by hand, so each glyph
    // follows the engine's rendering of that shape.
    for (int shape : { dsp::pdResSaw, dsp::pdResTriangle, dsp::pdResTrapezoid, dsp::pdResPulse })
        glyphs[(size_t) shape] = renderedGlyph (shape);
    return glyphs;
}
} // namespace

// The button is given an empty name; the wave's long label serves as the accessible title and the
// tooltip instead.
WaveCell::WaveCell (int index) : juce::Button ({}), waveIndex (index)
{
    setClickingTogglesState (true);
    setWantsKeyboardFocus (true);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setSize (44, 44);
    const auto label = longLabel (waveIndex);
    setTitle (label);
    setTooltip (label);
}

const juce::Path& WaveCell::waveGlyph (int index)
{
    // A function-local static, built on the first call and shared by every cell; callers receive a
    // reference to the same path.
    static const auto glyphs = buildGlyphs();
    return glyphs[(size_t) (isWaveIndex (index) ? index : 0)];
}

void WaveCell::mouseUp (const juce::MouseEvent& event)
{
    // Replaces the button's own mouse-up, so a cell never clicks: the strip selects through onRelease.
    const auto b = getLocalBounds().toFloat();
    const auto p = event.position;
    // Half-open bounds test: a release exactly on the right or bottom edge counts as outside.
    const bool inside = p.x >= b.getX() && p.y >= b.getY() && p.x < b.getRight() && p.y < b.getBottom();
    // Because the base mouse-up never runs, the cell's state is set here; otherwise it would keep
    // showing as pressed after the release.
    setState (inside ? juce::Button::buttonOver : juce::Button::buttonNormal);
    // A disabled cell still resets its look but reports nothing.
    if (isEnabled() && onRelease)
        onRelease (inside);
}

void WaveCell::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto b = getLocalBounds().toFloat();
    const bool on = getToggleState();
    const bool enabled = isEnabled();
    const auto& t = tokens();

    corvel::paint::ControlSurfaceState surface;
    surface.hover = highlighted;
    surface.pressed = down;
    surface.on = on;
    surface.focused = hasKeyboardFocus (false);
    surface.enabled = enabled;
    surface.variant = static_cast<int> (corvel::paint::SurfaceVariant::waveCell);
    corvel::paint::drawControlSurface (g, b, surface);

    if (enabled)
    {
        // Inset by half a pixel on each side and clamped at zero, so a cell narrower than one
        // pixel gets an empty rectangle rather than a negative one.
        const juce::Rectangle<float> r (b.getX() + 0.5f, b.getY() + 0.5f, std::max (0.0f, b.getWidth() - 1.0f),
                                        std::max (0.0f, b.getHeight() - 1.0f));
        juce::Colour fill, outline;
        // The lit cell takes the accent colour, with a stronger fill while hovered; a hovered
        // unlit cell is brighter than an idle one. Both lit and hovered cells get the thicker 1.5
        // outline.
        if (on)
        {
            fill = t.accentPrimary.withAlpha (highlighted ? 0.34f : 0.26f);
            outline = t.accentPrimary;
        }
        else if (highlighted)
        {
            fill = t.bgSurface2.brighter (0.18f);
            outline = t.controlBorderHover;
        }
        else
        {
            fill = t.bgSurface2.brighter (0.09f);
            outline = t.borderHair.brighter (0.12f);
        }
        g.setColour (fill);
        g.fillRoundedRectangle (r, 2.0f);
        g.setColour (outline);
        g.drawRoundedRectangle (r, 2.0f, on || highlighted ? 1.5f : 1.0f);
    }

    // For a 44 x 44 cell: w = h = 40, s = min(40 / 9, 40 / 28) ≈ 1.43. The glyph becomes about 40
    // x 12.9 and is shifted to x = 2, y ≈ 15.6, which centres it within the inset area.
    const float w = std::max (0.0f, b.getWidth() - 4.0f), h = std::max (0.0f, b.getHeight() - 4.0f);
    const float s = std::min (h / glyphHeight, w / glyphWidth);
    // auto makes a copy here, so applyTransform changes only this local path and never the shared
    // glyph.
    auto glyph = waveGlyph (waveIndex);
    glyph.applyTransform (juce::AffineTransform::scale (s).translated (w * 0.5f + b.getX() + 2.0f - glyphWidth * s * 0.5f,
                                                                       h * 0.5f + b.getY() + 2.0f - glyphHeight * s * 0.5f));
    g.setColour (! enabled ? t.textDisabled : on ? t.accentPrimary : t.textPrimary);
    g.strokePath (glyph, juce::PathStrokeType (1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    // The overlay above covers the surface's focus ring: it is drawn again on top, so keyboard users
    // see that the arrows now step this strip's wave.
    if (surface.focused && enabled)
        corvel::paint::drawFocusRing (g, b, corvel::paint::FocusShape::roundedRectangle, 2.0f);
}
} // namespace vantrel::ui::widgets
