// The Sound page canvas with the filter, envelope and macro cards: opening it writes nothing,
// every parameter of these cards is bound to a control, and the macro strip's knobs.

#include "corvel/widgets/Knob.h"
#include "processor/PluginProcessor.h"
#include "ui/pages/cards/KnobRegistry.h"
#include "ui/pages/sound/EnvelopesPanel.h"
#include "ui/pages/sound/MacroDiscKnob.h"
#include "ui/pages/sound/MacroInlineStrip.h"
#include "ui/pages/sound/SingleCanvasView.h"
#include "ui/pages/sound/VoiceFilterPanel.h"
#include "ui/rig/ControlBinding.h"
#include "widgets/harness/GestureRecorder.h"
#include "widgets/harness/Input.h"

#include <gtest/gtest.h>

namespace vantrel::test
{
namespace
{
using ui::views::SingleCanvasView;
using R = juce::Rectangle<int>;

// Fixture for the canvas tests. Members are built in declaration order, so the processor exists
// before the registry that takes it.
class Canvas : public ::testing::Test
{
protected:
    VantrelAudioProcessor processor;
    ui::KnobRegistry registry { processor };
};
} // namespace

TEST_F (Canvas, OpeningTheCanvasWritesNothing)
{
    // The recorder is made before the canvas, so any parameter change or gesture during
    // construction, layout, showing or the pumped messages is counted.
    widgets_test::GestureRecorder recorder (processor);
    widgets_test::TestWindow window (1340, 780);
    SingleCanvasView canvas (processor);
    window.addAndMakeVisible (canvas);
    canvas.setBounds (0, 0, 1336, 776);
    ASSERT_TRUE (window.showAndWait());
    widgets_test::pumpMessages (500);
    EXPECT_EQ (recorder.changes, 0);
    EXPECT_EQ (recorder.begins, 0);
}

TEST_F (Canvas, EveryFilterEnvelopeAndAllPassParameterIsBoundToAControl)
{
    widgets_test::TestWindow window (1340, 780);
    SingleCanvasView canvas (processor);
    window.addAndMakeVisible (canvas);
    canvas.setBounds (0, 0, 1336, 776);
    ASSERT_TRUE (window.showAndWait());
    // getCard hands back a base pointer. The dynamic_cast checks that the card really is the
    // filter panel, and the ASSERT stops the test before a null is dereferenced.
    auto* filter = dynamic_cast<ui::widgets::VoiceFilterPanel*> (canvas.getCard (SingleCanvasView::voiceFilter));
    ASSERT_NE (filter, nullptr);
    // Opening the settings call-out makes its controls exist, so the parameters that live only
    // there can be found by the binding check below.
    filter->openSettingsCallOut();
    ASSERT_TRUE (widgets_test::pumpUntil ([&] { return filter->getSettingsContent() != nullptr; }));
    auto* envelopes = dynamic_cast<ui::widgets::EnvelopesPanel*> (canvas.getCard (SingleCanvasView::envelopes));
    ASSERT_NE (envelopes, nullptr);
    widgets_test::pumpMessages (20);

    int checked = 0;
    for (auto* p : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
        // A parameter that is not ranged gets an empty id, which matches none of the tests below,
        // so ranged is only dereferenced when it is non-null.
        const auto id = ranged != nullptr ? ranged->getParameterID() : juce::String();
        // The DCW ids ending in "Depth" are left out of this check. For macros, only the ids that
        // end in "Value" count.
        const bool ours = id.startsWith ("filter") || id.startsWith ("amp") || id == "velToAmpEnv"
                          || id == "velToFilterEnv" || id.startsWith ("phaseMix") || id.startsWith ("phaseNotch")
                          || id.startsWith ("phaseStereo") || (id.contains ("Dcw") && ! id.endsWith ("Depth"))
                          || (id.startsWith ("macro") && id.endsWith ("Value"));
        if (! ours)
            continue;
        ++checked;
        // Each oscillator's DCW envelope shows on its own card, chosen by its chip.
        if (id.contains ("Dcw"))
        {
            // osc2's DCW ids bring up card 2, and every other DCW id brings up card 1, before the
            // binding is looked up.
            envelopes->showDcwCard (id.startsWith ("osc2") ? 2 : 1);
            widgets_test::pumpMessages (20);
        }
        // A null result means no control in the window followed the parameter. The streamed id
        // names the unbound parameter when this fails.
        EXPECT_NE (controlFollowing (window, *ranged, [] { widgets_test::pumpMessages (20); }), nullptr) << id;
    }
    // A lower bound on the count, so the id filter cannot pass by matching almost nothing.
    EXPECT_GE (checked, 30);
    // Closes the settings call-out before the canvas and window go out of scope.
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    widgets_test::pumpMessages (20);
}

TEST_F (Canvas, MacroStripPlacesFourDiscsNamedAfterTheirMacros)
{
    ui::widgets::MacroInlineStrip strip (processor);
    strip.setBounds (0, 0, 216, 216);
    // The grid runs row by row. 8 margin + 96 knob + 8 gap + 96 knob + 8 margin = 216 in both
    // directions.
    const R expected[] = { { 8, 8, 96, 96 }, { 112, 8, 96, 96 }, { 8, 112, 96, 96 }, { 112, 112, 96, 96 } };
    for (int i = 0; i < 4; ++i)
    {
        auto& knob = strip.getKnob (i);
        EXPECT_EQ (knob.getBounds(), expected[i]) << i;
        EXPECT_EQ (knob.getMacroIndex(), i);
        EXPECT_EQ (knob.getLabel(), juce::StringArray ({ "GROW", "MOTION", "WEIGHT", "AIR" })[i]);
        EXPECT_EQ (knob.formatValue (0.5), "0.50");
    }
    // Macro index 7 gets the same accent colour as index 3.
    EXPECT_EQ (ui::widgets::macroAccentColour (7), ui::widgets::macroAccentColour (3));

    // A renamed macro relabels its knob; a cleared name shows its number.
    processor.setMacroName (1, "WOBBLE");
    // Relabelling shows only after messages are pumped, not at the moment the name is set.
    widgets_test::pumpMessages (30);
    EXPECT_EQ (strip.getKnob (1).getLabel(), "WOBBLE");
    processor.setMacroName (1, "");
    widgets_test::pumpMessages (30);
    // An empty name falls back to "M" plus the one-based index, so macro 1 reads "M2".
    EXPECT_EQ (strip.getKnob (1).getLabel(), "M2");
}
} // namespace vantrel::test
