#include <gtest/gtest.h>

#include "common/SkipOrFail.h"
#include "processor/PluginProcessor.h"
#include "targets/Vst3EditorFixture.h"
#include "targets/Vst3Support.h"
#include "widgets/harness/Input.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

// A controller learned for a parameter, moved through the built Vantrel.vst3 as a host sends it:
// the move reaches the host only on the host's own threads (with the editor open as an edit from
// the host's user-interface thread, which then runs the plug-in's message loop; with it closed as a
// change the processor reports at the end of a process call, never from the plug-in's private
// message thread), and the state the host saves holds it from the block that carried it.
namespace
{
constexpr int learnedController = 74;

/** A state of a fresh instance with the controller bound to the filter cutoff. */
juce::MemoryBlock boundState()
{
    VantrelAudioProcessor reference;
    vantrel::state::MidiLearnRecord learn;
    learn.ccToParameter[(size_t) learnedController] = reference.parameterIndexOf ("filterCutoff");
    reference.setMidiLearnRecord (learn);
    return vst3test::stateOf (reference);
}

int cutoffIndex()
{
    VantrelAudioProcessor reference;
    return reference.parameterIndexOf ("filterCutoff");
}

/** The plain value of a parameter in the state the host would save; NaN when it holds none. */
double savedValue (vst3test::SdkHost& host, const juce::String& id)
{
    const auto ours = vst3test::ourBlockIn (host.componentState());
    if (const auto xml = juce::AudioProcessor::getXmlFromBinary (ours.getData(), (int) ours.getSize()))
        for (const auto* child : xml->getChildIterator())
            if (child->getStringAttribute ("id") == id)
                return child->getDoubleAttribute ("value");
    return std::numeric_limits<double>::quiet_NaN();
}

class Vst3MidiLearn : public vst3test::EditorFixture
{
protected:

    struct Setup
    {
        const char* name;
        bool editorOpen;
        vst3test::SdkHost::Kind kind;
    };
    static constexpr vst3test::SdkHost::Kind editsOnly { false, true };
    static constexpr Setup setups[] = { { "editor closed", false, {} },
                                        { "editor open", true, {} },
                                        { "editor open, a host of edits only", true, editsOnly } };

    /** Loaded, the controller bound, a block played. */
    static std::unique_ptr<vst3test::SdkHost> loadBound (const Setup& setup)
    {
        auto host = vst3test::SdkHost::load (setup.editorOpen, setup.kind);
        if (host == nullptr)
            return nullptr;
        host->restore (boundState());
        host->processBlock();
        host->idle();
        return host;
    }
};
} // namespace

TEST_F (Vst3MidiLearn, AMoveReachesTheHostOnItsOwnThreadAndTheSavedStateAtOnce)
{
    const auto cutoff = cutoffIndex();
    for (const auto& setup : setups)
    {
        SCOPED_TRACE (setup.name);
        auto host = loadBound (setup);
        ASSERT_NE (host, nullptr);
        ASSERT_EQ (host->hostValue (cutoff), 1.0) << "the cutoff starts at its top";
        const auto callsBefore = host->handlerCallsFromOtherThreads();

        ASSERT_TRUE (host->sendController (learnedController, 0));
        host->processBlock();
        EXPECT_EQ (savedValue (*host, "filterCutoff"), 20.0) << "the state saved after the block holds the move";

        // Rounds of the host's loop and blocks, as long as it takes to hear of it.
        EXPECT_TRUE (host->waitUntil ([&] { return host->hostValue (cutoff) == 0.0; })) << "the host came to hold the move";
        EXPECT_EQ (host->controllerValue (cutoff), 0.0);
        if (setup.editorOpen)
        {
            EXPECT_GE (host->announcedEdits(), 1) << "with the editor open the move is an edit";
        }

        // However long the host goes on, nothing comes from a thread it did not call from.
        EXPECT_FALSE (host->waitUntil ([&] { return host->handlerCallsFromOtherThreads() > callsBefore; }, 200))
            << "a call into the host's handler from a thread not the host's";
        EXPECT_EQ (host->editsOutsideGestures(), 0);
        EXPECT_EQ (savedValue (*host, "filterCutoff"), 20.0);
    }
}

TEST_F (Vst3MidiLearn, MovesWhileAnAudioThreadRendersAtAHostsPaceReachTheHostOnlyOnItsThreads)
{
    // The controller moves in every block of a real audio thread, while the host's thread runs
    // its loop (with the editor open, the plug-in's message loop); neither the audio thread nor
    // any thread of the plug-in's calls the host's handler.
    for (const auto& setup : setups)
    {
        SCOPED_TRACE (setup.name);
        auto host = loadBound (setup);
        ASSERT_NE (host, nullptr);
        const auto editsBefore = host->editsArrived();
        const auto callsBefore = host->handlerCallsFromOtherThreads();

        constexpr int blocks = 150;
        std::atomic<int> rendered { 0 };
        std::thread audio ([&] { vst3test::renderAtDevicePace (*host, blocks, 0, rendered, nullptr, learnedController); });
        while (rendered.load() < blocks)
        {
            host->idle();
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
        audio.join();
        host->idle();

        EXPECT_EQ (host->handlerCallsFromOtherThreads(), callsBefore) << "calls into the host's handler from a thread not the host's";
        if (setup.editorOpen)
        {
            EXPECT_GT (host->editsArrived(), editsBefore) << "the moves reached the host as edits";
        }

        // The last move is what the state holds.
        const auto last = ((blocks - 1) * 13) % 128;
        VantrelAudioProcessor reference;
        auto* parameter = reference.apvts.getParameter ("filterCutoff");
        const auto expected = parameter->convertFrom0to1 (juce::jlimit (0.0f, 1.0f, (float) last / 127.0f));
        EXPECT_NEAR (savedValue (*host, "filterCutoff"), expected, 1.0e-3);
    }
}
