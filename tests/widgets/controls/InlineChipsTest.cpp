// Inline readout, slider and toggle chips and their shared painter.

#include "corvel/widgets/InlineChipPainter.h"
#include "corvel/widgets/InlineChipReadout.h"
#include "corvel/widgets/InlineChipSlider.h"
#include "corvel/widgets/InlineChipToggle.h"
#include "corvel/widgets/ThemeJson.h"
#include "widgets/controls/ControlsSupport.h"
#include "widgets/harness/TestProcessor.h"

#include <gtest/gtest.h>

using corvel::ColourRole;
using namespace corvel::widgets;
using controls_test::countPixelsNear;
using widgets_test::GestureCounter;
using widgets_test::probeColour;
using widgets_test::pumpMessages;
using widgets_test::pumpUntil;

namespace
{
// Tests the inline chips, a slider, a toggle and a readout, and the free function that paints all
// three from a ChipSpec. The painter tests fill a ChipSpec with a kind (0 slider, 1 toggle, 2
// readout), a style, hover and press flags and texts. Each spec is painted into an image under the
// probe theme, and pixels are compared with theme colours blended by fixed amounts. surfaceFill
// gives the probe colour of a surface variant's normal or active kind, and paintChip renders a
// spec into a 160 by 32 image by default. The input tests drive a real window through X input,
// counting gesture calls on the attached parameter so each edit can be checked to arrive in
// balanced begin and end pairs.
juce::Colour surfaceFill (corvel::paint::SurfaceVariant variant, bool active = false)
{
    const auto vs = corvel::paint::variantStyle (variant);
    return probeColour (corvel::Theme::current().surface (active ? vs.activeKind : vs.normalKind).fill);
}

juce::Image paintChip (const ChipSpec& spec, int w = 160, int h = 32)
{
    // Paints the spec straight into a w by h image at the origin, with no component involved.
    return widgets_test::renderPainting (w, h, [&] (juce::Graphics& g) { paintInlineChip (g, { 0, 0, w, h }, spec); });
}
} // namespace

