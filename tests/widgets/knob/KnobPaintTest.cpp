// Pixel probes of the knob under the probe theme (every colour role distinct, no light): the value
// arc, the modulation ring, the summed arc, the live marker, highlights and the disabled look.

#include "corvel/widgets/Knob.h"
#include "widgets/harness/Render.h"

#include <gtest/gtest.h>

#include <cmath>

using corvel::ColourRole;
using corvel::widgets::Knob;
using widgets_test::blend;
using widgets_test::probeColour;
using widgets_test::renderBackground;
using widgets_test::renderComponent;

namespace
{
constexpr float pi = juce::MathConstants<float>::pi;

/** The pixel whose centre lies nearest to the point at the angle (clockwise from 12 o'clock) and
    radius around the dial centre of a default standard knob (centre 52, 24). */
juce::Point<int> pixelAt (float angle, float radius)
{
    // The dial angle runs clockwise from 12 o'clock, so x uses sin and y subtracts cos because
    // screen y grows downward. For example, angle 0.5 pi at radius 14.6 gives the point (66.6,
    // 24), which is 3 o'clock.
    const auto x = 52.0f + radius * std::sin (angle);
    const auto y = 24.0f - radius * std::cos (angle);
    // Flooring picks the pixel that contains the point, so (66.6, 24) becomes pixel (66, 24).
    return { static_cast<int> (std::floor (x)), static_cast<int> (std::floor (y)) };
}

float angleOf (double proportion)
{
    return 1.25f * pi + 1.5f * pi * static_cast<float> (proportion);
}

juce::Colour at (const juce::Image& image, juce::Point<int> p)
{
    return image.getPixelAt (p.x, p.y);
}

// This is a macro rather than a function so that a failure reports the calling line and callers
// can stream more text, such as a case name, after it. The tolerance of 4 is passed to
// widgets_test::near.
#define EXPECT_COLOUR_AT(image, point, expected)                                                        \
    EXPECT_TRUE (widgets_test::near (at ((image), (point)), (expected), 4))                          \
        << "pixel " << (point).toString() << " is " << widgets_test::describe (at ((image), (point))) \
        << ", expected " << widgets_test::describe (expected)

const auto P = probeColour;
// The plain modulation ring is the indicator colour laid at 0.34 over the background. Being a
// lambda, it is evaluated at each call inside a running test rather than once at static
// initialisation.
const auto ring = [] { return blend (renderBackground, P (ColourRole::indicatorModulation), 0.34f); };

/** Counts pixels of the rectangle within a small distance of the colour. */
int countNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance = 12)
{
    // Scans the half-open rectangle row by row. An empty rectangle yields 0.
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            n += widgets_test::near (image.getPixelAt (x, y), colour, tolerance) ? 1 : 0;
    return n;
}

/** True when the pixel lies between two colours (a thin stroke partly covering it), at least the
    given fraction of the way from the first to the second, every channel agreeing. */
bool partlyCovered (juce::Colour pixel, juce::Colour under, juce::Colour full, float minimumFraction)
{
    // For each channel, works out how far the pixel sits along the straight line from under to
    // full. For example, under 40, full 240 and pixel 160 give 0.6.
    const int p[] = { pixel.getRed(), pixel.getGreen(), pixel.getBlue() };
    const int u[] = { under.getRed(), under.getGreen(), under.getBlue() };
    const int f[] = { full.getRed(), full.getGreen(), full.getBlue() };
    float lowest = 1.0f, highest = 0.0f;
    for (int i = 0; i < 3; ++i)
    {
        // Channels where the two colours nearly match are skipped, because dividing by a tiny
        // difference would blow up rounding error. If all three are skipped, lowest stays 1 and
        // highest stays 0, so the check passes for any minimum up to 1.
        if (std::abs (f[i] - u[i]) < 24)
            continue;
        const auto fraction = static_cast<float> (p[i] - u[i]) / static_cast<float> (f[i] - u[i]);
        lowest = std::min (lowest, fraction);
        highest = std::max (highest, fraction);
    }
    // The 1.05 ceiling allows slight rounding overshoot past the full colour. The spread limit of
    // 0.12 requires every channel to give about the same fraction, so the pixel really is a mix of
    // the two colours.
    return lowest >= minimumFraction && highest <= 1.05f && highest - lowest < 0.12f;
}

// Each test runs with the probe theme and a ScopedLight in place. Both are members, so they last
// for the whole test body.
struct PaintFixture : ::testing::Test
{
    widgets_test::ScopedTheme theme { widgets_test::makeProbeTheme() };
    widgets_test::ScopedLight light;
};

using KnobPaint = PaintFixture;
} // namespace

