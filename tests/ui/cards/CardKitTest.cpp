// The card kit: value formatters, the detent table (with a real drag), the panel that dims its
// children while bypassed and the power toggle's look.

#include "processor/PluginProcessor.h"
#include "ui/pages/cards/CardKnobs.h"
#include "ui/pages/cards/PowerToggleButton.h"
#include "ui/pages/cards/SectionPanel.h"
#include "ui/theme/HierarchyTier.h"
#include "widgets/harness/GestureRecorder.h"
#include "widgets/harness/Input.h"
#include "widgets/harness/Render.h"

#include <gtest/gtest.h>

using namespace vantrel::ui;
using widgets_test::TestWindow;

// The cases show where each unit switch sits: 999.6 Hz stays in hertz and shows as 1000 Hz, 1500
// Hz and above go to kHz with one decimal, and 99.7 ms keeps milliseconds and shows as 100 ms
// while 100.0 ms already switches to seconds with two decimals.
TEST (CardKnobs, FormattersRoundTheValueBeforeChoosingTheUnit)
{
    // Each pair holds a formatter's actual output first and the expected text second, so a failure
    // prints both strings.
    const std::pair<juce::String, juce::String> cases[] = {
        { widgets::formatPercent (0.42), "42%" },
        { widgets::formatPercent (0.004), "0%" },
        { widgets::formatFrequency (440.0), "440 Hz" },
        { widgets::formatFrequency (999.6), "1000 Hz" },
        { widgets::formatFrequency (-1500.0), "-1.5 kHz" },
        { widgets::formatFrequency (6000.0), "6.0 kHz" },
        { widgets::formatWholeUnit (800.0, "Hz"), "800 Hz" },
        { widgets::formatDecibels (-3.46), "-3.5 dB" },
        { widgets::formatDecibels (-0.04), "-0.0 dB" },
        { widgets::formatDecibels (12.0), "12.0 dB" },
        { widgets::formatTime (99.7), "100 ms" },
        { widgets::formatTime (100.0), "0.10 s" },
        { widgets::formatTime (1500.0), "1.50 s" },
    };
    for (const auto& [got, expected] : cases)
        EXPECT_EQ (got, expected);

    // makeKnob uses its name as both the visible label and the accessible title, and keeps the
    // given formatter for formatValue.
    const auto knob = widgets::makeKnob ("MIX", widgets::formatPercent);
    EXPECT_EQ (knob->getLabel(), "MIX");
    EXPECT_EQ (knob->getTitle(), "MIX");
    // 0.3 reads as 30%, which shows the knob formats through the formatPercent passed in.
    EXPECT_EQ (knob->formatValue (0.3), "30%");
    EXPECT_EQ (knob->getKind(), corvel::widgets::Knob::small);
}

TEST (CardKnobs, DetentTableGivesOnePointByExactIdentifier)
{
    struct Case
    {
        const char* id;
        double value, radius, strength;
    };
    // Each identifier maps to exactly one point; most snap at zero, but delayMix snaps at 0.5 with
    // a much tighter capture radius of 0.04.
    const Case cases[] = {
        { "outputGain", 0.0, 0.5, 0.82 },     { "subSemitone", 0.0, 0.5, 0.82 }, { "osc2Detune", 0.0, 1.25, 0.82 },
        { "lfo1Phase", 0.0, 3.0, 0.78 },      { "osc2DetuneHz", 0.0, 0.35, 0.82 }, { "delayMix", 0.5, 0.04, 0.76 },
        { "limiterCeilingDb", 0.0, 0.5, 0.82 },
    };
    for (const auto& c : cases)
    {
        const auto points = widgets::defaultSnapPointsFor (c.id);
        // ASSERT ends the test on a wrong count, so points[0] is never read from an empty list.
        ASSERT_EQ (points.size(), 1u) << c.id;
        // Exact comparisons on doubles: the table must hold these literal values, not computed
        // ones.
        EXPECT_EQ (points[0].value, c.value) << c.id;
        EXPECT_EQ (points[0].captureRadius, c.radius) << c.id;
        EXPECT_EQ (points[0].strength, c.strength) << c.id;
    }
    // Lookup is by exact, case-sensitive identifier: an upper-case or lower-case spelling of a
    // known name finds nothing, and so does a name missing from the table.
    for (const auto* none : { "delayTimeMs", "OSC2DETUNEHZ", "drivemix", "" })
        EXPECT_TRUE (widgets::defaultSnapPointsFor (none).empty()) << none;
    // A null identifier also yields an empty list rather than a lookup.
    EXPECT_TRUE (widgets::defaultSnapPointsFor (nullptr).empty());
}