TEST (InlineChipPainter, DecorationsPerKindAndStyle)
{
    widgets_test::ScopedTheme probe (widgets_test::makeProbeTheme());
    // The accent colour every decoration blends toward.
    const auto display = probeColour (ColourRole::accentDisplay);

    // Slider, underline track: a 1-pixel line 3 pixels above the bottom, stronger when pressed.
    ChipSpec slider;
    slider.kind = 0;
    const auto valueFill = surfaceFill (corvel::paint::SurfaceVariant::scrubValue);
    auto image = paintChip (slider);
    // At rest row 29 (32 − 3) is the value fill moved 18 % toward the accent, while row 27 above
    // it is plain fill.
    EXPECT_PIXEL (image, 20, 29, widgets_test::blend (valueFill, display, 0.18f), 3);
    EXPECT_PIXEL (image, 20, 27, valueFill, 3);
    EXPECT_PIXEL (image, 148, 26, valueFill, 3) << "no ticks at rest";

    slider.hovered = true;
    image = paintChip (slider);
    // Hover adds ticks: the pixel at (148, 26) is the chip colour read at (140, 20) blended 44 %
    // toward the accent, the reference coming from the same image.
    EXPECT_PIXEL (image, 148, 26, widgets_test::blend (image.getPixelAt (140, 20), display, 0.44f), 4) << "ticks";

    slider.pressed = true;
    image = paintChip (slider);
    // Pressed, with hover still set, raises the line's blend to 68 %, measured against the fill
    // read from the same image.
    EXPECT_PIXEL (image, 20, 29, widgets_test::blend (image.getPixelAt (20, 20), display, 0.68f), 4);

    // Slider, bar style: a darkened inner well with its grip at the right, 20 % black on a dark chip
    // with light texts.
    ChipSpec bar;
    bar.chipStyle = 1;
    bar.label = "OCT";
    bar.value = "0";
    // Builds a probe theme with the given overlay, primary text and muted text colours, so the bar
    // well can be checked on chips of a chosen tone.
    const auto withChip = [] (juce::uint32 fill, juce::uint32 value, juce::uint32 label)
    {
        auto theme = widgets_test::makeProbeTheme();
        theme.colours[ColourRole::surfaceOverlay] = juce::Colour (fill);
        theme.colours[ColourRole::textPrimary] = juce::Colour (value);
        theme.colours[ColourRole::textMuted] = juce::Colour (label);
        return theme;
    };
    {
        const juce::Colour fill (0xff30343a);
        widgets_test::ScopedTheme dark (withChip (fill.getARGB(), 0xffe8ecf0, 0xffa0a8b0));
        image = paintChip (bar);
        // On the dark chip the well is the fill moved 20 % toward black, and the grip at x 149
        // moves that well a further 26 % toward the accent.
        EXPECT_PIXEL (image, 60, 16, widgets_test::blend (fill, juce::Colours::black, 0.2f), 3);
        EXPECT_PIXEL (image, 149, 16, widgets_test::blend (widgets_test::blend (fill, juce::Colours::black, 0.2f), display, 0.26f), 4);
    }
    // On a mid-tone chip with dark texts the well darkens only as far as its label keeps 3:1 as
    // its thin strokes show it.
    {
        const juce::Colour fill (0xffb8a888), label (0xff2a2018);
        widgets_test::ScopedTheme mid (withChip (fill.getARGB(), 0xff000000, label.getARGB()));
        const auto well = paintChip (bar).getPixelAt (60, 16);
        EXPECT_LT (well.getPerceivedBrightness(), fill.getPerceivedBrightness() - 0.02f) << "still a well";
        // Each margin is the stroke contrast over its floor, 3 for the label and 4.5 for the black
        // value; the smaller must lie in [1.0, 1.03), so the well darkens to within 3 % of the
        // tighter floor.
        const auto labelMargin = corvel::strokeContrast (label, well) / 3.0;
        const auto valueMargin = corvel::strokeContrast (juce::Colours::black, well) / 4.5;
        EXPECT_GE (std::min (labelMargin, valueMargin), 1.0);
        EXPECT_LT (std::min (labelMargin, valueMargin), 1.03) << "no lighter than the label and the value need";
    }

    // Toggle: the switch knob sits at the left when off and at the right when on.
    ChipSpec toggle;
    toggle.kind = 1;
    image = paintChip (toggle);
    // The switch track takes the rightmost 26 pixels from x 134; the knob is sampled 5 pixels in
    // for the off spot and 15 pixels in for the on spot.
    const int trackLeft = 160 - 26;
    const auto knobOff = image.getPixelAt (trackLeft + 5, 16);
    const auto knobOnSpot = image.getPixelAt (trackLeft + 15, 16);
    EXPECT_GT (knobOff.getBrightness(), knobOnSpot.getBrightness());
    toggle.on = true;
    image = paintChip (toggle);
    EXPECT_GT (image.getPixelAt (trackLeft + 15, 16).getBrightness(), image.getPixelAt (trackLeft + 5, 16).getBrightness());
    // When on, the track's left edge at x 136 shows the toggle's active surface blended 72 %
    // toward the primary accent.
    EXPECT_PIXEL (image, trackLeft + 2, 16,
                  widgets_test::blend (surfaceFill (corvel::paint::SurfaceVariant::toggle, true),
                                       probeColour (ColourRole::accentPrimary), 0.72f),
                  4);

    // A readout without background draws no surface at all.
    ChipSpec readout;
    readout.kind = 2;
    readout.drawBackground = false;
    readout.value = "12";
    image = paintChip (readout);
    // Both a corner and the centre must equal the render background with zero tolerance.
    EXPECT_PIXEL (image, 2, 2, widgets_test::renderBackground, 0);
    EXPECT_PIXEL (image, 80, 16, widgets_test::renderBackground, 0);
}