TEST_F (KnobPaint, DialBodyTrackValueArcAndPointer)
{
    Knob knob;
    knob.setValue (0.5, juce::dontSendNotification);
    const auto image = renderComponent (knob);
    const auto body = P (ColourRole::surfaceOverlay);
    const auto text = P (ColourRole::textPrimary);

    // (52, 30) is 6 pixels below the dial centre. That is inside the body and clear of the track
    // and of the pointer, which points up at value 0.5.
    EXPECT_COLOUR_AT (image, juce::Point<int> (52, 30), body);
    // Left (9 o'clock) lies under the value arc, right (3 o'clock) only under the track.
    EXPECT_COLOUR_AT (image, pixelAt (1.5f * pi, 14.6f), blend (blend (body, text, 0.22f), text, 0.7f));
    EXPECT_COLOUR_AT (image, pixelAt (0.5f * pi, 14.6f), blend (body, text, 0.22f));
    // The pointer at 12 o'clock, 0.31 of the track diameter out.
    EXPECT_COLOUR_AT (image, pixelAt (0.0f, 9.3f), text);
    // Nothing is drawn where the modulation ring would be.
    EXPECT_COLOUR_AT (image, pixelAt (0.5f * pi, 21.6f), renderBackground);
}

TEST_F (KnobPaint, BipolarArcGrowsFromTheTopCentre)
{
    // The second constructor flag makes the arc start at 12 o'clock, as the test's name says. At
    // 0.5 the arc has no length, so both sides show bare track.
    Knob knob (Knob::standard, true, false);
    const auto body = P (ColourRole::surfaceOverlay);
    const auto text = P (ColourRole::textPrimary);
    const auto track = blend (body, text, 0.22f);
    const auto arc = blend (track, text, 0.7f);

    knob.setValue (0.5, juce::dontSendNotification);
    auto image = renderComponent (knob);
    EXPECT_COLOUR_AT (image, pixelAt (1.5f * pi, 14.6f), track);
    EXPECT_COLOUR_AT (image, pixelAt (0.5f * pi, 14.6f), track);

    knob.setValue (0.0, juce::dontSendNotification);
    image = renderComponent (knob);
    // Value 0 sweeps the arc counter-clockwise from the top to the range start, passing 9 o'clock.
    EXPECT_COLOUR_AT (image, pixelAt (1.5f * pi, 14.6f), arc);
    EXPECT_COLOUR_AT (image, pixelAt (0.5f * pi, 14.6f), track);

    knob.setValue (1.0, juce::dontSendNotification);
    image = renderComponent (knob);
    EXPECT_COLOUR_AT (image, pixelAt (1.5f * pi, 14.6f), track);
    // Value 1 sweeps clockwise to the range end, passing 3 o'clock.
    EXPECT_COLOUR_AT (image, pixelAt (0.5f * pi, 14.6f), arc);
}

TEST_F (KnobPaint, ModulatedValueMarkerFollowsTheLiveValue)
{
    // The third flag turns on the modulation ring, which setModulated (false) later removes.
    Knob knob (Knob::standard, false, true);
    knob.setValue (0.0, juce::dontSendNotification);
    const auto indicator = P (ColourRole::indicatorModulation);
    // The marker is the indicator laid at 0.92 over the ring. The summed arc uses 0.72, so the two
    // stay distinguishable.
    const auto marker = blend (ring(), indicator, 0.92f);

    knob.setModulatedValue (0.25);
    auto image = renderComponent (knob);
    EXPECT_COLOUR_AT (image, pixelAt (angleOf (0.25), 21.6f), marker);
    EXPECT_COLOUR_AT (image, pixelAt (angleOf (0.75), 21.6f), ring());
    // 3 o'clock corresponds to a proportion of about 0.83, away from both marker positions, so it
    // shows plain ring.
    EXPECT_COLOUR_AT (image, pixelAt (0.5f * pi, 21.6f), ring());

    knob.setModulatedValue (0.75);
    image = renderComponent (knob);
    EXPECT_COLOUR_AT (image, pixelAt (angleOf (0.25), 21.6f), ring());
    EXPECT_COLOUR_AT (image, pixelAt (angleOf (0.75), 21.6f), marker);

    // A knob without the flag shows neither ring nor marker.
    knob.setModulated (false);
    image = renderComponent (knob);
    EXPECT_COLOUR_AT (image, pixelAt (angleOf (0.75), 21.6f), renderBackground);
}

