// Knobs and scrub fields wired as modulation destinations of a real processor: what they show of
// the matrix and what their hooks write into it.

#include "processor/ModulationRouting.h"
#include "processor/ModulationTables.h"
#include "processor/PluginProcessor.h"
#include "ui/TokenPalette.h"
#include "ui/pages/cards/KnobRegistry.h"
#include "ui/pages/cards/MatrixParameters.h"
#include "ui/pages/cards/ModulationWiring.h"
#include "widgets/harness/GestureRecorder.h"
#include "widgets/harness/Input.h"
#include "ui/cards/MatrixHelpers.h"

#include <gtest/gtest.h>

namespace vantrel::test
{
namespace
{
using corvel::widgets::Knob;
namespace menu = corvel::widgets::modulation_menu;

// cutoff and velocity are both 1 but index different tables, one of destinations and one of
// sources.
constexpr int cutoff = 1;
constexpr int velocity = 1, lfo = 5, key = 2;

class Wiring : public ::testing::Test
{
protected:
    // Each test starts from an empty matrix, so routes of the default sound never appear in
    // overlays or counts.
    void SetUp() override { clearMatrix (processor); }

    void route (int slot, int source, int target, int destination, float depth)
    {
        test::route (processor, slot, source, target, destination, depth);
    }

    float plain (const juce::String& id) const { return getParameterPlainValue (processor.apvts, id); }
    int choice (const juce::String& id) const { return choiceParameterIndex (processor.apvts, id); }