TEST (InlineChipPainter, TextIsCapitalisedAndTheValueColourApplies)
{
    widgets_test::ScopedTheme probe (widgets_test::makeProbeTheme());
    ChipSpec lower;
    lower.kind = 2;
    lower.drawBackground = false;
    lower.label = "Voices";
    lower.value = "on";
    ChipSpec upper = lower;
    upper.label = "VOICES";
    upper.value = "ON";
    // The two specs differ only in case, so zero differing pixels shows both texts are upper-cased
    // before drawing.
    EXPECT_EQ (widgets_test::countDifferentPixels (paintChip (lower), paintChip (upper)), 0);

    // The small label style is thin: its strokes come near, not onto, the role's colour.
    EXPECT_GT (countPixelsNear (paintChip (upper), probeColour (ColourRole::textMuted), 40, { 0, 0, 80, 32 }), 3);
    EXPECT_GT (countPixelsNear (paintChip (upper), probeColour (ColourRole::textPrimary), 8, { 80, 0, 80, 32 }), 3);

    // A flagged value colour replaces the primary text colour entirely.
    upper.valueColour = probeColour (ColourRole::semanticWarn);
    upper.hasValueColour = true;
    EXPECT_GT (countPixelsNear (paintChip (upper), probeColour (ColourRole::semanticWarn), 8), 3);
    EXPECT_EQ (countPixelsNear (paintChip (upper), probeColour (ColourRole::textPrimary), 8), 0);

    // Disabled overrides both roles: the texts use the disabled colour and no label pixel stays
    // muted.
    upper.enabled = false;
    upper.hasValueColour = false;
    EXPECT_GT (countPixelsNear (paintChip (upper), probeColour (ColourRole::textDisabled), 8), 3);
    EXPECT_EQ (countPixelsNear (paintChip (upper), probeColour (ColourRole::textMuted), 40), 0);
}

TEST (InlineChipToggle, ANarrowChipShowsNoValue)
{
    widgets_test::ScopedTheme probe (widgets_test::makeProbeTheme());
    // Too narrow a chip drops its value text, so no primary-text pixels appear, while the
    // 160-pixel chip draws some.
    InlineChipToggle narrow ("Hold");
    narrow.setSize (70, 32); // 70 - 16 - 26 leaves 28 pixels, less than 48
    EXPECT_EQ (countPixelsNear (widgets_test::renderComponent (narrow), probeColour (ColourRole::textPrimary), 8), 0);

    InlineChipToggle wide ("Hold");
    wide.setSize (160, 32);
    EXPECT_GT (countPixelsNear (widgets_test::renderComponent (wide), probeColour (ColourRole::textPrimary), 8), 3);

    // The value text follows the state through the text function.
    auto image = widgets_test::renderComponent (wide);
    wide.setValueTextFunction ([] (bool on) { return on ? "LATCHED" : "FREE"; });
    EXPECT_GT (widgets_test::countDifferentPixels (image, widgets_test::renderComponent (wide)), 0);
    wide.setValueTextFunction ({});
    EXPECT_EQ (widgets_test::countDifferentPixels (image, widgets_test::renderComponent (wide)), 0);
}

TEST (InlineChipSlider, ConstructionAndFormatting)
{
    InlineChipSlider chip ("Glide");
    EXPECT_EQ (chip.getSliderStyle(), juce::Slider::LinearVertical);
    EXPECT_EQ (chip.getTextBoxPosition(), juce::Slider::NoTextBox);
    EXPECT_EQ (chip.getMinimum(), 0.0);
    EXPECT_EQ (chip.getMaximum(), 1.0);
    EXPECT_EQ (chip.getInterval(), 0.0);
    EXPECT_TRUE (chip.getVelocityBasedMode());
    EXPECT_EQ (chip.getVelocitySensitivity(), 0.25);
    EXPECT_EQ (chip.getVelocityThreshold(), 1);
    EXPECT_EQ (chip.getVelocityOffset(), 0.0);
    EXPECT_FALSE (chip.getVelocityModeIsSwappable());
    EXPECT_TRUE (chip.getWantsKeyboardFocus());
    EXPECT_EQ (chip.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::UpDownResizeCursor));
    // The label becomes the title and follows setLabel.
    EXPECT_EQ (chip.getTitle(), "Glide");
    chip.setLabel ("Porta");
    EXPECT_EQ (chip.getTitle(), "Porta");

    chip.setValue (0.5);
    // With no formatter the value shows two decimals; an owner formatter replaces that, and an
    // empty function restores it: 0.5 gives "0.50", then "50 %", then "0.50".
    EXPECT_EQ (chip.getValueText(), "0.50");
    chip.setValueFormatter ([] (double v) { return juce::String (juce::roundToInt (v * 100.0)) + " %"; });
    EXPECT_EQ (chip.getValueText(), "50 %");
    chip.setValueFormatter ({});
    EXPECT_EQ (chip.getValueText(), "0.50");
}

