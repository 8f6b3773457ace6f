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

#include "common/MessagePump.h"
#include "common/XErrors.h"
#include "processor/PluginProcessor.h"
#include "targets/Vst3Support.h"
#include "targets/clap/ClapTestHost.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace Steinberg;

namespace
{
constexpr int sampleRate = 48000;
constexpr int blockSize = 512;

/** The time one block takes to play: the audio thread renders no faster than a host's device. */
void waitOneBlock() { std::this_thread::sleep_for (std::chrono::microseconds (1000000 * blockSize / sampleRate)); }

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

/** A whole instance's life on one thread: loaded, its state and a program set, a value moved so
    that the parameter tree has something to write, and destroyed at once, while the other
    instances are busy. */
void liveAndDie (const juce::MemoryBlock& state, int round, const vst3test::SdkHost::Kind& kind)
{
    auto host = vst3test::SdkHost::load (false, kind);
    ASSERT_NE (host, nullptr);
    writeState (*host, state);
    host->controller().setParamNormalized (host->programParameterId(), (round % host->numPrograms()) / (double) (host->numPrograms() - 1));
    host->controller().setParamNormalized (host->parameterId (round % host->numParameters()), 0.5);
    std::atomic<int> rendered { 0 };
    vst3test::renderAtDevicePace (*host, 2, 4, rendered);
    host.reset();
}

/** One instance called from every thread at once; with the editor open the host's thread (this
    one) is the plug-in's message thread and keeps its run loop going, as a host's does. Every
    instance is ended by a host of that kind (see componentEndsFirst). */
void vst3Round (bool editorOpen, vst3test::SdkHost::Kind kind = {})
{
    constexpr int programSets = 12, stateSwaps = 12, blocks = 60, lives = 3;
    vantrel::test::makeXErrorsNonFatal(); // a virtual display lacks atoms the framework asks for

    auto host = vst3test::SdkHost::load (editorOpen, kind);
    ASSERT_NE (host, nullptr);
    const auto initial = readState (host->component());
    ASSERT_GT (initial.getSize(), 0u);

    std::atomic<int> rendered { 0 }, swapped { 0 }, lived { 0 };
    std::thread audio ([&] { vst3test::renderAtDevicePace (*host, blocks, 4, rendered); });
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
            liveAndDie (initial, i, kind);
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

    // Destroyed right after a state was set: with the editor closed by a thread that is not the
    // one that made it; with it open by the user-interface thread, which closes the editor (the
    // framework ends an instance holding its message thread's lock).
    writeState (*host, initial);
    if (editorOpen)
        host.reset();
    else
        std::thread ([&host] { host.reset(); }).join();
}
} // namespace

TEST (HostThreads, Vst3WithItsEditorClosedTakesCallsFromEveryThreadAtOnce)
{
    for (int round = 0; round < 2; ++round)
        vst3Round (false);
}

TEST (HostThreads, Vst3WithItsEditorOpenTakesCallsFromEveryThreadAtOnce)
{
    for (int round = 0; round < 2; ++round)
        vst3Round (true);
}

// Instances ended by a host that lets go of the component first: the edit controller, terminated
// last, ends the processor on the host's thread without the message thread's lock, while the
// message thread (the framework's, or with the editor open this one) runs the processor's calls.
TEST (HostThreads, Vst3InstancesEndedComponentFirstWithTheEditorClosed)
{
    vst3test::SdkHost::Kind componentFirst;
    componentFirst.componentEndsFirst = true;
    for (int round = 0; round < 2; ++round)
        vst3Round (false, componentFirst);
}

TEST (HostThreads, Vst3InstancesEndedComponentFirstWithTheEditorOpen)
{
    vst3test::SdkHost::Kind componentFirst;
    componentFirst.componentEndsFirst = true;
    for (int round = 0; round < 2; ++round)
        vst3Round (true, componentFirst);
}

