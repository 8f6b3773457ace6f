// The phrase strip over a real processor: the root's note names, the pattern length box and the
// mode switch, with real clicks where the player clicks.

#include "ui/pages/PhraseStrip.h"
#include "ui/rig/EditorRig.h"
#include "widgets/harness/GestureRecorder.h"
#include "widgets/harness/Input.h"

namespace vantrel::test
{
namespace
{
using ui::widgets::PhraseStrip;
using widgets_test::pumpUntil;

// Converts a plain parameter value to the parameter's 0 to 1 range and sets it as a host change
// would. If the id is unknown, ASSERT_NE fails the test and returns from this void helper before
// the null pointer is used.
void setPlain (VantrelAudioProcessor& processor, const char* id, float plain)
{
    auto* parameter = processor.apvts.getParameter (id);
    ASSERT_NE (parameter, nullptr) << id;
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
}

// Takes a snapshot of the full saved state so that two snapshots can be compared byte for byte.
juce::MemoryBlock stateOf (VantrelAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

} // namespace

TEST (PhraseStripRoot, ReadsNumbersAndNoteNames)
{
    // Each case pairs an input with the MIDI note it must parse to, with C4 as 60 and C-1 as 0.
    // Worked examples: A3 is (3 + 1) × 12 + 9 = 57, and Bb2 is (2 + 1) × 12 + 11 − 1 = 46. An
    // accidental wraps inside its octave, so Cb4 gives 71 and B#4 gives 60. "200" is clamped to
    // 127.
    const struct
    {
        const char* text;
        int note; // -1: rejected
    } cases[] = {
        { "60", 60 }, { "C4", 60 }, { "c 4", 60 }, { "A3", 57 }, { "C#4", 61 }, { "Bb2", 46 },
        { "C-1", 0 }, { "Cb4", 71 }, { "B#4", 60 }, { "C0", 12 }, { "G9", 127 }, { "200", 127 },
        { "H4", -1 }, { "C", -1 }, { "C+", -1 }, { "C-", -1 }, { "", -1 },
    };
    for (const auto& c : cases)
    {
        // The result is an optional. Rejected text leaves it empty, and value_or (-1.0) turns an
        // empty result into a failed comparison instead of a crash.
        const auto parsed = PhraseStrip::parseRootNote (c.text);
        if (c.note < 0)
            EXPECT_FALSE (parsed.has_value()) << c.text;
        else
            EXPECT_EQ (parsed.value_or (-1.0), c.note) << c.text;
    }

    // The written sharp and flat signs read as # and b.
    EXPECT_EQ (PhraseStrip::parseRootNote (juce::String::fromUTF8 ("C\xe2\x99\xaf" "4")).value_or (-1.0), 61.0);
    EXPECT_EQ (PhraseStrip::parseRootNote (juce::String::fromUTF8 ("B\xe2\x99\xad" "2")).value_or (-1.0), 46.0);

    // Formatting runs the other way and must produce the same names the parser accepts, including
    // the C-1 and G9 ends of the range.
    for (const auto& [value, text] : { std::pair { 60.0, "C4" }, { 0.0, "C-1" }, { 61.0, "C#4" }, { 127.0, "G9" } })
        EXPECT_EQ (PhraseStrip::formatRootNote (value), text);
}

TEST_F (EditorRig, PhraseStripLengthBoxFollowsThePatternAndWritesIt)
{
    // The default pattern has 16 steps, which the box lists as id 1, "1 BAR".
    ASSERT_EQ (processor().getPatternStepCount(), 16);
    processor().activeView = static_cast<int> (ui::MainPage::perform); // the editor opens there
    // The snapshot is taken, and the dirty flag cleared, before the editor opens. Any write made
    // only by opening the editor or syncing the box would then show up in the two checks below.
    const auto before = stateOf (processor());
    processor().stateDirty = false;

    auto editor = openEditor();
    EditorWindow window (*editor);
    auto& strip = editor->getWorkspace().getPhraseStrip();
    ASSERT_TRUE (strip.isShowing());
    // The timer is called directly, so the box syncs now instead of after a real tick.
    strip.timerCallback();
    EXPECT_EQ (strip.getLengthBox().getSelectedId(), 1);
    EXPECT_EQ (strip.getLengthBox().getText(), "1 BAR");
    // Showing the processor's length in the box must not write it back or mark the state dirty.
    EXPECT_EQ (stateOf (processor()), before);
    EXPECT_FALSE (processor().stateDirty.load());

    // A length the box does not list (an older state's 48 steps) selects nothing.
    processor().setPatternStepCount (48);
    // 48 steps has no entry in the box, so the sync leaves no id selected instead of picking a
    // nearby one.
    strip.timerCallback();
    EXPECT_EQ (strip.getLengthBox().getSelectedId(), 0);

    // A user choice is different from the sync above. Id 4 writes 64 steps, which is 16 steps per
    // bar, and it marks the state dirty.
    strip.getLengthBox().setSelectedId (4, juce::sendNotificationSync);
    EXPECT_EQ (processor().getPatternStepCount(), 64);
    EXPECT_TRUE (processor().stateDirty.load());
    EXPECT_EQ (strip.getLengthBox().getText(), "4 BARS");
}

TEST_F (EditorRig, PhraseStripModeSwitchesTheViewAndRetrigger)
{
    // Every click below is a real pointer event sent through xinput.
    REQUIRE_X_INPUT();
    auto editor = openEditor();
    editor->setActivePage (ui::MainPage::pattern);
    EditorWindow window (*editor);
    // The window must have focus for the real clicks below to reach the editor.
    ASSERT_TRUE (window.isFocused());
    auto& strip = editor->getWorkspace().getPhraseStrip();
    ASSERT_TRUE (strip.isShowing());

    // Off: the sequencer's controls show, RETRIG is disabled and says why.
    EXPECT_TRUE (strip.showsSequencer());
    EXPECT_FALSE (strip.getRetrigButton().isEnabled());
    EXPECT_EQ (strip.getRetrigButton().getTooltip(), "Restart sequencer on new held note (requires SEQ mode)");

    // Records the gesture begin and end calls that the strip makes on the processor's parameters.
    widgets_test::GestureRecorder recorder (processor());
    // Cell 1 is the mode that enables RETRIG. The click is handled through the message loop, so
    // the check waits with pumpUntil.
    xinput->clickCentre (strip.getModeControl().getCell (1));
    ASSERT_TRUE (pumpUntil ([&] { return strip.getRetrigButton().isEnabled(); }));
    EXPECT_EQ (strip.getRetrigButton().getTooltip(), "Restart the sequence from step 1 on each new held note");

    xinput->clickCentre (strip.getRetrigButton());
    // seqRetrigger is read as a switch, so a raw value above 0.5 means on.
    ASSERT_TRUE (pumpUntil ([&] { return processor().apvts.getRawParameterValue ("seqRetrigger")->load() > 0.5f; }));
    EXPECT_TRUE (strip.getRetrigButton().getToggleState());
    // Each gesture that began must also have ended.
    EXPECT_TRUE (recorder.balanced()) << recorder.firstFault();
    EXPECT_EQ (recorder.begins, 2); // the mode, then the retrigger

    // ARP: its controls take the sequencer's places; RETRIG stays where it was.
    const auto lengthBounds = strip.getLengthBox().getBounds();
    const auto rootBounds = strip.getRootField().getBounds();
    const auto retrigBounds = strip.getRetrigButton().getBounds();
    // Cell 2 writes performMode 2, as the check below confirms.
    xinput->clickCentre (strip.getModeControl().getCell (2));
    ASSERT_TRUE (pumpUntil ([&] { return ! strip.showsSequencer(); }));
    EXPECT_EQ (processor().apvts.getRawParameterValue ("performMode")->load(), 2.0f);
    // The casts give the initializer list a single element type, juce::Component*.
    for (auto* hidden : { (juce::Component*) &strip.getLengthBox(), (juce::Component*) &strip.getPatternRateBox(),
                          (juce::Component*) &strip.getRootField() })
        EXPECT_FALSE (hidden->isVisible());
    for (auto* shown : { (juce::Component*) &strip.getArpModeBox(), (juce::Component*) &strip.getArpRateBox(),
                         (juce::Component*) &strip.getArpOctavesField(), (juce::Component*) &strip.getArpGateField(),
                         (juce::Component*) &strip.getArpSwingField() })
        EXPECT_TRUE (shown->isVisible());
    // The ARP mode box takes the exact slot the length box used.
    EXPECT_EQ (strip.getArpModeBox().getBounds(), lengthBounds);
    EXPECT_EQ (strip.getRetrigButton().getBounds(), retrigBounds);
    EXPECT_FALSE (strip.getRetrigButton().isEnabled());
    // The ARP fields can take the root field's slot only if they stay clear of it, and they must
    // also stay clear of the RETRIG button.
    for (auto* field : { &strip.getArpOctavesField(), &strip.getArpGateField(), &strip.getArpSwingField() })
        EXPECT_FALSE (field->getBounds().intersects (rootBounds) || field->getBounds().intersects (retrigBounds));

    // The strip follows a change made elsewhere within a tick.
    setPlain (processor(), "performMode", 0.0f);
    setPlain (processor(), "seqRetrigger", 0.0f);
    strip.timerCallback();
    EXPECT_TRUE (strip.showsSequencer());
    EXPECT_FALSE (strip.getRetrigButton().getToggleState());
}

TEST_F (EditorRig, PhraseStripArpFieldsWriteTheirParameters)
{
    auto editor = openEditor();
    auto& strip = editor->getWorkspace().getPhraseStrip();
    // Each case holds a reference to a live field of the strip, so setValue acts on the editor's
    // own widgets.
    const struct
    {
        corvel::widgets::ScrubField& field;
        const char* id;
        double value;
        const char* text;
    } cases[] = {
        { strip.getArpOctavesField(), "arpOctaves", 3.0, "3" },
        { strip.getArpGateField(), "arpGate", 0.8, "80 %" },
        { strip.getArpSwingField(), "arpSwing", 0.25, "25 %" },
        { strip.getRootField(), "patternRoot", 57.0, "A3" },
    };
    for (const auto& c : cases)
    {
        // A synchronous notification writes the parameter before the next line reads it.
        c.field.setValue (c.value, juce::sendNotificationSync);
        EXPECT_NEAR (processor().apvts.getRawParameterValue (c.id)->load(), c.value, 1.0e-4) << c.id;
        // The display text shows the unit each parameter uses: gate and swing as percentages, and
        // the root as the same note name that formatRootNote gives for 57.
        EXPECT_EQ (c.field.valueText(), c.text) << c.id;
    }
}
} // namespace vantrel::test