TEST (InlineChipReadout, ClickableOnlyWhenAsked)
{
    InlineChipReadout readout ("CPU");
    bool clicks = true, childClicks = true;
    // Until made clickable the readout lets clicks through to what lies beneath; even then its
    // children take none.
    readout.getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks);
    EXPECT_FALSE (childClicks);

    readout.setClickable (true);
    readout.getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_TRUE (clicks);
    EXPECT_FALSE (childClicks);
    EXPECT_EQ (readout.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));

    // Turning clicks off again also restores the default cursor.
    readout.setClickable (false);
    readout.getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks);
    EXPECT_EQ (readout.getMouseCursor(), juce::MouseCursor());
}

// ---------------------------------------------------------------------------------------------

class InlineChipInput : public ::testing::Test
{
protected:
    void SetUp() override
    {
        pumpMessages (10);
        // Every test here sends real input, so without the X test extension the fixture stops
        // before building a window.
        if (widgets_test::XInput::get() == nullptr)
            VANTREL_SKIP_OR_FAIL ("no X display with the XTest extension (run under xvfb-run)");

        // One window holds all three chips, stacked 50 pixels apart, and each test reaches a chip
        // by its screen centre.
        window = std::make_unique<widgets_test::TestWindow> (400, 200);
        window->addAndMakeVisible (slider);
        window->addAndMakeVisible (toggle);
        window->addAndMakeVisible (readout);
        slider.setBounds (20, 20, 160, 32);
        toggle.setBounds (20, 70, 160, 32);
        readout.setBounds (20, 120, 160, 32);
        ASSERT_TRUE (window->showAndWait());
    }

    widgets_test::TestProcessor processor;
    // The test processor supplies alpha, gain and enabled; the chips start unattached and each
    // test attaches the one it needs.
    juce::RangedAudioParameter& alpha = *processor.getState().getParameter ("alpha");
    juce::RangedAudioParameter& gain = *processor.getState().getParameter ("gain");
    juce::RangedAudioParameter& enabled = *processor.getState().getParameter ("enabled");
    InlineChipSlider slider { "Gain" };
    InlineChipToggle toggle { "Enabled" };
    InlineChipReadout readout { "Voices" };
    std::unique_ptr<widgets_test::TestWindow> window;
    // Read once at construction; SetUp checks it for null before any test uses it.
    widgets_test::XInput* xinput = widgets_test::XInput::get();
};

TEST_F (InlineChipInput, TypedValuesReachTheParameterInOneGesture)
{
    // Unattached: a double-click opens nothing.
    xinput->doubleClick (controls_test::screenCentre (slider));
    // Pumping after the double-click gives any editor time to appear before the check.
    pumpMessages (150);
    EXPECT_EQ (slider.getInlineEditor(), nullptr);

    // Attaching copies the parameter's range onto the slider, gain's −24 to 24.
    slider.attachToParameter (processor.getState(), "gain");
    EXPECT_EQ (slider.getMinimum(), -24.0);
    EXPECT_EQ (slider.getMaximum(), 24.0);
    GestureCounter gestures (gain);

    pumpMessages (400); // no double-click across the two tests
    xinput->doubleClick (controls_test::screenCentre (slider));
    ASSERT_TRUE (pumpUntil ([&] { return slider.getInlineEditor() != nullptr; }));
    // The editor opens on the current value in the default two-decimal format.
    EXPECT_EQ (slider.getInlineEditor()->getText(), "0.00");
    // Each press of the double-click opened and closed a gesture of its own, without a change.
    EXPECT_EQ (gestures.begins.load(), 2);
    EXPECT_EQ (gestures.ends.load(), 2);
    EXPECT_EQ (gestures.changes.load(), 0);
    // "6 dB" is read as 6 despite the unit, and Return commits it as one more gesture carrying one
    // change.
    xinput->typeText ("6 dB");
    xinput->tapKey (widgets_test::XInput::returnKey);
    ASSERT_TRUE (pumpUntil ([&] { return slider.getInlineEditor() == nullptr; }));
    EXPECT_NEAR (gain.convertFrom0to1 (gain.getValue()), 6.0f, 1.0e-4f);
    EXPECT_EQ (gestures.begins.load(), 3);
    EXPECT_EQ (gestures.ends.load(), 3);
    EXPECT_EQ (gestures.changes.load(), 1);

    // Unreadable text closes the editor and leaves the value.
    pumpMessages (400);
    xinput->doubleClick (controls_test::screenCentre (slider));
    ASSERT_TRUE (pumpUntil ([&] { return slider.getInlineEditor() != nullptr; }));
    xinput->typeText ("loud");
    xinput->tapKey (widgets_test::XInput::returnKey);
    ASSERT_TRUE (pumpUntil ([&] { return slider.getInlineEditor() == nullptr; }));
    EXPECT_NEAR (gain.convertFrom0to1 (gain.getValue()), 6.0f, 1.0e-4f);
    EXPECT_EQ (gestures.changes.load(), 1);
    EXPECT_EQ (gestures.begins.load(), gestures.ends.load());

    // A parser of the owner's replaces the library's.
    slider.setValueParser ([] (const juce::String& t) -> std::optional<double>
                           {
                               if (t == "max")
                                   return 24.0;
                               return std::nullopt;
                           });
    pumpMessages (400);
    xinput->doubleClick (controls_test::screenCentre (slider));
    ASSERT_TRUE (pumpUntil ([&] { return slider.getInlineEditor() != nullptr; }));
    xinput->typeText ("max");
    xinput->tapKey (widgets_test::XInput::returnKey);
    ASSERT_TRUE (pumpUntil ([&] { return slider.getInlineEditor() == nullptr; }));
    EXPECT_NEAR (gain.convertFrom0to1 (gain.getValue()), 24.0f, 1.0e-4f);
    EXPECT_EQ (gestures.changes.load(), 2);
    EXPECT_EQ (gestures.begins.load(), gestures.ends.load());
}