TEST (CardKnobs, DriveMixKnobDraggedNearHalfLandsOnIt)
{
    REQUIRE_X_INPUT();
    VantrelAudioProcessor processor;
    auto* mix = processor.apvts.getParameter ("driveMix");
    ASSERT_NE (mix, nullptr);
    // setValueNotifyingHost takes a normalised value, so the plain 0.3 is converted into the
    // parameter's 0-to-1 range first.
    mix->setValueNotifyingHost (mix->convertTo0to1 (0.3f));

    TestWindow window (300, 200);
    auto knob = widgets::makeKnob ("MIX", widgets::formatPercent);
    // The detents for driveMix come from the same table as above, although driveMix is not among
    // the identifiers it checked.
    knob->setSnapPoints (widgets::defaultSnapPointsFor ("driveMix"));
    knob->attachToParameter (processor.apvts, "driveMix");
    window.addAndMakeVisible (*knob);
    knob->setTopLeftPosition (40, 30);
    // Screen positions only mean something once the window is really showing, so a failed show
    // stops the test.
    ASSERT_TRUE (window.showAndWait());
    // The recorder starts after all setup, so its counts cover only the drag's gesture.
    widgets_test::GestureRecorder recorder (processor);

    // 250 pixels span the range: 52 pixels from 0.3 release the knob at 0.508.
    const auto centre = TestWindow::screenPointOf (*knob, knob->getDialCentre().toInt());
    // Pressing at the dial centre and moving 52 pixels to the right is what moves the value up by
    // 0.208.
    xinput->moveTo (centre);
    xinput->pressButton();
    xinput->moveTo (centre + juce::Point<int> (52, 0));
    xinput->releaseButton();
    // Waits up to 1000 ms for the drag's gesture to close before the value is read.
    EXPECT_TRUE (widgets_test::pumpUntil ([&] { return recorder.ends == 1; }, 1000));
    // Exact equality: the snap moves the released value from 0.508 onto the detent at 0.5 itself.
    EXPECT_EQ (processor.apvts.getRawParameterValue ("driveMix")->load(), 0.5f);
    EXPECT_TRUE (recorder.balanced()) << recorder.firstFault();
    // Parks the pointer at the screen corner, away from the window, when the test ends.
    xinput->moveTo ({ 0, 0 });
}

TEST (SectionPanel, BypassDimsChildrenByTheTierExceptChipAndExemptOnes)
{
    constexpr float alphaStep = 1.0f / 255.0f; // a component keeps its alpha in eight bits
    VantrelAudioProcessor processor;
    widgets::SectionPanel panel ("DELAY");
    std::unique_ptr<corvel::widgets::BypassToggleChip> chip;
    // installEnableControl creates the chip into the pointer passed by reference, which is why
    // chip can be dereferenced below.
    panel.installEnableControl (chip, processor.apvts, "delayEnable", "Delay", "Turns the delay on or off.");
    juce::Component knob, exempt;
    // Marking a child with this property is what keeps it out of the panel's dimming.
    exempt.getProperties().set (ignoresParentAlphaProperty(), true);
    panel.addAndMakeVisible (knob);
    panel.addAndMakeVisible (exempt);

    panel.setActive (true);
    // Even while active, a plain child sits at readableDimming (0.92) under the panel's default
    // tier, not at full alpha.
    EXPECT_NEAR (knob.getAlpha(), readableDimming (0.92f), alphaStep);
    panel.setActive (false);
    EXPECT_NEAR (knob.getAlpha(), readableDimming (0.82f), alphaStep);
    // Bypass dims the panel's title along with its children.
    EXPECT_NEAR (panel.getTitle().getAlpha(), readableDimming (0.82f), alphaStep);
    // The enable chip stays at full alpha while the rest of the panel dims.
    EXPECT_NEAR (chip->getAlpha(), 1.0f, alphaStep);
    EXPECT_NEAR (exempt.getAlpha(), 1.0f, alphaStep);

    juce::Component late;
    panel.addAndMakeVisible (late);
    // A child added after bypass is dimmed at once, without another setActive call.
    EXPECT_NEAR (late.getAlpha(), readableDimming (0.82f), alphaStep);

    // The primary tier dims by its own amount.
    panel.getProperties().set (hierarchyTierProperty(), "primary");
    // Toggling on and then off again makes the panel apply its dimming anew, now read from the
    // primary tier's style.
    panel.setActive (true);
    panel.setActive (false);
    EXPECT_NEAR (knob.getAlpha(), readableDimming (hierarchyTierStyle (HierarchyTier::primary).inactiveChildAlpha), alphaStep);
}