    VantrelAudioProcessor processor;
    // The members are built in declaration order, so the processor exists before the registry and
    // matrix that take it; the knob is declared last and so is destroyed first.
    ui::KnobRegistry registry { processor };
    const ui::matrix::MatrixParameters matrix { processor };
    Knob knob;
};
} // namespace

TEST_F (Wiring, AKnobWiredAgainKeepsOneEntryWithItsLatestDestination)
{
    ui::matrix::wireKnobByParameter (knob, processor, "osc1PulseWidth");
    ASSERT_EQ (registry.knobs.size(), 1u);
    // Wiring by parameter finds the destination index itself: 21 for osc1PulseWidth, and 4 for
    // osc1DcwDepth below.
    EXPECT_EQ (registry.knobs[0].destination, 21);
    ui::matrix::wireKnobByParameter (knob, processor, "osc1DcwDepth");
    ASSERT_EQ (registry.knobs.size(), 1u);
    EXPECT_EQ (registry.knobs[0].destination, 4);
    EXPECT_TRUE (knob.isModulationDropEnabled());
    EXPECT_FALSE (knob.isModulated());

    // A knob that is gone leaves the list at the next prune.
    {
        // This knob is destroyed at the end of the block, while its registry entry stays until the
        // next prune.
        Knob gone;
        ui::matrix::wireKnob (gone, processor, "filterCutoff", cutoff);
    }
    registry.prune();
    EXPECT_EQ (registry.knobs.size(), 1u);
}

TEST_F (Wiring, OverlaysDotsColourAndTooltipFollowTheMatrix)
{
    route (1, lfo, 1, cutoff, 0.5f);
    route (3, lfo, 2, cutoff, -0.25f);
    route (2, velocity, 3, cutoff, 0.2f); // two targets of one slot: the lower one counts
    setChoiceParameterIndex (processor.apvts, modTargetDestParameterId (2, 5), cutoff);
    setParameterPlainValue (processor.apvts, modTargetDepthParameterId (2, 5), 0.7f);
    setChoiceParameterIndex (processor.apvts, "macro2Target4Dest", cutoff);
    setParameterPlainValue (processor.apvts, "macro2Target4Depth", 0.5f);
    processor.setMacroValue (1, 0.6f, 0);
    processor.setMacroValue (1, 0.6f, 1);
    processor.setMacroValue (1, 0.6f, 2);

    ui::matrix::wireKnob (knob, processor, "filterCutoff", cutoff);
    EXPECT_TRUE (knob.isModulated());

    const auto lfoColour = ui::matrix::modSourceColour (lfo);
    const auto overlays = ui::matrix::modulationOverlaysFor (matrix, cutoff);
    // One overlay per counted route, slots in order and the macro last: slot 1 at 0.5, slot 2 at
    // 0.2, slot 3 at 0.25 and the macro at 0.3.
    ASSERT_EQ (overlays.size(), 4u);
    EXPECT_EQ (overlays[0].colour, lfoColour);
    EXPECT_NEAR (overlays[0].depth, 0.5f, 1.0e-4f);
    EXPECT_EQ (overlays[1].colour, ui::matrix::modSourceColour (velocity));
    EXPECT_NEAR (overlays[1].depth, 0.2f, 1.0e-4f);
    EXPECT_EQ (overlays[2].colour, lfoColour);
    // Slot 3 was routed at −0.25, yet its overlay depth is the magnitude 0.25.
    EXPECT_NEAR (overlays[2].depth, 0.25f, 1.0e-4f);
    EXPECT_EQ (overlays[3].colour, ui::tokens().accentModRing);
    // 0.3 equals the macro target's depth 0.5 times the macro value 0.6.
    EXPECT_NEAR (overlays[3].depth, 0.3f, 1.0e-4f);
    EXPECT_EQ (overlays[3].fromMacro, 1);
    EXPECT_EQ (overlays[0].fromMacro, 0);

    const auto dots = ui::matrix::sourceDotsFor (matrix, cutoff);
    ASSERT_EQ (dots.size(), 4u);
    const int expectedSources[] = { lfo, velocity, lfo, 14 };
    for (size_t i = 0; i < dots.size(); ++i)
        EXPECT_EQ (dots[i].sourceIndex, expectedSources[i]) << i;
    EXPECT_EQ (dots[2].colour, lfoColour);

    // The colour for a destination is the first overlay's, the LFO's here.
    EXPECT_EQ (ui::matrix::modulationColourFor (matrix, cutoff), lfoColour);
    // The description names the first route's source and its depth as a signed percentage: 0.5
    // becomes +50%; the separator is given as UTF-8 bytes.
    EXPECT_EQ (ui::matrix::describeModulation (matrix, cutoff),
               "Modulating: LFO 1" + juce::String (juce::CharPointer_UTF8 (" \xc2\xb7 ")) + "+50%");
    EXPECT_TRUE (knob.getTooltip().contains ("Modulating: LFO 1"));

    // The colour table: the later sources share the first ones' colours, anything else is the ring.
    EXPECT_EQ (ui::matrix::modSourceColour (10), ui::tokens().sourceAftertouch);
    EXPECT_EQ (ui::matrix::modSourceColour (12), lfoColour);
    EXPECT_EQ (ui::matrix::modSourceColour (0), ui::tokens().accentModRing);
    // A destination with no route has a transparent colour, unlike source 0 above, which gets the
    // ring colour.
    EXPECT_EQ (ui::matrix::modulationColourFor (matrix, 30), juce::Colours::transparentBlack);
}

TEST_F (Wiring, ADropMakesTheRouteAndAFullMatrixWritesNothing)
{
    REQUIRE_X_INPUT(); // the drop opens the knob's menu
    ui::matrix::wireKnob (knob, processor, "filterCutoff", cutoff);
    // The drop below raises lfo1Depth from 0 to 1, and the route itself gets a depth of 0.35.
    setParameterPlainValue (processor.apvts, "lfo1Depth", 0.0f);

    juce::Component chip;
    // The dropped value carries the source index; the chip stands as the drag source component.
    knob.itemDropped ({ juce::var (lfo), &chip, {} });
    // The drop opens the knob's menu asynchronously, and the route is checked only after that menu
    // has been seen and closed.
    EXPECT_TRUE (closeMenuOnceOpen());
    // The new route takes the first free slot and its first target.
    EXPECT_EQ (choice ("mod1Source"), lfo);
    EXPECT_EQ (choice (modTargetDestParameterId (1, 1)), cutoff);
    EXPECT_NEAR (plain (modTargetDepthParameterId (1, 1)), 0.35f, 1.0e-4f);
    EXPECT_NEAR (plain ("lfo1Depth"), 1.0f, 1.0e-4f);

    // Every one of the 64 targets now holds a route to some other destination, 31 to 38, so no
    // free target remains for a new route.
    for (int slot = 1; slot <= 8; ++slot)
        for (int target = 1; target <= 8; ++target)
            route (slot, key, target, 30 + target, 0.1f);
    widgets_test::GestureRecorder recorder (processor);
    knob.itemDropped ({ juce::var (velocity), &chip, {} });
    // Even choosing the source item directly, bypassing the menu, writes nothing to a full matrix.
    knob.handleMenuResult (menu::firstSourceItem + velocity);
    widgets_test::pumpMessages (20);
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0) << "a refused drop opens no menu";
    // The recorder saw no change and no gesture begin, so no parameter was touched.
    EXPECT_EQ (recorder.changes, 0);
    EXPECT_EQ (recorder.begins, 0);
}