TEST_F (InlineChipInput, DraggingUpRaisesTheParameterInsideOneGesture)
{
    slider.attachToParameter (processor.getState(), "alpha");
    GestureCounter gestures (alpha);
    const auto before = alpha.getValue();

    const auto start = controls_test::screenCentre (slider);
    // Moves, presses and then climbs 6 pixels at a time for 48 pixels, pumping between steps so
    // the slider sees a drag of separate moves.
    xinput->moveTo (start);
    pumpMessages (50);
    xinput->pressButton();
    pumpMessages (50);
    for (int step = 1; step <= 8; ++step)
    {
        xinput->moveTo (start - juce::Point<int> (0, 6 * step));
        pumpMessages (20);
    }
    xinput->releaseButton();
    // The gesture ends on release, and moving up has raised the value.
    ASSERT_TRUE (pumpUntil ([&] { return gestures.ends.load() == 1; }));
    EXPECT_GT (alpha.getValue(), before);
    EXPECT_EQ (gestures.begins.load(), 1);
}

TEST_F (InlineChipInput, ToggleChipClicksAndReadoutReleases)
{
    toggle.attachToParameter (processor.getState(), "enabled");
    // Once attached the toggle shows enabled as on, so the click turns it to 0 in one gesture.
    EXPECT_TRUE (toggle.getToggleState());
    GestureCounter gestures (enabled);
    xinput->click (controls_test::screenCentre (toggle));
    ASSERT_TRUE (pumpUntil ([&] { return enabled.getValue() == 0.0f; }));
    EXPECT_EQ (gestures.begins.load(), 1);
    EXPECT_EQ (gestures.ends.load(), 1);

    int clicks = 0;
    readout.onClick = [&] { ++clicks; };
    xinput->click (controls_test::screenCentre (readout));
    pumpMessages (100);
    EXPECT_EQ (clicks, 0) << "not clickable yet: the press goes to the window";

    readout.setClickable (true);
    // The pause keeps this click from pairing with the previous one as a double-click.
    pumpMessages (400);
    xinput->click (controls_test::screenCentre (readout));
    ASSERT_TRUE (pumpUntil ([&] { return clicks == 1; }));

    // Released outside: nothing.
    pumpMessages (400);
    // Presses on the readout, drags to y 60 in its own coordinates, below its 32-pixel height, and
    // releases there, so no click is reported.
    xinput->moveTo (controls_test::screenCentre (readout));
    xinput->pressButton();
    pumpMessages (50);
    xinput->moveTo (controls_test::screenPoint (readout, { 80, 60 }));
    pumpMessages (50);
    xinput->releaseButton();
    pumpMessages (100);
    EXPECT_EQ (clicks, 1);
}