TEST_F (KnobPaint, SummedArcAddsMatrixDepthsAndLeavesMacrosOut)
{
    const auto indicator = P (ColourRole::indicatorModulation);
    // The summed arc is weaker than the marker: 0.72 of the indicator over the ring.
    const auto arc = blend (ring(), indicator, 0.72f);

    struct Case
    {
        const char* name;
        double value;
        std::vector<Knob::ModulationOverlay> overlays;
        float onArc;  // proportion under the arc (negative: none expected)
        float offArc; // proportion outside it
    };
    // The last overlay field is 1 in the routes the case names call macros, and those are left out
    // of the sum. In case one, 0 + 0.6 + 0.7 = 1.3 clamps to 1, so 0.9 is covered. Case three
    // spans 0.5 to 0.7, and case four spans 0.3 to 0.5.
    const Case cases[] = {
        { "two matrix routes clamp to the range end", 0.0, { { {}, 0.6f, 0.0f, 0 }, { {}, 0.7f, 0.0f, 0 }, { {}, -0.9f, 0.0f, 1 } }, 0.9f, -1.0f },
        { "a macro route alone draws no arc", 0.5, { { {}, -0.9f, 0.0f, 1 } }, -1.0f, 0.3f },
        { "a positive route above the value", 0.5, { { {}, 0.2f, 0.0f, 0 } }, 0.6f, 0.4f },
        { "a negative route below the value", 0.5, { { {}, -0.2f, 0.0f, 0 } }, 0.4f, 0.6f },
    };

    for (const auto& c : cases)
    {
        Knob knob (Knob::standard, false, true);
        knob.setValue (c.value, juce::dontSendNotification);
        knob.setModulatedValue (1.0); // marker out of the way
        const auto overlays = c.overlays;
        // The overlays are captured by value, so the provider returns its own copy on every call.
        knob.setModulationOverlaysProvider ([overlays] { return overlays; });
        const auto image = renderComponent (knob);
        if (c.onArc >= 0.0f)
        {
            EXPECT_COLOUR_AT (image, pixelAt (angleOf (c.onArc), 21.6f), arc) << c.name;
        }
        if (c.offArc >= 0.0f)
        {
            EXPECT_COLOUR_AT (image, pixelAt (angleOf (c.offArc), 21.6f), ring()) << c.name;
        }
    }

    // Without overlays the depth getter stands in; below 0.001 it draws nothing, the marker stays.
    Knob knob (Knob::standard, false, true);
    knob.setValue (0.5, juce::dontSendNotification);
    knob.setModulatedValue (0.6);
    // Only the first callback is supplied; the other three are null.
    knob.setDepthCallbacks ([] { return 0.0005f; }, nullptr, nullptr, nullptr);
    auto image = renderComponent (knob);
    // 0.55 lies between the value and the marker, yet shows only ring because no arc is drawn.
    EXPECT_COLOUR_AT (image, pixelAt (angleOf (0.55), 21.6f), ring());
    EXPECT_COLOUR_AT (image, pixelAt (angleOf (0.6), 21.6f), blend (ring(), indicator, 0.92f));

    knob.setDepthCallbacks ([] { return 0.3f; }, nullptr, nullptr, nullptr);
    image = renderComponent (knob);
    // With depth 0.3 above the value 0.5, the probe at 0.7 falls on the arc.
    EXPECT_COLOUR_AT (image, pixelAt (angleOf (0.7), 21.6f), arc);
}

TEST_F (KnobPaint, DisabledKnobFadesAndShowsNoPointer)
{
    Knob knob;
    knob.setValue (0.5, juce::dontSendNotification);
    knob.setEnabled (false);
    const auto image = renderComponent (knob);
    // Disabling fades the body to 0.35 over the background. The probe at the pointer position
    // therefore sees plain body.
    const auto faded = blend (renderBackground, P (ColourRole::surfaceOverlay), 0.35f);
    EXPECT_COLOUR_AT (image, juce::Point<int> (52, 30), faded);
    EXPECT_COLOUR_AT (image, pixelAt (0.0f, 9.3f), faded); // no pointer
    EXPECT_TRUE (knob.getValueTextBounds().isEmpty());
    // The value row is y 72 to 96. Primary text must be absent even at the loose tolerance of 30,
    // while muted text faded by 0.35 must appear.
    EXPECT_EQ (countNear (image, { 0, 72, 104, 24 }, P (ColourRole::textPrimary), 30), 0);
    EXPECT_GT (countNear (image, { 0, 72, 104, 24 }, blend (renderBackground, P (ColourRole::textMuted), 0.35f), 6), 0)
        << "n/a in the muted colour";
}

