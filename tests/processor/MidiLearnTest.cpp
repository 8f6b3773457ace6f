// MIDI learn through processBlock: learning, the value mapping, and a learned move reaching the
// voices and the saved state at once and the host and the parameter tree's listeners on the timer
// (outside VST3, whose editor-closed way the built plug-in's tests check).

#include <gtest/gtest.h>

#include "PerformTestSupport.h"
#include "tests/common/MessagePump.h"

#include <limits>

using namespace perform_test;

namespace
{
class TreeListener final : public juce::AudioProcessorValueTreeState::Listener
{
public:
    void parameterChanged (const juce::String&, float newValue) override { values.push_back (newValue); }
    std::vector<float> values;
};

/** The plain value the saved state holds for a parameter; NaN when it holds none. */
float savedValue (VantrelAudioProcessor& processor, const juce::String& id)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), static_cast<int> (block.getSize()));
    if (xml != nullptr)
        for (auto* child : xml->getChildIterator())
            if (child->getStringAttribute ("id") == id)
                return static_cast<float> (child->getDoubleAttribute ("value"));
    return std::numeric_limits<float>::quiet_NaN();
}
} // namespace

TEST (MidiLearn, ALearnedMoveReachesTheVoicesAtOnceAndTheHostTreeAndStateOnTheTimer)
{
    Harness h;
    HostRecorder host;
    TreeListener tree;
    h.processor.addListener (&host);
    h.processor.apvts.addParameterListener ("filterCutoff", &tree);

    const int index = h.processor.beginMidiLearn ("filterCutoff");
    ASSERT_EQ (index, h.processor.parameterIndexOf ("filterCutoff"));
    EXPECT_TRUE (h.processor.isMidiLearnPending ("filterCutoff"));

    h.block (512, controllerAt (10, 74, 0));
    EXPECT_FALSE (h.processor.isMidiLearnPending ("filterCutoff"));
    EXPECT_EQ (h.processor.getMidiLearnBinding (74), "filterCutoff");
    EXPECT_EQ (h.raw ("filterCutoff"), 20.0f); // the voices use it in this very block
    EXPECT_EQ (savedValue (h.processor, "filterCutoff"), 20.0f); // and a state saved now holds it
    EXPECT_TRUE (host.entries.empty());       // nothing is told from the audio thread

    // The processor's 30 Hz timer runs on this (the message) thread.
    ASSERT_TRUE (vantrel::test::pumpUntil ([&] { return host.entries.size() >= 3; }));
    ASSERT_EQ (host.entries.size(), 3u);
    EXPECT_EQ (host.entries[0].type, HostRecorder::Entry::begin);
    EXPECT_EQ (host.entries[1].type, HostRecorder::Entry::change);
    EXPECT_EQ (host.entries[1].index, index);
    EXPECT_EQ (host.entries[1].value, 0.0f);
    EXPECT_EQ (host.entries[2].type, HostRecorder::Entry::end);
    EXPECT_EQ (tree.values, (std::vector<float> { 20.0f }));
    EXPECT_EQ (h.processor.apvts.getParameter ("filterCutoff")->getValue(), 0.0f);
    EXPECT_EQ (savedValue (h.processor, "filterCutoff"), 20.0f);
    EXPECT_EQ (h.raw ("filterCutoff"), 20.0f);

    // Several moves between two ticks collapse into one notification with the latest value.
    host.entries.clear();
    juce::MidiBuffer moves;
    moves.addEvent (juce::MidiMessage::controllerEvent (1, 74, 127), 0);
    moves.addEvent (juce::MidiMessage::controllerEvent (1, 74, 90), 100);
    moves.addEvent (juce::MidiMessage::controllerEvent (1, 74, 127), 200);
    h.block (512, moves);
    h.processor.publishLearnedParameters();
    EXPECT_EQ (host.count (HostRecorder::Entry::change), 1);
    EXPECT_TRUE (host.everyChangeInsideGesture());
    EXPECT_EQ (savedValue (h.processor, "filterCutoff"), 20000.0f);
    EXPECT_EQ (tree.values.back(), 20000.0f);

    // A controller that went back to where the parameter already is sends nothing.
    host.entries.clear();
    h.block (512, controllerAt (0, 74, 127));
    h.processor.publishLearnedParameters();
    EXPECT_TRUE (host.entries.empty());

    h.processor.apvts.removeParameterListener ("filterCutoff", &tree);
    h.processor.removeListener (&host);
}