TEST (PowerToggle, PaintsItsStateAndOnlyAFocusedOrHoveredButtonGetsAHalo)
{
    using corvel::ColourRole;
    using widgets_test::blend;
    using widgets_test::probeColour;
    using widgets_test::renderBackground;
    // The probe theme gives every colour role a known value, so pixels can be compared with
    // probeColour.
    widgets_test::ScopedTheme theme (widgets_test::makeProbeTheme());

    auto button = primitives::makePowerToggle ("Sub", "Turns the sub oscillator on or off.");
    // A new power toggle is already 24 by 24 at the origin, which is the size the paint lambda
    // renders.
    EXPECT_EQ (button->getBounds(), juce::Rectangle<int> (0, 0, 24, 24));
    EXPECT_EQ (button->getTitle(), "Sub");
    EXPECT_EQ (button->getHelpText(), "Turns the sub oscillator on or off.");
    EXPECT_TRUE (button->getClickingTogglesState());
    // This button carries the ignores-parent-alpha mark, so a bypassed section panel leaves it
    // undimmed.
    EXPECT_TRUE (ignoresParentAlpha (*button));

    // Renders the button alone into a 24 by 24 image; the flag is the highlighted argument, and
    // the button is never painted as pressed.
    const auto paint = [&] (bool highlighted)
    { return widgets_test::renderPainting (24, 24, [&] (juce::Graphics& g) { button->paintButton (g, highlighted, false); }); };
    // The fill point lies inside the button's body near the bottom edge; the halo point is a
    // corner that only a halo reaches.
    const juce::Point<int> fill (12, 21), halo (21, 21);
    const auto accent = probeColour (ColourRole::accentPrimary);

    auto off = paint (false);
    // Off, the body is surfaceOverlay at 20% over the background, within 3 per channel.
    EXPECT_PIXEL (off, fill.x, fill.y, blend (renderBackground, probeColour (ColourRole::surfaceOverlay), 0.20f), 3);
    // Tolerance 0: with no hover or focus, nothing at all is painted in the corner.
    EXPECT_PIXEL (off, halo.x, halo.y, renderBackground, 0);

    button->setToggleState (true, juce::dontSendNotification);
    auto on = paint (false);
    // On, the body tint switches to the accent at 16%.
    EXPECT_PIXEL (on, fill.x, fill.y, blend (renderBackground, accent, 0.16f), 3);
    EXPECT_PIXEL (on, halo.x, halo.y, renderBackground, 0);
    // Painting as highlighted, the hover case, puts something into the corner.
    EXPECT_FALSE (widgets_test::near (paint (true).getPixelAt (halo.x, halo.y), renderBackground, 0));

    TestWindow window (100, 100);
    window.addAndMakeVisible (*button);
    // Keyboard focus needs a showing window; the ASSERT below stops the test if focus could not be
    // taken.
    ASSERT_TRUE (window.showAndWait());
    button->grabKeyboardFocus();
    ASSERT_TRUE (button->hasKeyboardFocus (false));
    auto focused = paint (false);
    // Focus draws a borderFocus ring along the top edge at its centre, within 8 per channel.
    EXPECT_PIXEL (focused, 12, 1, probeColour (ColourRole::borderFocus), 8);
    // Focus alone, without hover, is enough to put something into the halo corner.
    EXPECT_FALSE (widgets_test::near (focused.getPixelAt (halo.x, halo.y), renderBackground, 0));
}
