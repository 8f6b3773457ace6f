// MIDI learn through processBlock: learning, the value mapping, and a learned move reaching the
// voices and the saved state at once and the host and the parameter tree's listeners on the timer
// (outside VST3, whose editor-closed way the built plug-in's tests check), and the thread a VST3
// processor tells them from with its editor closed running only while the host has it active.

#include <gtest/gtest.h>

#include "PerformTestSupport.h"
#include "tests/common/MessagePump.h"

#include <atomic>
#include <chrono>
#include <limits>
#include <thread>

#include <unistd.h>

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

namespace
{
/** The processor's parameter changes told from threads other than this one, with the last
    thread's kernel id. */
class OtherThreadChanges final : public juce::AudioProcessorListener
{
public:
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float value) override
    {
        if (std::this_thread::get_id() == testThread)
            return;
        lastThread.store (static_cast<int> (gettid()));
        lastValue.store (value);
        ++count;
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    const std::thread::id testThread = std::this_thread::get_id();
    std::atomic<int> count { 0 }, lastThread { 0 };
    std::atomic<float> lastValue { -1.0f };
};

bool threadRuns (int kernelId) { return juce::File ("/proc/self/task/" + juce::String (kernelId)).isDirectory(); }
} // namespace

TEST (MidiLearn, AVst3ProcessorTellsMovesFromItsOwnThreadOnlyWhileTheHostHasItActive)
{
    // With the VST3 editor closed, a thread of the processor's own tells learned moves, as plain
    // changes the wrapper reports at the end of a process call. A host deactivates the plug-in
    // before it ends the controller those changes are told to: that thread must be gone by then,
    // and come back when the host activates the plug-in again.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_VST3);
    VantrelAudioProcessor processor;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    ASSERT_EQ (processor.wrapperType, juce::AudioProcessor::wrapperType_VST3);
    ASSERT_TRUE (processor.setMidiLearnBinding (74, "filterCutoff"));
    OtherThreadChanges told;
    processor.addListener (&told);

    juce::AudioBuffer<float> buffer (2, 512);
    const auto play = [&] (int value) {
        auto midi = controllerAt (0, 74, value);
        processor.processBlock (buffer, midi);
    };
    const auto toldValue = [&] (float value) {
        for (int i = 0; i < 5000 && told.lastValue.load() != value; ++i)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        return told.lastValue.load() == value;
    };

    processor.prepareToPlay (48000.0, 512);
    play (0);
    ASSERT_TRUE (toldValue (0.0f)) << "the move is told from a thread of the processor's";
    const auto courier = told.lastThread.load();
    ASSERT_TRUE (threadRuns (courier));

    processor.releaseResources();
    EXPECT_FALSE (threadRuns (courier)) << "the thread that tells moves has ended once the host deactivated the plug-in";

    processor.prepareToPlay (48000.0, 512);
    play (127);
    EXPECT_TRUE (toldValue (1.0f)) << "moves are told again once the plug-in is active";
    processor.releaseResources();
    processor.removeListener (&told);
}