TEST (MidiLearn, ValuesMapThroughTheParameterRange)
{
    struct Case
    {
        const char* id;
        int controllerValue;
        float expected;
    };
    const Case cases[] = {
        { "legato", 63, 0.0f },      { "legato", 64, 1.0f },      // a switch turns on from 64
        { "filterModel", 0, 0.0f },  { "filterModel", 42, 1.0f }, // a choice takes the nearest index
        { "filterModel", 64, 2.0f }, { "filterModel", 127, 3.0f },
        { "filterReso", 127, 1.0f }, { "drive", 0, 0.0f },
    };

    for (const auto& c : cases)
    {
        Harness h;
        h.processor.beginMidiLearn (c.id);
        h.block (512, controllerAt (0, 20, c.controllerValue));
        EXPECT_EQ (h.raw (c.id), c.expected) << c.id << " " << c.controllerValue;
    }

    // A skewed range follows its skew: the middle controller value is not the middle frequency.
    Harness h;
    h.processor.beginMidiLearn ("filterCutoff");
    h.block (512, controllerAt (0, 20, 64));
    auto& cutoff = h.parameter ("filterCutoff");
    EXPECT_NEAR (h.raw ("filterCutoff"), cutoff.convertFrom0to1 (64.0f / 127.0f), 0.01f);
    EXPECT_LT (h.raw ("filterCutoff"), 5000.0f);
}

TEST (MidiLearn, LearningAgainMovesTheBinding)
{
    Harness h;
    h.processor.beginMidiLearn ("filterReso");
    h.block (512, controllerAt (0, 74, 127));
    h.processor.beginMidiLearn ("drive");
    h.block (512, controllerAt (0, 74, 127));
    EXPECT_EQ (h.processor.getMidiLearnBinding (74), "drive");

    h.block (512, controllerAt (0, 74, 0));
    EXPECT_EQ (h.raw ("drive"), 0.0f);
    EXPECT_EQ (h.raw ("filterReso"), 1.0f); // no longer follows controller 74

    // One parameter may follow several controllers.
    h.processor.beginMidiLearn ("drive");
    h.block (512, controllerAt (0, 75, 127));
    EXPECT_EQ (h.raw ("drive"), 24.0f);
    h.block (512, controllerAt (0, 74, 0));
    EXPECT_EQ (h.raw ("drive"), 0.0f);
}

TEST (MidiLearn, ArmingCancellingAndBindingsForTheState)
{
    Harness h;
    EXPECT_EQ (h.processor.beginMidiLearn ("noSuchParameter"), -1);
    EXPECT_FALSE (h.processor.isMidiLearnPending ("noSuchParameter"));

    h.processor.beginMidiLearn ("drive");
    h.processor.cancelMidiLearn();
    EXPECT_FALSE (h.processor.isMidiLearnPending ("drive"));
    h.block (512, controllerAt (0, 30, 127));
    EXPECT_TRUE (h.processor.getMidiLearnBinding (30).isEmpty());

    EXPECT_TRUE (h.processor.setMidiLearnBinding (30, "drive"));
    EXPECT_FALSE (h.processor.setMidiLearnBinding (128, "drive"));
    EXPECT_FALSE (h.processor.setMidiLearnBinding (31, "noSuchParameter"));
    EXPECT_TRUE (h.processor.getMidiLearnBinding (31).isEmpty());
    EXPECT_TRUE (h.processor.getMidiLearnBinding (-1).isEmpty());
    h.block (512, controllerAt (0, 30, 127));
    EXPECT_EQ (h.raw ("drive"), 24.0f);

    h.processor.clearMidiLearnBindings();
    EXPECT_TRUE (h.processor.getMidiLearnBinding (30).isEmpty());
}
