// The oscillator relation hub on a real processor: layout, value texts, mirroring of the body
// parameters (and never of its own echo or of what a load brings), detune units and the voicing
// pop-out's bindings.

#include "corvel/widgets/ChipButton.h"
#include "corvel/widgets/Knob.h"
#include "processor/ModulationRouting.h"
#include "processor/PluginProcessor.h"
#include "ui/Editor.h"
#include "ui/pages/cards/KnobRegistry.h"
#include "ui/pages/sound/CentrePanel.h"
#include "ui/pages/sound/OscRelationHub.h"
#include "ui/pages/sound/OscVoicingPanel.h"
#include "ui/pages/sound/VoiceFilterPanel.h"
#include "ui/pages/sound/SingleCanvasView.h"
#include "ui/rig/EditorRig.h"
#include "ui/sound/SoundTestSupport.h"
#include "widgets/harness/GestureRecorder.h"
#include "widgets/harness/Input.h"
#include "widgets/harness/Render.h"

#include <gtest/gtest.h>

namespace vantrel::test
{
namespace
{
using ui::widgets::OscRelationHub;
using R = juce::Rectangle<int>;

using namespace sound;
using ui::widgets::oscBodySuffixes;

// True only when every body suffix holds the same value on osc1 and osc2. The comparison is exact,
// so a mirrored value must match bit for bit.
bool bodiesEqual (VantrelAudioProcessor& p)
{
    for (auto* s : oscBodySuffixes)
        if (plain (p, juce::String ("osc1") + s) != plain (p, juce::String ("osc2") + s))
            return false;
    return true;
}

// Each test builds its own hub or panel on the fixture's processor, after the registry exists.
class Hub : public ::testing::Test
{
protected:
    void pump() { widgets_test::pumpMessages (30); }

