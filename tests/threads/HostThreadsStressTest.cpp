// The built plug-ins called as hosts call them, from several threads at once: a host's user-interface
// thread setting programs and values, a thread of its own getting and setting the state, an audio
// thread rendering blocks at a host's pace with automation, and instances made and destroyed
// meanwhile, while the plug-in's message thread runs the parameter tree's timer and the
// processor's. Every loop is bounded by a count. Built with ThreadSanitizer
// (./scripts/test --sanitize=thread) any data race between those threads fails the program.

#define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_processors/format_types/juce_VST3Headers.h>

#include <gtest/gtest.h>

#include "targets/Vst3Support.h"
#include "targets/clap/ClapTestHost.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using namespace Steinberg;

namespace
{
constexpr int sampleRate = 48000;
constexpr int blockSize = 512;

/** The time one block takes to play: the audio thread renders no faster than a host's device. */
void waitOneBlock() { std::this_thread::sleep_for (std::chrono::microseconds (1000000 * blockSize / sampleRate)); }

//==============================================================================
/** One value per parameter for one process call, as a host's automation sends it. */
class Automation : public Vst::IParameterChanges
{
public:
    tresult PLUGIN_API queryInterface (const TUID, void** obj) override
    {
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    int32 PLUGIN_API getParameterCount() override { return (int32) queues.size(); }
    Vst::IParamValueQueue* PLUGIN_API getParameterData (int32 index) override
    {
        return index >= 0 && index < getParameterCount() ? &queues[(size_t) index] : nullptr;
    }
    Vst::IParamValueQueue* PLUGIN_API addParameterData (const Vst::ParamID&, int32& index) override
    {
        index = -1;
        return nullptr;
    }

    void clear() { queues.clear(); }
    void add (Vst::ParamID id, Vst::ParamValue value) { queues.push_back (Point (id, value)); }

private:
    class Point : public Vst::IParamValueQueue
    {
    public:
        Point (Vst::ParamID idIn, Vst::ParamValue valueIn) : id (idIn), value (valueIn) {}
        tresult PLUGIN_API queryInterface (const TUID, void** obj) override
        {
            *obj = nullptr;
            return kNoInterface;
        }
        uint32 PLUGIN_API addRef() override { return 1; }
        uint32 PLUGIN_API release() override { return 1; }
        Vst::ParamID PLUGIN_API getParameterId() override { return id; }
        int32 PLUGIN_API getPointCount() override { return 1; }
        tresult PLUGIN_API getPoint (int32 index, int32& offset, Vst::ParamValue& v) override
        {
            if (index != 0)
                return kResultFalse;
            offset = 0;
            v = value;
            return kResultTrue;
        }
        tresult PLUGIN_API addPoint (int32, Vst::ParamValue, int32&) override { return kResultFalse; }

    private:
        Vst::ParamID id;
        Vst::ParamValue value;
    };

    std::vector<Point> queues;
};

juce::MemoryBlock readState (Vst::IComponent& component)
{
    MemoryStream stream;
    if (component.getState (&stream) != kResultOk)
        return {};
    return juce::MemoryBlock (stream.getData(), (size_t) stream.getSize());
}

/** A host restoring a saved state: the component first, then the controller. */
void writeState (vst3test::SdkHost& host, const juce::MemoryBlock& state)
{
    MemoryStream forComponent (const_cast<void*> (state.getData()), (TSize) state.getSize());
    host.component().setState (&forComponent);
    MemoryStream forController (const_cast<void*> (state.getData()), (TSize) state.getSize());
    host.controller().setComponentState (&forController);
}

/** Renders blocks at a host's pace with a moving value on a few parameters in each. */
void renderBlocks (vst3test::SdkHost& host, int blocks, std::atomic<int>& rendered)
{
    std::vector<float> left (blockSize), right (blockSize);
    float* channels[] = { left.data(), right.data() };
    Vst::AudioBusBuffers out {};
    out.numChannels = 2;
    out.channelBuffers32 = channels;

    Automation automation, reported;
    for (int block = 0; block < blocks; ++block)
    {
        automation.clear();
        for (int k = 0; k < 4; ++k)
            automation.add (host.parameterId ((block * 37 + k * 91) % host.numParameters()), (block % 8) / 8.0);

        Vst::ProcessData data {};
        data.processMode = Vst::kRealtime;
        data.symbolicSampleSize = Vst::kSample32;
        data.numSamples = blockSize;
        data.numOutputs = 1;
        data.outputs = &out;
        data.inputParameterChanges = &automation;
        data.outputParameterChanges = nullptr;
        host.audioProcessor().process (data);
        rendered.fetch_add (1);
        waitOneBlock();
    }
}

/** A whole instance's life on one thread: loaded, its state and a program set, a value moved so
    that the parameter tree has something to write, and destroyed at once, while the other
    instances are busy. */
void liveAndDie (const juce::MemoryBlock& state, int round)
{
    auto host = vst3test::SdkHost::load (false);
    ASSERT_NE (host, nullptr);
    writeState (*host, state);
    host->controller().setParamNormalized (host->programParameterId(), (round % host->numPrograms()) / (double) (host->numPrograms() - 1));
    host->controller().setParamNormalized (host->parameterId (round % host->numParameters()), 0.5);
    std::atomic<int> rendered { 0 };
    renderBlocks (*host, 2, rendered);
    host.reset();
}

/** One instance called from every thread at once; with the editor open the host's thread (this
    one) is the plug-in's message thread and keeps its run loop going, as a host's does. */
void vst3Round (bool editorOpen)
{
    constexpr int programSets = 12, stateSwaps = 12, blocks = 60, lives = 3;

    auto host = vst3test::SdkHost::load (editorOpen);
    ASSERT_NE (host, nullptr);
    const auto initial = readState (host->component());
    ASSERT_GT (initial.getSize(), 0u);

    std::atomic<int> rendered { 0 }, swapped { 0 }, lived { 0 };
    std::thread audio ([&] { renderBlocks (*host, blocks, rendered); });
    std::thread stateThread ([&] {
        auto state = initial;
        for (int i = 0; i < stateSwaps; ++i, swapped.fetch_add (1))
        {
            // The component's state only: the edit controller is the host's user-interface
            // thread's (the framework's VST3 controller keeps its values unguarded).
            const auto saved = readState (host->component());
            MemoryStream stream (const_cast<void*> ((i % 2 == 0 ? state : saved).getData()), (TSize) (i % 2 == 0 ? state : saved).getSize());
            host->component().setState (&stream);
            state = saved;
        }
    });
    std::thread instances ([&] {
        for (int i = 0; i < lives; ++i, lived.fetch_add (1))
            liveAndDie (initial, i);
    });

    const auto programs = host->numPrograms();
    for (int i = 0; i < programSets; ++i)
    {
        host->controller().setParamNormalized (host->programParameterId(), ((i * 7) % programs) / (double) (programs - 1));
        host->controller().setParamNormalized (host->parameterId ((i * 13) % host->numParameters()), (i % 5) / 4.0);
        if (editorOpen)
            host->idle();
    }

    // The host's run loop goes on while the other threads finish.
    while (rendered.load() < blocks || swapped.load() < stateSwaps || lived.load() < lives)
    {
        if (editorOpen)
            host->idle();
        std::this_thread::yield();
    }
    audio.join();
    stateThread.join();
    instances.join();

    // Destroyed by a thread that is not the one that made it, right after a state was set.
    writeState (*host, initial);
    std::thread ([&host] { host.reset(); }).join();
}
} // namespace

TEST (HostThreads, Vst3WithItsEditorClosedTakesCallsFromEveryThreadAtOnce)
{
    for (int round = 0; round < 2; ++round)
        vst3Round (false);
}


//==============================================================================
namespace
{
namespace clap = vantrel::clap;
using vantrel::test::EventList;
using vantrel::test::PluginInstance;
using vantrel::test::TestHost;

/** One CLAP instance: the host's main thread (the plug-in's message thread) saves and loads the
    state and runs its loop while the audio thread processes with automation; a second instance is
    made and destroyed meanwhile. */
void clapRound()
{
    constexpr int stateSwaps = 10, blocks = 60;

    TestHost host;
    PluginInstance instance (host);
    ASSERT_TRUE (instance.isValid());
    ASSERT_TRUE (instance.activate (sampleRate, blockSize));
    ASSERT_TRUE (instance.plugin->startProcessing (instance.plugin));

    std::vector<clap::ClapId> ids;
    for (std::uint32_t i = 0; i < instance.params->count (instance.plugin); i += 29)
    {
        clap::ParamInfo info {};
        if (instance.params->getInfo (instance.plugin, i, &info))
            ids.push_back (info.id);
    }
    ASSERT_FALSE (ids.empty());

    std::atomic<int> rendered { 0 };
    std::thread audio ([&] {
        std::vector<float> left (blockSize), right (blockSize);
        EventList in, out;
        for (int block = 0; block < blocks; ++block, rendered.fetch_add (1))
        {
            in.clear();
            out.clear();
            for (int k = 0; k < 3; ++k)
                in.add (vantrel::test::paramValueEvent (0, ids[(size_t) (block + k) % ids.size()], (block % 8) / 8.0));
            instance.process (blockSize, in, out, left.data(), right.data());
            waitOneBlock();
        }
    });

    const auto initial = instance.saveState();
    for (int i = 0; i < stateSwaps; ++i)
    {
        const auto saved = instance.saveState();
        EXPECT_TRUE (instance.loadState (i % 2 == 0 ? initial : saved));
        host.pump (instance.plugin, 1);

        if (i % 5 == 0)
        {
            TestHost otherHost;
            auto other = std::make_unique<PluginInstance> (otherHost);
            ASSERT_TRUE (other->isValid());
            EXPECT_TRUE (other->loadState (saved));
            host.pump (instance.plugin, 1);
            other.reset();
        }
    }
    while (rendered.load() < blocks)
        host.pump (instance.plugin, 1);
    audio.join();

    instance.plugin->stopProcessing (instance.plugin);
    instance.deactivate();
}
} // namespace

TEST (HostThreads, ClapTakesStateOnItsMainThreadWhileTheAudioThreadAutomates)
{
    for (int round = 0; round < 2; ++round)
        clapRound();
}
