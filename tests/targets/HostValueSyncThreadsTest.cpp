// Runs of programs set on a host thread of their own while an audio thread renders blocks at a
// host's pace and the message thread runs its loop, as in a VST3 host that keeps its controls from
// edits (Ardour, editor closed): every edit the plug-in sends comes inside the host's own call, on
// the host's thread, begun and ended, and when the host's last call returns its view is what plays.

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