//==============================================================================
namespace
{
/** The host's calls that replace or read the sound, each from a worker of the host's, while the host's user-interface thread, with an editor open the plug-in's message
    thread, waits for the worker without running its loop. The calls go to the instance whose
    editor is open, or to a second one whose editor is closed: the instances of one plug-in share
    its message thread. Gives the names of the calls that returned only after the host's patience
    ran out and its user-interface thread went on: they waited for the message thread. The
    patience is counted in blocks that a real audio thread renders at a device's pace meanwhile:
    200 (2.1 s), where each call's own work costs milliseconds. (Making and ending an instance are
    not among them: the framework's VST3 layer takes the message thread's lock in both.) */
std::vector<std::string> callsThatWaitedForTheMessageThread (bool toAnInstanceWithItsEditorClosed)
{
    constexpr int patienceBlocks = 200;
    vantrel::test::makeXErrorsNonFatal(); // a virtual display lacks atoms the framework asks for
    auto withEditor = vst3test::SdkHost::load (true);
    auto withoutEditor = toAnInstanceWithItsEditorClosed ? vst3test::SdkHost::load (false) : nullptr;
    auto& host = toAnInstanceWithItsEditorClosed ? withoutEditor : withEditor;
    if (withEditor == nullptr || host == nullptr)
        return { "(the plug-in did not load)" };
    const auto state = readState (host->component());

    std::mutex lock;
    std::condition_variable changed;
    bool wentOn = false; // the user-interface thread stopped waiting
    const auto goOn = [&] {
        const std::lock_guard<std::mutex> guard (lock);
        wentOn = true;
        changed.notify_all();
    };

    std::vector<std::string> late;
    std::atomic<bool> workerDone { false };
    std::thread worker ([&] {
        // The program first: set right after a restore it would be taken for a host reopening a
        // session, and load nothing.
        const std::pair<const char*, std::function<void()>> calls[] = {
            { "program", [&] { host->controller().setParamNormalized (host->programParameterId(), 3.0 / (host->numPrograms() - 1)); } },
            { "getState", [&] { readState (host->component()); } },
            { "setState",
              [&] {
                  MemoryStream stream (const_cast<void*> (state.getData()), (TSize) state.getSize());
                  host->component().setState (&stream);
              } },
        };
        for (const auto& [name, call] : calls)
        {
            call();
            const std::lock_guard<std::mutex> guard (lock);
            if (wentOn)
                late.push_back (name);
        }
        goOn();
        workerDone.store (true);
    });

    std::atomic<int> rendered { 0 };
    std::atomic<bool> stop { false };
    std::thread audio ([&] {
        vst3test::renderAtDevicePace (*host, patienceBlocks, 4, rendered, &stop);
        goOn();
    });

    {
        std::unique_lock<std::mutex> guard (lock);
        changed.wait (guard, [&] { return wentOn; });
    }
    // Its patience out, the user-interface thread runs its loop again, so a call still waiting for
    // it ends (late) rather than for ever.
    while (! workerDone.load())
    {
        withEditor->idle();
        std::this_thread::yield();
    }
    worker.join();
    stop.store (true);
    audio.join();
    withEditor->idle();
    return late;
}
} // namespace

TEST (HostThreads, Vst3CallsReturnWhileTheHostsUserInterfaceThreadWaitsForThem)
{
    EXPECT_EQ (callsThatWaitedForTheMessageThread (false), std::vector<std::string> {});
    EXPECT_EQ (callsThatWaitedForTheMessageThread (true), std::vector<std::string> {});
}

