/*
 * Paints the inline chips. It picks a control-surface variant from the style and kind, adds a
 * decoration for the kind (an underline track or a recessed bar for sliders, a switch for
 * toggles), then lays out the label in capitals from the left and the value in capitals from the
 * right. Decorations are drawn only with the surface, but the text layout reserves room for them
 * either way. Colours are read from the current theme's roles on every call.
 */
#include "corvel/widgets/InlineChipPainter.h"

#include "corvel/widgets/SurfacePainter.h"
#include "corvel/widgets/ThemeJson.h"
#include "corvel/widgets/Typography.h"

#include <cmath>

namespace corvel::widgets
{
namespace
{
// The values of ChipSpec::kind.
constexpr int kindSlider = 0;
constexpr int kindToggle = 1;
constexpr int kindReadout = 2;

juce::Colour role (ColourRole r)
{
    return Theme::current().colour (r);
}

void drawUnderlineTrack (juce::Graphics& g, float x, float y, float w, float h, const ChipSpec& spec)
{
    // Alpha is chosen by precedence: disabled first, then pressed, then hovered or focused,
    // otherwise the idle 0.18.
    float alpha = 0.18f;
    if (! spec.enabled)
        alpha = 0.1f;
    else if (spec.pressed)
        alpha = 0.68f;
    else if (spec.hovered || spec.focused)
        alpha = 0.44f;

    g.setColour (role (ColourRole::accentDisplay).withAlpha (alpha));
    g.fillRoundedRectangle ({ x + 8.0f, y + h - 3.0f, juce::jmax (0.0f, w - 16.0f), 1.0f }, 0.5f);

    if (spec.hovered || spec.pressed || spec.focused)
    {
        const float length = spec.pressed ? 4.0f : 3.0f;
        // Three ticks 3 px apart near the right edge, drawn only while the chip is interacted with
        // and a pixel taller when it is pressed.
        for (const float tx : { x + w - 12.0f, x + w - 9.0f, x + w - 6.0f })
            g.fillRect (juce::Rectangle<float> (tx, y + h - 7.0f, 1.0f, length));
    }
}

// The well's shade lies under the label and the value: on a mid-tone or light chip it darkens
// only as far as they keep their ratios.
void drawBar (juce::Graphics& g, float x, float y, float w, float h, const ChipSpec& spec, juce::Colour ground,
              std::initializer_list<TextOnGround> texts)
{
    const juce::Rectangle<float> inner (x + 3.0f, y + 3.0f, juce::jmax (0.0f, w - 6.0f), juce::jmax (0.0f, h - 6.0f));
    const bool active = spec.hovered || spec.pressed || spec.focused;

    // The shade asked for, which readableShade may lower so the texts on this ground stay
    // readable.
    const auto wanted = ! spec.enabled ? 0.1f : (spec.pressed ? 0.28f : 0.2f);
    g.setColour (juce::Colours::black.withAlpha (readableShade (ground, juce::Colours::black, wanted, texts)));
    g.fillRoundedRectangle (inner, 2.0f);
    g.setColour (juce::Colours::black.withAlpha (spec.enabled ? 0.38f : 0.16f));
    g.drawRoundedRectangle (inner, 2.0f, 1.0f);

    g.setColour (juce::Colours::white.withAlpha (! spec.enabled ? 0.025f : (active ? 0.11f : 0.055f)));
    g.drawHorizontalLine (juce::roundToInt (inner.getY() + 1.0f), inner.getX() + 2.0f, inner.getRight() - 2.0f);

    const float grip = ! spec.enabled ? 0.12f : (active ? 0.58f : 0.26f);
    const float centre = inner.getCentreY();
    // Two grip lines, 8 and 5 px in from the well's right edge; the second is shorter and dimmer.
    const float first = inner.getRight() - 8.0f;
    g.setColour (role (ColourRole::accentDisplay).withAlpha (grip));
    g.fillRect (juce::Rectangle<float> (first, centre - 5.0f, 1.0f, 10.0f));
    g.setColour (role (ColourRole::borderSubtle).withAlpha (grip * 0.72f));
    g.fillRect (juce::Rectangle<float> (first + 3.0f, centre - 4.0f, 1.0f, 8.0f));
}

void drawSwitch (juce::Graphics& g, float x, float y, float w, float h, const ChipSpec& spec)
{
    // A 20 by 10 track ending 6 px from the chip's right edge, filling the 26 px that the text
    // layout reserves for toggles.
    const juce::Rectangle<float> track (x + w - 26.0f, y + h * 0.5f - 5.0f, 20.0f, 10.0f);
    const bool active = spec.hovered || spec.pressed;

    if (spec.on)
    {
        g.setColour (role (ColourRole::accentPrimary).withAlpha (spec.enabled ? 0.72f : 0.24f));
        g.fillRoundedRectangle (track, 5.0f);
    }
    else
    {
        g.setColour (role (ColourRole::borderSubtle).withAlpha (! spec.enabled ? 0.12f : (active ? 0.34f : 0.2f)));
        g.fillRoundedRectangle (track, 5.0f);
        g.setColour (role (ColourRole::borderSubtle).withAlpha (! spec.enabled ? 0.14f : (active ? 0.42f : 0.28f)));
        g.drawRoundedRectangle (track.reduced (0.5f), 5.0f, 1.0f);
    }

    // The knob's centre sits 5 px in from the end of the track on the "on" side: right when on,
    // left when off.
    const float knobCentreX = spec.on ? track.getRight() - 5.0f : track.getX() + 5.0f;
    g.setColour (juce::Colours::white.withAlpha (! spec.enabled ? 0.24f : (spec.on ? 0.9f : 0.62f)));
    g.fillEllipse (knobCentreX - 3.5f, track.getCentreY() - 3.5f, 7.0f, 7.0f);
}
} // namespace

void paintInlineChip (juce::Graphics& g, juce::Rectangle<int> bounds, const ChipSpec& spec)
{
    const float x = static_cast<float> (bounds.getX());
    const float y = static_cast<float> (bounds.getY());
    const float w = static_cast<float> (bounds.getWidth());
    const float h = static_cast<float> (bounds.getHeight());

    const auto labelColour = role (spec.enabled ? ColourRole::textMuted : ColourRole::textDisabled);
    const auto valueColour = spec.hasValueColour ? spec.valueColour
                                                 : role (spec.enabled ? ColourRole::textPrimary : ColourRole::textDisabled);

    if (spec.drawBackground)
    {
        paint::ControlSurfaceState state;
        state.hover = spec.hovered;
        state.pressed = spec.pressed;
        state.on = spec.on;
        state.focused = spec.focused;
        state.enabled = spec.enabled;
        auto variant = paint::SurfaceVariant::readout;
        // The status style overrides the kind; otherwise sliders scrub, toggles switch, and
        // readouts or any other kind keep the readout surface.
        if (spec.chipStyle == 2)
            variant = paint::SurfaceVariant::statusChip;
        else if (spec.kind == kindSlider)
            variant = paint::SurfaceVariant::scrubValue;
        else if (spec.kind == kindToggle)
            variant = paint::SurfaceVariant::toggle;
        state.variant = static_cast<int> (variant);
        paint::drawControlSurface (g, bounds.toFloat(), state);

        if (spec.kind == kindSlider)
        {
            // The bar's shade is measured against the surface as shown in this state, with the
            // label held to a contrast ratio of 3 and the value to 4.5, or to 3 when disabled.
            if (spec.chipStyle == 1)
                drawBar (g, x, y, w, h, spec, paint::controlSurfaceShown (state),
                         { { labelColour, 3.0 }, { valueColour, spec.enabled ? 4.5 : 3.0 } });
            else
                drawUnderlineTrack (g, x, y, w, h, spec);
        }
        else if (spec.kind == kindToggle)
        {
            drawSwitch (g, x, y, w, h, spec);
        }
    }

    // 8 px of padding on each side, then room on the right for the decoration: 12 px for a bar, 16
    // for the underline's ticks, 26 for a switch. A 120 px toggle therefore leaves 78 px.
    int left = bounds.getX() + 8;
    int width = juce::jmax (0, bounds.getWidth() - 16);
    if (spec.kind == kindSlider)
        width = juce::jmax (0, width - (spec.chipStyle == 1 ? 12 : 16));
    else if (spec.kind == kindToggle)
        width = juce::jmax (0, width - 26);

    if (spec.label.isNotEmpty())
    {
        const auto text = spec.label.toUpperCase();
        const auto measured =
            static_cast<int> (std::ceil (measureTextWidth (typography::font (TextStyle::labelCompact), text)));
        // The label takes its measured width but leaves the value at least 16 px whenever there
        // are more than 16 px to share.
        const int labelWidth = juce::jmin (measured, width > 16 ? width - 16 : 0, width);
        typography::drawText (g, TextStyle::labelCompact, text,
                              juce::Rectangle<int> (left, bounds.getY(), labelWidth, bounds.getHeight()).toFloat(),
                              labelColour, juce::Justification::centredLeft);
        width -= labelWidth;
        const int gap = juce::jmin (8, width);
        width -= gap;
        left += labelWidth + gap;
    }

    // Continuing the example: a 40 px label plus the 8 px gap leaves 30 px of the 78, under the 48
    // px a toggle needs, so no value is drawn.
    if (spec.kind == kindToggle && width < 48)
        return;

    // valueFontRole is cast to a TextStyle as it stands.
    typography::drawText (g, static_cast<TextStyle> (spec.valueFontRole), spec.value.toUpperCase(),
                          juce::Rectangle<int> (left, bounds.getY(), width, bounds.getHeight()).toFloat(), valueColour,
                          juce::Justification::centredRight);
}
} // namespace corvel::widgets
