// Opening and closing the editor while the synthesizer plays: the sound, the parameters, the
// unsaved-changes flag and the saved state are untouched.

#include "ui/rig/EditorRig.h"
#include "widgets/harness/GestureRecorder.h"
#include "widgets/harness/Input.h"

#include "common/SignalMeasures.h"

namespace vantrel::test
{
namespace
{
double levelOf (const juce::AudioBuffer<float>& buffer)
{
    // The RMS is taken over channel 0 only, across every sample in the block, so the right channel
    // never affects the level.
    return rms (std::vector<float> (buffer.getReadPointer (0), buffer.getReadPointer (0) + buffer.getNumSamples()));
}

// Captures the processor's saved state as raw bytes, so the final EXPECT_EQ compares the two
// snapshots byte for byte.
juce::MemoryBlock stateOf (juce::AudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}
} // namespace

TEST_F (EditorRig, OpeningAndClosingTwentyTimesLeavesTheSoundAndStateAlone)
{
    auto& p = processor();
    p.setPlayConfigDetails (0, 2, 48000.0, 512);
    p.prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    // The note-on sits at sample 0 of the first block; the buffer is then cleared and no note-off
    // is ever sent, so the note stays held for the whole test.
    midi.addEvent (juce::MidiMessage::noteOn (1, 45, (juce::uint8) 100), 0);
    p.processBlock (buffer, midi);
    midi.clear();
    // heldLevel comes from the last of the 21 blocks after the note-on, all rendered before any
    // editor exists.
    for (int i = 0; i < 20; ++i)
        p.processBlock (buffer, midi);
    const auto heldLevel = levelOf (buffer);
    ASSERT_GT (heldLevel, 1.0e-3);

    // The dirty flag is rechecked before it is read, so the baseline is current; the test requires
    // a clean start, so a set flag at the end can only come from the editor cycles.
    p.recheckDirtyState();
    ASSERT_FALSE (p.stateDirty.load());
    const auto stateBefore = stateOf (p);
    // From here on the recorder counts parameter changes and gesture begins and ends; zero at the
    // end means opening and closing the editor touched no parameter.
    widgets_test::GestureRecorder recorder (p);

    for (int cycle = 0; cycle < 20; ++cycle)
    {
        auto editor = openEditor();
        // The timer is driven by hand, so each cycle runs the editor's timer work once without
        // pumping the message loop.
        editor->timerCallback();
        p.processBlock (buffer, midi);
        // Half the held level is the floor: a held level of 0.1 must still measure above 0.05
        // while the editor is open.
        EXPECT_GT (levelOf (buffer), heldLevel * 0.5) << "cycle " << cycle;
        editor.reset();
        // This block runs after the editor is destroyed, so processing is also checked with no
        // editor present.
        p.processBlock (buffer, midi);
    }

    EXPECT_EQ (recorder.changes, 0);
    EXPECT_EQ (recorder.begins + recorder.ends, 0);
    p.recheckDirtyState();
    EXPECT_FALSE (p.stateDirty.load());
    // Exactly one voice means the held note is still the only one sounding.
    EXPECT_EQ (p.getActiveVoiceCount(), 1);
    EXPECT_EQ (stateOf (p), stateBefore);
    p.releaseResources();
}
} // namespace vantrel::test
