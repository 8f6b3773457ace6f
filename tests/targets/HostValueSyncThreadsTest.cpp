// Runs of programs set on a host thread of their own while an audio thread renders blocks at a
// host's pace and the message thread runs its loop, as in a VST3 host that keeps its controls from
// edits (Ardour, editor closed): every edit the plug-in sends reaches a handler that keeps the
// host's view. Between two blocks a parameter is edited once (twice at most, see below), and once
// the runs are over the host's view is what plays.

#define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_processors/format_types/juce_VST3Headers.h>

#include <gtest/gtest.h>

#include "tests/common/TestComponentHandler.h"

#include "processor/PluginProcessor.h"
#include "processor/Vst3EditLine.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <utility>

namespace
{
class RecordingHandler : public vantrel::test::TestComponentHandler
{
public:
    explicit RecordingHandler (const std::atomic<int>& blocksIn) : blocks (blocksIn) {}

    Steinberg::tresult PLUGIN_API performEdit (Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue value) override
    {
        const std::lock_guard<std::mutex> lock (guard);
        view[id] = value;
        mostInOneBlock = std::max (mostInOneBlock, ++editsInBlock[{ blocks.load(), id }]);
        return Steinberg::kResultOk;
    }

    std::mutex guard;
    std::map<Steinberg::Vst::ParamID, double> view; // the host's controls
    std::map<std::pair<int, Steinberg::Vst::ParamID>, int> editsInBlock;
    int mostInOneBlock = 0;

private:
    const std::atomic<int>& blocks;
};

} // namespace

TEST (HostValueSyncThreads, RunsOfProgramsOnAHostThreadWhileBlocksRenderLeaveTheHostHoldingWhatPlays)
{
    VantrelAudioProcessor processor;
    processor.prepareToPlay (48000.0, 256);

    std::atomic<int> blocks { 0 };
    RecordingHandler handler (blocks);
    {
        const std::lock_guard<std::mutex> lock (handler.guard);
        for (auto* parameter : processor.parameterList)
            handler.view[vantrel::Vst3EditLine::vst3ParameterId (parameter->getParameterID())] = parameter->getValue();
    }
    processor.setIComponentHandler (&handler);

    std::atomic<bool> stop { false };
    std::thread audio ([&]
                       {
                           juce::AudioBuffer<float> buffer (2, 256);
                           juce::MidiBuffer midi;
                           while (! stop.load())
                           {
                               // The host hands over what it kept as the block starts.
                               blocks.fetch_add (1);
                               processor.processBlock (buffer, midi);
                               std::this_thread::sleep_for (std::chrono::microseconds (1500)); // a host's pace
                           }
                       });

    std::atomic<bool> hostDone { false };
    std::thread host ([&]
                      {
                          // Runs of ten programs as fast as they come, then a short pause; some
                          // runs span blocks, some do not.
                          for (int run = 0; run < 12; ++run)
                          {
                              for (int program = 0; program < 10; ++program)
                                  processor.setCurrentProgram ((run * 7 + program * 13) % 97);
                              std::this_thread::sleep_for (std::chrono::milliseconds (run % 3));
                          }
                          hostDone.store (true);
                      });

    // The message thread, whose loop sends what the runs owe the host.
    while (! hostDone.load())
        juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
    host.join();

    const auto holdsWhatPlays = [&]
    {
        const std::lock_guard<std::mutex> lock (handler.guard);
        for (auto* parameter : processor.parameterList)
            if (handler.view[vantrel::Vst3EditLine::vst3ParameterId (parameter->getParameterID())] != parameter->getValue())
                return false;
        return true;
    };
    // Bounded by rounds: ends as soon as the host holds it; only a plug-in that never tells runs
    // it out.
    bool held = false;
    for (int round = 0; round < 2000 && ! held; ++round)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        held = holdsWhatPlays();
    }
    stop.store (true);
    audio.join();
    processor.setIComponentHandler (nullptr);

    EXPECT_TRUE (held) << "the host's controls hold the last program's values";
    // One edit per parameter and block, but for a telling that a block's start cuts in two while
    // the next run re-owes a value it already read: that value goes again after the block.
    EXPECT_LE (handler.mostInOneBlock, 2) << "edits of one parameter between two blocks";
}
