// Runs of programs set on a host thread of their own while an audio thread renders blocks at a
// host's pace and the message thread runs its loop, as in a VST3 host that keeps its controls from
// edits (Ardour, editor closed): every edit the plug-in sends comes inside the host's own call, on
// the host's thread, begun and ended, and when the host's last call returns its view is what plays.
// A host that also sends every edit back in its next cycle and keeps only so many of them (Ardour
// 7.3 keeps 512, dropping the newest) ends a run of programs faster than its cycles on the last
// program all the same.

#define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_processors/format_types/juce_VST3Headers.h>

#include <gtest/gtest.h>

#include "tests/common/TestComponentHandler.h"

#include "processor/PluginProcessor.h"
#include "processor/Vst3EditLine.h"

#include <atomic>
#include <chrono>
#include <map>
#include <vector>
#include <mutex>
#include <thread>

namespace
{
class RecordingHandler : public vantrel::test::TestComponentHandler
{
public:
    Steinberg::tresult PLUGIN_API beginEdit (Steinberg::Vst::ParamID id) override
    {
        const std::lock_guard<std::mutex> lock (guard);
        note();
        ++open[id];
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API performEdit (Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue value) override
    {
        const std::lock_guard<std::mutex> lock (guard);
        note();
        if (open[id] <= 0)
            ++outsideGestures;
        view[id] = value;
        if (keptForNextCycle == 0 || queued.size() < keptForNextCycle)
            queued.emplace_back (id, value);
        else
            ++dropped;
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API endEdit (Steinberg::Vst::ParamID id) override
    {
        const std::lock_guard<std::mutex> lock (guard);
        note();
        --open[id];
        return Steinberg::kResultOk;
    }

    std::mutex guard;
    std::thread::id hostThread;
    std::map<Steinberg::Vst::ParamID, double> view; // the host's controls
    std::map<Steinberg::Vst::ParamID, int> open;
    int fromOtherThreads = 0, outsideGestures = 0;
    // Edits the host sends back to the plug-in in its next cycle, at most this many (0: none).
    size_t keptForNextCycle = 0;
    std::vector<std::pair<Steinberg::Vst::ParamID, double>> queued;
    int dropped = 0;

private:
    void note()
    {
        if (std::this_thread::get_id() != hostThread)
            ++fromOtherThreads;
    }
};
} // namespace

TEST (HostValueSyncThreads, RunsOfProgramsOnAHostThreadWhileBlocksRenderLeaveTheHostHoldingWhatPlays)
{
    VantrelAudioProcessor processor;
    processor.prepareToPlay (48000.0, 256);

    RecordingHandler handler;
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
                               processor.processBlock (buffer, midi);
                               std::this_thread::sleep_for (std::chrono::microseconds (1500)); // a host's pace
                           }
                       });

    std::atomic<bool> hostDone { false };
    std::thread host ([&]
                      {
                          {
                              const std::lock_guard<std::mutex> lock (handler.guard);
                              handler.hostThread = std::this_thread::get_id();
                          }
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

    // The message thread runs its loop meanwhile, as the plug-in's own thread does in a host.
    while (! hostDone.load())
        juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
    host.join();

    // As the host's last call has returned, with blocks still rendering.
    {
        const std::lock_guard<std::mutex> lock (handler.guard);
        for (auto* parameter : processor.parameterList)
            EXPECT_EQ (handler.view[vantrel::Vst3EditLine::vst3ParameterId (parameter->getParameterID())], parameter->getValue())
                << "the host's control of " << parameter->getParameterID() << " holds what plays";
    }
    for (int round = 0; round < 50; ++round)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    stop.store (true);
    audio.join();
    processor.setIComponentHandler (nullptr);

    EXPECT_EQ (handler.fromOtherThreads, 0) << "calls into the host's handler from a thread not the host's";
    EXPECT_EQ (handler.outsideGestures, 0) << "edits not begun and ended";
}

TEST (HostValueSyncThreads, AHostThatSendsEditsBackAndKeepsOnly512ACycleEndsEachRunOnTheLastProgram)
{
    // As Ardour 7.3 runs it: the host holds its process lock while it sets a program, and its
    // audio thread skips a cycle whose lock it cannot take; each cycle it hands the plug-in the
    // edits kept since the last, as the VST3 wrapper applies input changes, then the block.
    VantrelAudioProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    std::map<Steinberg::Vst::ParamID, juce::RangedAudioParameter*> byId;
    for (auto* parameter : processor.parameterList)
        byId[vantrel::Vst3EditLine::vst3ParameterId (parameter->getParameterID())] = parameter;

    RecordingHandler handler;
    handler.keptForNextCycle = 512;
    {
        const std::lock_guard<std::mutex> lock (handler.guard);
        for (auto* parameter : processor.parameterList)
            handler.view[vantrel::Vst3EditLine::vst3ParameterId (parameter->getParameterID())] = parameter->getValue();
    }
    processor.setIComponentHandler (&handler);

    std::mutex processLock;
    std::atomic<bool> stop { false };
    std::thread audio ([&]
                       {
                           juce::AudioBuffer<float> buffer (2, 256);
                           juce::MidiBuffer midi;
                           std::vector<std::pair<Steinberg::Vst::ParamID, double>> cycle;
                           while (! stop.load())
                           {
                               if (std::unique_lock<std::mutex> running (processLock, std::try_to_lock); running.owns_lock())
                               {
                                   {
                                       const std::lock_guard<std::mutex> lock (handler.guard);
                                       cycle.swap (handler.queued);
                                       handler.queued.clear();
                                   }
                                   // The last of each parameter's changes, as the wrapper takes them.
                                   std::map<Steinberg::Vst::ParamID, double> last;
                                   for (const auto& [id, value] : cycle)
                                       last[id] = value;
                                   for (const auto& [id, value] : last)
                                       if (auto* parameter = byId[id]; parameter->getValue() != (float) value)
                                           parameter->setValueNotifyingHost ((float) value);
                                   processor.processBlock (buffer, midi);
                               }
                               std::this_thread::sleep_for (std::chrono::microseconds (1500)); // a host's pace
                           }
                       });

    std::atomic<bool> hostDone { false };
    std::vector<int> lastOfRuns;
    std::thread host ([&]
                      {
                          {
                              const std::lock_guard<std::mutex> lock (handler.guard);
                              handler.hostThread = std::this_thread::get_id();
                          }
                          // Runs of 10 and of 30 programs as fast as they come, then a pause of a
                          // few cycles.
                          for (int run = 0; run < 6; ++run)
                          {
                              const int length = run % 2 == 0 ? 10 : 30;
                              int program = 0;
                              for (int i = 0; i < length; ++i)
                              {
                                  program = (run * 7 + i * 13) % 97;
                                  const std::lock_guard<std::mutex> running (processLock);
                                  processor.setCurrentProgram (program);
                              }
                              lastOfRuns.push_back (program);
                              std::this_thread::sleep_for (std::chrono::milliseconds (10));
                          }
                          hostDone.store (true);
                      });

    while (! hostDone.load())
        juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
    host.join();
    // Cycles until everything the host kept has gone back to the plug-in.
    for (int round = 0; round < 50; ++round)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    stop.store (true);
    audio.join();
    processor.setIComponentHandler (nullptr);

    EXPECT_GT (handler.dropped, 0) << "runs longer than the host keeps changes for";
    VantrelAudioProcessor last;
    last.setCurrentProgram (lastOfRuns.back());
    for (size_t i = 0; i < processor.parameterList.size(); ++i)
    {
        const auto* parameter = processor.parameterList[i];
        // Within the rounding a program leaves alone (a value already within it is kept).
        EXPECT_NEAR (parameter->getValue(), last.parameterList[i]->getValue(), 1.0e-6) << "the last program plays " << parameter->getParameterID();
        EXPECT_EQ (handler.view[vantrel::Vst3EditLine::vst3ParameterId (parameter->getParameterID())], parameter->getValue())
            << "the host's control of " << parameter->getParameterID() << " holds what plays";
    }
    EXPECT_EQ (handler.fromOtherThreads, 0) << "calls into the host's handler from a thread not the host's";
}