//==============================================================================
// The processor itself, without a sanitizer: whatever a host's thread calls, the parameter tree and
// the undo history stay the message thread's (their timers write into them there), so nothing of
// theirs races it. A host thread gets and sets states and programs while this thread, the message
// thread, runs its loop with an edit of the user's in the undo history and a real audio thread
// renders at a device's pace; afterwards the tree holds the sound the parameters play and the
// history is empty, as after any load.
TEST (HostThreads, HostCallsLeaveTheParameterTreeAndUndoHistoryToTheMessageThread)
{
    VantrelAudioProcessor processor;
    processor.prepareToPlay (sampleRate, blockSize);
    auto* cutoff = processor.apvts.getParameter ("filterCutoff");
    cutoff->beginChangeGesture();
    cutoff->setValueNotifyingHost (0.25f);
    cutoff->endChangeGesture();
    ASSERT_TRUE (vantrel::test::pumpUntil ([&] { return processor.undoManager.canUndo(); }));
    juce::MemoryBlock saved[2];
    processor.getStateInformation (saved[0]);
    processor.setCurrentProgram (5);
    processor.getStateInformation (saved[1]);
    cutoff->beginChangeGesture();
    cutoff->setValueNotifyingHost (0.75f);
    cutoff->endChangeGesture();
    ASSERT_TRUE (vantrel::test::pumpUntil ([&] { return processor.undoManager.canUndo(); }));

    std::atomic<bool> done { false };
    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        for (int block = 0; ! done.load(); ++block)
        {
            if (block % 16 == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 40 + block % 24, 0.8f), 0);
            processor.processBlock (buffer, midi);
            midi.clear();
            waitOneBlock();
        }
    });
    std::atomic<bool> hostDone { false };
    std::thread host ([&] {
        for (int i = 0; i < 8; ++i)
        {
            juce::MemoryBlock state;
            processor.getStateInformation (state);
            processor.setStateInformation (saved[i % 2].getData(), (int) saved[i % 2].getSize());
            processor.setCurrentProgram ((i * 7) % processor.getNumPrograms());
        }
        hostDone.store (true);
    });
    const auto hostReturned = vantrel::test::pumpUntil ([&] { return hostDone.load(); }, 120000);
    host.join();
    done.store (true);
    audio.join();
    ASSERT_TRUE (hostReturned);
    ASSERT_TRUE (vantrel::test::runPostedMessages());

    EXPECT_EQ (processor.getTreeChangesOffTheMessageThread(), 0);
    const auto tree = processor.apvts.copyState();
    for (auto* parameter : processor.parameterList)
        EXPECT_EQ ((float) tree.getChildWithProperty ("id", parameter->getParameterID())["value"],
                   processor.apvts.getRawParameterValue (parameter->getParameterID())->load())
            << parameter->getParameterID();
    EXPECT_FALSE (processor.undoManager.canUndo());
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

//==============================================================================
// The host's user-interface thread sets programs (the editor closed) and after each hands a worker
// of its own a turn to save the state, while a real audio thread renders with automation. The two
// take turns through a relaxed flag, which orders nothing for ThreadSanitizer: between them the
// sound is then ordered only by the plug-in's own lock, as it must be whatever a host does between
// its threads. Built with ThreadSanitizer, a save that read the sound outside that lock would race
// the program before it at the first turn, in every run.
TEST (HostThreads, Vst3SavesItsStateOnAWorkerBetweenTheHostsPrograms)
{
    constexpr int programSets = 8;
    constexpr auto relaxed = std::memory_order_relaxed;
    auto host = vst3test::SdkHost::load (false);
    ASSERT_NE (host, nullptr);

    std::atomic<bool> stop { false };
    std::atomic<int> rendered { 0 }, turn { 0 };
    std::thread audio ([&] { vst3test::renderAtDevicePace (*host, 1 << 20, 4, rendered, &stop); });
    std::thread saver ([&] {
        for (int i = 0; i < programSets; ++i)
        {
            while (turn.load (relaxed) != 2 * i + 1)
                std::this_thread::yield();
            EXPECT_GT (readState (host->component()).getSize(), 0u);
            turn.store (2 * i + 2, relaxed);
        }
    });

    // Two programs that differ in most of their values, in turn.
    const auto last = (double) (host->numPrograms() - 1);
    for (int i = 0; i < programSets; ++i)
    {
        host->controller().setParamNormalized (host->programParameterId(), (i % 2 == 0 ? 5 : 47) / last);
        turn.store (2 * i + 1, relaxed);
        while (turn.load (relaxed) != 2 * i + 2)
            std::this_thread::yield();
    }
    saver.join();
    stop.store (true);
    audio.join();
}