    VantrelAudioProcessor processor;
    ui::KnobRegistry registry { processor };
};

// Searches the knobs list only: -1 for no entry, the destination for one entry, and 999 when the
// knob is registered twice.
int destinationOf (ui::KnobRegistry& registry, juce::Component& widget)
{
    int found = -1;
    for (const auto& e : registry.knobs)
        if (e.widget.get() == &widget)
            found = found < 0 ? e.destination : 999;
    return found;
}
} // namespace

TEST_F (Hub, LayoutTextsAndWiring)
{
    // The centre panel at 216 x 328 hands its whole area to the hub. The chips take 66, 66 and 68
    // px starting at x 8 and end at 208, leaving the same 8 px margin on the right. The first chip
    // is selected on a fresh processor.
    ui::widgets::CentrePanel panel (processor);
    panel.setBounds (0, 0, 216, 328);
    auto& hub = panel.getHub();
    EXPECT_EQ (hub.getBounds(), R (0, 0, 216, 328));
    EXPECT_EQ (hub.getChip (0).getBounds(), R (8, 8, 66, 24));
    EXPECT_EQ (hub.getChip (1).getBounds(), R (74, 8, 66, 24));
    EXPECT_EQ (hub.getChip (2).getBounds(), R (140, 8, 68, 24));
    EXPECT_EQ (hub.getDetuneKnob().getBounds(), R (60, 71, 96, 132));
    EXPECT_EQ (hub.getDividerY(), 111);
    EXPECT_EQ (hub.getDriftKnob().getBounds(), R (34, 242, 44, 78));
    EXPECT_EQ (hub.getPhaseKnob().getBounds(), R (138, 242, 44, 78));
    EXPECT_FALSE (hub.getVoicingButton().getBounds().intersects (hub.getDetuneKnob().getBounds()));
    EXPECT_TRUE (hub.getChip (0).isSelected());

    // Cents round to whole numbers (-80.537 gives -81) and positive values carry a plus. Hertz
    // keep one decimal, and zero has no sign. The phase knob signs positive angles, and the drift
    // knob shows percent.
    EXPECT_EQ (OscRelationHub::formatCents (7.0), "+7 ct");
    EXPECT_EQ (OscRelationHub::formatCents (-80.537), "-81 ct");
    EXPECT_EQ (OscRelationHub::formatHertz (0.0), "0.0 Hz");
    EXPECT_EQ (OscRelationHub::formatHertz (1.5), "+1.5 Hz");
    EXPECT_EQ (hub.getPhaseKnob().formatValue (90.0), juce::String (juce::CharPointer_UTF8 ("+90\xc2\xb0")));
    EXPECT_EQ (hub.getDriftKnob().formatValue (0.25), "25%");

    // Drift and phase are registered as destinations 16 and 12. The detune knob is not registered.
    EXPECT_EQ (destinationOf (registry, hub.getDriftKnob()), 16);
    EXPECT_EQ (destinationOf (registry, hub.getPhaseKnob()), 12);
    EXPECT_EQ (destinationOf (registry, hub.getDetuneKnob()), -1);

    // At zero width the layout still runs: the detune knob and the last chip get empty bounds, and
    // the divider falls to 0.
    hub.setBounds (0, 0, 0, 328);
    EXPECT_TRUE (hub.getDetuneKnob().getBounds().isEmpty());
    EXPECT_TRUE (hub.getChip (2).getBounds().isEmpty());
    EXPECT_EQ (hub.getDividerY(), 0);
}

TEST_F (Hub, MirrorsTheBodyByRelationAndNeverTheOffsets)
{
    OscRelationHub hub (processor);
    widgets_test::GestureRecorder recorder (processor);
    writeOsc1Body (processor);
    pump();
    // The hub starts in SPLIT, so writing a distinct OSC 1 body must leave OSC 2 untouched.
    EXPECT_FALSE (bodiesEqual (processor)) << "SPLIT copies nothing";

    // Choosing CLONE copies the whole body at once. From then on OSC 2 is pulled back to OSC 1, as
    // the -30 write returning to -4 shows, and OSC 1's own writes carry across.
    hub.setRelation (2);
    pump();
    EXPECT_TRUE (bodiesEqual (processor));
    EXPECT_TRUE (hub.getChip (2).isSelected());
    hostWrite (processor, "osc2Level", -30.0f);
    pump();
    EXPECT_EQ (plain (processor, "osc2Level"), -4.0f) << "the clone takes OSC 1's level back";
    hostWrite (processor, "osc1Level", -8.0f);
    pump();
    EXPECT_EQ (plain (processor, "osc2Level"), -8.0f);

    // Back in SPLIT, OSC 2's wave stays its own, and osc1Wave keeps the 5 it was given.
    hub.setRelation (0);
    pump();
    hostWrite (processor, "osc2Wave", 2.0f);
    pump();
    EXPECT_EQ (plain (processor, "osc1Wave"), 5.0f);

    // LINKED also mirrors body writes from OSC 2 to OSC 1. The detune, drift and phase offset
    // written next are not body parameters and stay as written.
    hub.setRelation (1);
    pump();
    hostWrite (processor, "osc2Wave", 3.0f);
    pump();
    EXPECT_EQ (plain (processor, "osc1Wave"), 3.0f);
    hostWrite (processor, "osc2Detune", 30.0f);
    hostWrite (processor, "oscDrift", 0.4f);
    hostWrite (processor, "osc2PhaseOffset", 45.0f);
    pump();
    EXPECT_EQ (plain (processor, "osc2Detune"), 30.0f);
    EXPECT_EQ (plain (processor, "oscDrift"), 0.4f);
    EXPECT_EQ (plain (processor, "osc2PhaseOffset"), 45.0f);
    EXPECT_TRUE (recorder.balanced()) << recorder.firstFault();
}

// The drag's steps reach the message queue between the hub's copy and that copy's echo, as mouse
// events do: the echo must not carry the older value back, nor open a gesture inside the drag's.
TEST_F (Hub, LinkedDragIsNeverPulledBackByTheCopysEcho)
{
    OscRelationHub hub (processor);
    hub.setRelation (1);
    pump();
    widgets_test::GestureRecorder recorder (processor);
    auto* level = processor.apvts.getParameter ("osc1Level");
    std::vector<float> written;
    // Records every value osc1Level takes, in its plain units, so the test can see whether an echo
    // ever wrote an older, higher level back.
    struct Watch : juce::AudioProcessorParameter::Listener
    {
        std::vector<float>& values;
        juce::RangedAudioParameter& p;
        Watch (std::vector<float>& v, juce::RangedAudioParameter& param) : values (v), p (param) {}
        void parameterValueChanged (int, float v) override { values.push_back (p.convertFrom0to1 (v)); }
        void parameterGestureChanged (int, bool) override {}
    } watch (written, *level);
    level->addListener (&watch);

    const int steps = 30;
    // Each step k writes -30 * k / 30 (-1, -2, ..., -30) and queues the next step through
    // callAsync. The hub's queued copies and echoes therefore fall between the steps, as they
    // would with mouse events.
    std::function<void (int)> step = [&] (int k)
    {
        level->setValueNotifyingHost (level->convertTo0to1 (-30.0f * (float) k / (float) steps));
        if (k < steps)
            juce::MessageManager::callAsync ([&step, k] { step (k + 1); });
    };
    // All 30 steps sit inside this one gesture. It stays open until OSC 2 has reached -30 and the
    // queue has been pumped.
    level->beginChangeGesture();
    step (1);
    // Waits up to 2000 for all steps to be recorded and for the mirror to have carried the last
    // one to OSC 2.
    ASSERT_TRUE (widgets_test::pumpUntil ([&] { return written.size() >= (size_t) steps && plain (processor, "osc2Level") == -30.0f; }, 2000));
    pump();
    level->endChangeGesture();
    pump();
    level->removeListener (&watch);

    // The recorded values may never rise: any increase would be an echo carrying an earlier step
    // back.
    for (size_t i = 1; i < written.size(); ++i)
        EXPECT_LE (written[i], written[i - 1]) << "step " << i;
    EXPECT_EQ (plain (processor, "osc1Level"), -30.0f);
    EXPECT_EQ (plain (processor, "osc2Level"), -30.0f);
    EXPECT_TRUE (recorder.balanced()) << recorder.firstFault();
}

TEST_F (Hub, ACopyIntoAParameterWithAnOpenGestureWaitsForItsEnd)
{
    OscRelationHub hub (processor);
    hub.setRelation (1);
    pump();
    widgets_test::GestureRecorder recorder (processor);
    auto* wave1 = processor.apvts.getParameter ("osc1Wave");
    // An open gesture on osc1Wave holds off LINKED's copy of osc2Wave. osc1Wave keeps 0 until the
    // gesture ends, then takes 4.
    wave1->beginChangeGesture();
    hostWrite (processor, "osc2Wave", 4.0f);
    pump();
    EXPECT_EQ (plain (processor, "osc1Wave"), 0.0f);
    wave1->endChangeGesture();
    pump();
    EXPECT_EQ (plain (processor, "osc1Wave"), 4.0f);
    EXPECT_TRUE (recorder.balanced()) << recorder.firstFault();
}

TEST_F (Hub, OnlyTheUsersUnitPickConvertsTheDetune)
{
    OscRelationHub hub (processor);
    hostWrite (processor, "osc2Detune", 12.0f);
    pump();
    EXPECT_EQ (hub.getDetuneKnob().formatValue (hub.getDetuneKnob().getValue()), "+12 ct");
    // Picking hertz converts the current 12 ct to about 3.06 Hz, rebinds the knob to osc2DetuneHz
    // and shows +3.1 Hz.
    hub.chooseDetuneUnit (1);
    pump();
    EXPECT_NEAR (plain (processor, "osc2DetuneHz"), 3.06f, 0.01f);
    EXPECT_EQ (hub.getBoundDetuneId(), "osc2DetuneHz");
    EXPECT_EQ (hub.getDetuneKnob().formatValue (hub.getDetuneKnob().getValue()), "+3.1 Hz");

    hostWrite (processor, "osc2DetuneHz", -20.0f);
    // Picking cents again converts -20 Hz to about -80.54 ct, shown rounded as -81 ct.
    hub.chooseDetuneUnit (0);
    pump();
    EXPECT_NEAR (plain (processor, "osc2Detune"), -80.54f, 0.05f);
    EXPECT_EQ (hub.getDetuneKnob().formatValue (hub.getDetuneKnob().getValue()), "-81 ct");

    // The host (or a load) switching the unit only rebinds: both values stay as they are.
    hostWrite (processor, "osc2DetuneHz", 1.5f);
    hostWrite (processor, "detuneMode", 1.0f);
    pump();
    EXPECT_EQ (hub.getBoundDetuneId(), "osc2DetuneHz");
    EXPECT_EQ (plain (processor, "osc2DetuneHz"), 1.5f);
    EXPECT_NEAR (plain (processor, "osc2Detune"), -80.54f, 0.05f);
}

TEST_F (Hub, VoicingPopOutEditsTheVoicingParameters)
{
    ui::widgets::OscVoicingPanel panel (processor);
    juce::StringArray bound;
    // Every control must have a size and overlap no other control, and each listed voicing
    // parameter must be bound by some control.
    for (const auto& c : panel.getControls())
    {
        bound.add (c.parameterId);
        EXPECT_FALSE (c.component->getBounds().isEmpty()) << c.parameterId;
        for (const auto& other : panel.getControls())
            if (other.component != c.component)
                EXPECT_FALSE (c.component->getBounds().intersects (other.component->getBounds())) << c.parameterId;
    }
    for (auto* id : { "mode", "phaseMode", "stereoMode", "stereoWidth", "reeseBeat", "reeseSpread", "reeseLock",
                      "pdMorphAmount", "monoLowEnabled", "monoLowFreq" })
        EXPECT_TRUE (bound.contains (id)) << id;
    // Of the knobs, only pdMorphAmount, reeseBeat and reeseSpread are registered, as 23, 24 and
    // 25. Any other knob must not be registered.
    for (const auto& c : panel.getControls())
        if (auto* knob = dynamic_cast<corvel::widgets::Knob*> (c.component))
        {
            const int expected = c.parameterId == "pdMorphAmount" ? 23 : c.parameterId == "reeseBeat" ? 24 : c.parameterId == "reeseSpread" ? 25 : -1;
            EXPECT_EQ (destinationOf (registry, *knob), expected) << c.parameterId;
        }
}

class HubLoads : public EditorRig
{
};

// Loads, restores and the editor's opening bring states whose oscillators differ on purpose: the
// hub keeps them as stored, and the sound stays clean.
TEST_F (HubLoads, ReplacedStatesAreKeptAsStored)
{
    auto& p = processor();
    auto editor = openEditor();
    ui::widgets::CentrePanel panel (p);
    editor->getContent().addAndMakeVisible (panel);
    panel.setBounds (0, 0, 216, 328);
    auto& hub = panel.getHub();
    // Two hundred turns of the message loop let a load and the hub's reaction to it finish before
    // any value is read.
    auto settle = [] { widgets_test::pumpMessages (200); };

    editor->loadPresetByXmlFile ("init_clean.xml");
    settle();
    editor->loadPresetByXmlFile ("bells_singing_bowl.xml");
    settle();
    // bells_singing_bowl's 1.5 Hz detune is kept and shown, and rechecking finds the state clean,
    // so nothing was written beyond what the preset stored.
    EXPECT_EQ (plain (p, "osc2DetuneHz"), 1.5f);
    EXPECT_EQ (hub.getDetuneKnob().formatValue (hub.getDetuneKnob().getValue()), "+1.5 Hz");
    p.recheckDirtyState();
    EXPECT_FALSE (p.stateDirty.load());

    editor->loadPresetByXmlFile ("lead_supersaw.xml");
    settle();
    // lead_supersaw binds the knob to cents and keeps its stored 0 Hz and 12 semitones.
    EXPECT_EQ (hub.getBoundDetuneId(), "osc2Detune");
    EXPECT_EQ (plain (p, "osc2DetuneHz"), 0.0f);
    EXPECT_EQ (plain (p, "osc2Semitone"), 12.0f);
    p.recheckDirtyState();
    EXPECT_FALSE (p.stateDirty.load());

    // A CLONE and a LINKED state with a differing OSC 2, restored as a host does.
    for (int relation : { 2, 1 })
    {
        // For CLONE and then LINKED, OSC 2 is made to differ at -12 under SPLIT before the
        // relation is switched.
        writeOsc1Body (p);
        hostWrite (p, "osc2Level", -12.0f);
        hostWrite (p, "oscRelation", 0.0f);
        settle();
        hostWrite (p, "oscRelation", (float) relation);
        // The relation's own change is not mirrored here: the state is saved before the hub looks.
        juce::MemoryBlock stored;
        p.markStateClean(); // stored as saved: a restore that writes nothing leaves it clean
        p.getStateInformation (stored);
        hostWrite (p, "oscRelation", 0.0f);
        hostWrite (p, "osc1Level", -2.0f);
        settle();
        // By now OSC 1 has moved to -2 and the relation is reset. Restoring must bring back both
        // stored levels (-12 and -4), OSC 2's wave 0 and the stored chip, and must write nothing
        // that would dirty the state.
        p.setStateInformation (stored.getData(), (int) stored.getSize());
        settle();
        EXPECT_EQ (plain (p, "osc2Level"), -12.0f) << relation;
        EXPECT_EQ (plain (p, "osc1Level"), -4.0f) << relation;
        EXPECT_EQ (plain (p, "osc2Wave"), 0.0f) << relation;
        EXPECT_TRUE (hub.getChip (relation).isSelected());
        p.recheckDirtyState();
        EXPECT_FALSE (p.stateDirty.load()) << relation;
    }

    // The editor opening on the CLONE state writes nothing.
    hostWrite (p, "oscRelation", 0.0f);
    settle();
    hostWrite (p, "oscRelation", 2.0f);
    juce::MemoryBlock cloned;
    p.getStateInformation (cloned);
    // The panel is hidden and removed first, so the CLONE state below is restored with no hub
    // alive.
    panel.setVisible (false);
    editor->getContent().removeChildComponent (&panel);
    settle();
    p.setStateInformation (cloned.getData(), (int) cloned.getSize());
    settle();
    // Twenty centre panels are built and destroyed on the restored CLONE state. None of them may
    // change a parameter, and OSC 2 keeps its differing -12.
    widgets_test::GestureRecorder recorder (p);
    for (int i = 0; i < 20; ++i)
    {
        auto again = std::make_unique<ui::widgets::CentrePanel> (p);
        widgets_test::pumpMessages (10);
    }
    settle();
    EXPECT_EQ (recorder.changes, 0);
    EXPECT_EQ (plain (p, "osc2Level"), -12.0f);
}
// A pop-out attached to the processor's parameters goes with the editor that opened it, at once:
// a host may delete the processor straight after the editor, before any message is handled.
using PopOutLifetime = EditorRig;

TEST_F (PopOutLifetime, PopOutsCloseWithTheEditorBeforeAnyMessage)
{
    using View = ui::views::SingleCanvasView;
    // Each entry names a pop-out and opens it from its card. The reference dynamic_cast throws
    // std::bad_cast if the card has another type.
    const std::pair<const char*, std::function<void (View&)>> popOuts[] = {
        { "voicing", [] (View& v) { dynamic_cast<ui::widgets::CentrePanel&> (*v.getCard (View::centre)).getHub().showVoicingPanel(); } },
        { "filter settings", [] (View& v) { dynamic_cast<ui::widgets::VoiceFilterPanel&> (*v.getCard (View::voiceFilter)).openSettingsCallOut(); } },
    };
    for (const auto& [name, open] : popOuts)
    {
        SCOPED_TRACE (name);
        auto editor = openEditor();
        editor->setActivePage (ui::MainPage::sound);
        auto* canvas = dynamic_cast<View*> (editor->getWorkspace().getPageComponent (0));
        ASSERT_NE (canvas, nullptr);
        open (*canvas);
        auto* modal = juce::ModalComponentManager::getInstance();
        // Opening must leave exactly one modal component: the pop-out.
        ASSERT_EQ (modal->getNumModalComponents(), 1);
        // The SafePointer turns null once its component is deleted, so it shows whether the
        // pop-out was destroyed with the editor.
        juce::Component::SafePointer<juce::Component> box (modal->getModalComponent (0));
        // No messages are pumped between closing the editor and the checks, so the pop-out must be
        // gone at once.
        editor.reset();
        EXPECT_EQ (box.getComponent(), nullptr);
        EXPECT_EQ (modal->getNumModalComponents(), 0);
    }
}
} // namespace vantrel::test