TEST_F (KnobPaint, HighlightsHoverPulseAndRoutingRings)
{
    const auto red = juce::Colour (0xffe02020);
    const auto orange = juce::Colour (0xffff9900);
    // 0.1 + 0.9 × 0.5 = 0.55.
    const auto pulseAlpha = 0.1f + 0.9f * 0.5f; // phase 0

    {
        Knob knob;
        knob.setModulationDropEnabled (true);
        knob.setDropHighlight (true, red);
        const auto image = renderComponent (knob);
        EXPECT_COLOUR_AT (image, pixelAt (0.5f * pi, 21.5f), blend (renderBackground, red, 0.34f)) << "drop highlight";

        // The drag description is the var 5, with no source component and a default position.
        knob.itemDragEnter ({ juce::var (5), nullptr, {} });
        const auto hovering = renderComponent (knob);
        // The hover ring replaces the highlight, with a dot under the ring's top.
        EXPECT_COLOUR_AT (hovering, juce::Point<int> (52, 4), blend (renderBackground, red, 0.96f)) << "hover dot";
        EXPECT_COLOUR_AT (hovering, pixelAt (0.5f * pi, 21.6f), blend (renderBackground, red, 0.88f)) << "hover ring";
    }
    {
        // A pulse draws the ring in the route's colour even without the modulated flag.
        Knob knob;
        knob.setModulationColourProvider ([orange] { return orange; });
        knob.startPulse();
        const auto image = renderComponent (knob);
        EXPECT_COLOUR_AT (image, pixelAt (0.5f * pi, 21.6f), blend (renderBackground, orange, pulseAlpha));
    }
    {
        Knob knob;
        // enterRoutingMode gets id 5, the colour, and a no-op float callback; the other callbacks
        // are null.
        knob.enterRoutingMode (5, orange, nullptr, nullptr, [] (float) {}, nullptr);
        const auto image = renderComponent (knob);
        // The 1.25-pixel ring only partly covers any pixel.
        EXPECT_TRUE (partlyCovered (at (image, pixelAt (0.5f * pi, 24.0f)), renderBackground,
                                    blend (renderBackground, orange, pulseAlpha), 0.5f))
            << "routing ring: " << widgets_test::describe (at (image, pixelAt (0.5f * pi, 24.0f)));
        // The body is interpolated 0.55 toward a 0.55-alpha orange, then composited over the
        // background by the tint's own alpha.
        const auto tint = P (ColourRole::surfaceOverlay).interpolatedWith (orange.withAlpha (0.55f), 0.55f);
        EXPECT_COLOUR_AT (image, juce::Point<int> (52, 30), blend (renderBackground, tint, tint.getFloatAlpha())) << "tinted body";
    }
}

TEST_F (KnobPaint, CaptionShowsThreeSourceDotsAndValueTakesTheModulationColour)
{
    const juce::Colour dots[] = { juce::Colour (0xffff0000), juce::Colour (0xff00ff00), juce::Colour (0xff0000ff),
                                  juce::Colour (0xffffff00) };
    Knob knob (Knob::standard, false, true);
    knob.setLabel ("CUTOFF");
    // dots is captured by reference, and it lives as long as knob in this test. The four dots get
    // ids 1 to 4.
    knob.setSourceDotsProvider ([&dots]
                                {
                                    std::vector<Knob::SourceDot> v;
                                    for (int i = 0; i < 4; ++i)
                                        v.push_back ({ i + 1, dots[i] });
                                    return v;
                                });
    // The caption row spans y 48 to 72 and the value row y 72 to 96. The dots are probed at the
    // looser tolerance of 40.
    const juce::Rectangle<int> captionRow (0, 48, 104, 24), valueRow (0, 72, 104, 24);

    auto image = renderComponent (knob);
    for (int i = 0; i < 3; ++i)
        EXPECT_GT (countNear (image, captionRow, dots[i], 40), 0) << "dot " << i;
    EXPECT_EQ (countNear (image, captionRow, dots[3], 40), 0) << "the fourth is counted, not drawn";
    EXPECT_GT (countNear (image, captionRow, P (ColourRole::indicatorModulation)), 0) << "+1";
    // While modulated, the value text is drawn in the indicator colour instead of primary text.
    EXPECT_GT (countNear (image, valueRow, P (ColourRole::indicatorModulation)), 0);
    EXPECT_EQ (countNear (image, valueRow, P (ColourRole::textPrimary)), 0);

    knob.setModulated (false);
    image = renderComponent (knob);
    for (const auto& d : dots)
        EXPECT_EQ (countNear (image, captionRow, d, 40), 0);
    EXPECT_GT (countNear (image, valueRow, P (ColourRole::textPrimary)), 0);
    EXPECT_EQ (countNear (image, valueRow, P (ColourRole::indicatorModulation)), 0);
    // expanded (4, 2) gives (-4, 70, 112, 28). The text bounds reach 4 pixels past each side and 2
    // past the top and bottom of the row.
    EXPECT_EQ (knob.getValueTextBounds(), valueRow.expanded (4, 2));
}