TEST_F (Wiring, RemoveModulationZeroesOnlyTheTargetsOfTheDestination)
{
    route (1, lfo, 1, cutoff, 0.5f);
    route (1, lfo, 2, 2, 0.4f);
    route (4, velocity, 6, cutoff, -0.3f);
    setChoiceParameterIndex (processor.apvts, "matrix4Mode", 1);
    setChoiceParameterIndex (processor.apvts, "macro1Target1Dest", cutoff);
    ui::matrix::wireKnob (knob, processor, "filterCutoff", cutoff);

    widgets_test::GestureRecorder recorder (processor);
    // Removing is one balanced gesture that zeroes destination and depth of only the targets
    // pointing at cutoff, in any slot.
    knob.handleMenuResult (menu::removeItem);
    EXPECT_TRUE (recorder.balanced()) << recorder.firstFault();
    EXPECT_EQ (choice (modTargetDestParameterId (1, 1)), 0);
    EXPECT_EQ (plain (modTargetDepthParameterId (1, 1)), 0.0f);
    EXPECT_EQ (choice (modTargetDestParameterId (4, 6)), 0);
    EXPECT_EQ (plain (modTargetDepthParameterId (4, 6)), 0.0f);
    // Slot 1's other target keeps its destination, and sources, the slot mode and the macro target
    // stay as they were.
    EXPECT_EQ (choice (modTargetDestParameterId (1, 2)), 2);
    EXPECT_EQ (choice ("mod1Source"), lfo);
    EXPECT_EQ (choice ("mod4Source"), velocity);
    EXPECT_EQ (choice ("matrix4Mode"), 1);
    EXPECT_EQ (choice ("macro1Target1Dest"), cutoff);
    // Nothing left modulates cutoff, so the description is empty.
    EXPECT_EQ (ui::matrix::describeModulation (matrix, cutoff), "");
}

TEST_F (Wiring, DepthDragEditsTheMagnitudeAndEndsOnTheParameterItBeganOn)
{
    REQUIRE_X_INPUT();
    route (2, lfo, 3, cutoff, -0.4f);
    widgets_test::TestWindow window (300, 200);
    window.addAndMakeVisible (knob);
    knob.setBounds (40, 30, 104, 100);
    // The knob is attached to its own parameter as well as wired, so the drag has two parameters
    // it could write.
    knob.attachToParameter (processor.apvts, "filterCutoff");
    ui::matrix::wireKnob (knob, processor, "filterCutoff", cutoff);
    ASSERT_TRUE (window.showAndWait());

    widgets_test::GestureRecorder recorder (processor);
    const auto centre = widgets_test::TestWindow::screenPointOf (knob, knob.getDialCentre().toInt());
    xinput->moveTo (centre);
    // Holding Control while dragging edits the route's depth instead of the knob's value.
    xinput->pressKey (widgets_test::XInput::controlKey);
    xinput->pressButton();
    xinput->moveTo (centre + juce::Point<int> (0, -10)); // from the magnitude 0.4, up by 0.1
    const auto depthId = modTargetDepthParameterId (2, 3);
    // Ten pixels up move the depth by 0.1, so the depth parameter must read 0.5.
    EXPECT_TRUE (widgets_test::pumpUntil ([&] { return std::abs (plain (depthId) - 0.5f) < 1.0e-3f; }, 1000)) << plain (depthId);

    // The route leaves the destination mid-drag: the gesture still closes where it opened.
    setChoiceParameterIndex (processor.apvts, modTargetDestParameterId (2, 3), 0);
    xinput->releaseButton();
    xinput->releaseKey (widgets_test::XInput::controlKey);
    // Waits for two or more gesture ends, after which balanced confirms each begin was closed,
    // despite the route being moved away mid-drag.
    EXPECT_TRUE (widgets_test::pumpUntil ([&] { return recorder.ends >= 2; }, 1000));
    EXPECT_TRUE (recorder.balanced()) << recorder.firstFault();
    xinput->moveTo ({ 0, 0 });
}

TEST_F (Wiring, ScrubFieldShowsNoModulationWithoutARouteAndLearnsMidi)
{
    corvel::widgets::ScrubField field (1, false);
    field.setTooltipText ("Cutoff");
    // The scrub field is registered in the registry like a knob.
    ui::matrix::wireScrubField (field, processor, "filterCutoff", cutoff);
    ASSERT_EQ (registry.scrubFields.size(), 1u);
    EXPECT_FALSE (field.showsModulation());
    // Without a route the tooltip is left as the text set before wiring.
    EXPECT_EQ (field.getTooltip(), "Cutoff");

    route (1, lfo, 1, cutoff, 0.5f);
    // A route added after wiring shows up with no refresh call in between.
    EXPECT_TRUE (field.showsModulation());

    // The MIDI learn item toggles: the first choice arms learning for filterCutoff, the second
    // disarms it, on both the processor and the field.
    field.handleMenuResult (menu::midiLearnItem);
    EXPECT_TRUE (processor.isMidiLearnPending ("filterCutoff"));
    EXPECT_TRUE (field.isMidiLearnActive());
    field.handleMenuResult (menu::midiLearnItem);
    EXPECT_FALSE (processor.isMidiLearnPending ("filterCutoff"));
    EXPECT_FALSE (field.isMidiLearnActive());
}
} // namespace vantrel::test
