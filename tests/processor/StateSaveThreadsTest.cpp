// A state a host saves on one of its threads while another of its threads sets programs: each
// saved state holds one whole sound, every value of one program, never some of each.

#include <gtest/gtest.h>

#include "common/MessagePump.h"
#include "processor/PluginProcessor.h"
#include "processor/StateFormat.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <utility>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

/** A saved state without its user-interface part (the preset's name follows the sound outside the
    sound's own lock, and the editor's page is no part of a sound): the sound it holds, as text. */
juce::String soundIn (const juce::MemoryBlock& state)
{
    auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    if (xml == nullptr)
        return {};
    while (auto* ui = xml->getChildByName (vantrel::state::ids::uiState()))
        xml->removeChildElement (ui, true);
    return xml->toString();
}

juce::String soundOf (VantrelAudioProcessor& p)
{
    juce::MemoryBlock state;
    p.getStateInformation (state);
    return soundIn (state);
}

/** The two factory programs that differ in the most parameters: a state read while one replaces
    the other is then almost sure to catch some of the values moved and some not. */
std::pair<int, int> mostDifferentPrograms (int& differing)
{
    VantrelAudioProcessor p;
    std::vector<std::vector<float>> values;
    for (int program = 0; program < p.getNumPrograms(); ++program)
    {
        p.setCurrentProgram (program);
        auto& each = values.emplace_back();
        for (auto* parameter : p.parameterList)
            each.push_back (parameter->getValue());
    }
    std::pair<int, int> best { 0, 0 };
    differing = -1;
    for (size_t a = 0; a < values.size(); ++a)
        for (size_t b = a + 1; b < values.size(); ++b)
        {
            int count = 0;
            for (size_t i = 0; i < values[a].size(); ++i)
                count += values[a][i] != values[b][i] ? 1 : 0;
            if (count > differing)
            {
                differing = count;
                best = { (int) a, (int) b };
            }
        }
    return best;
}
} // namespace

TEST (StateSaveThreads, AStateSavedWhileAnotherThreadSetsProgramsHoldsOneWholeSound)
{
    // A host's thread sets two programs in turn while another saves the state as often as it can
    // and a real audio thread renders at a device's pace; this thread, the message thread, waits
    // as a host's busy user-interface thread would. Each replacement moves most of the
    // parameters while a save is under way, so saves that overlap a replacement come by the
    // dozen in every run.
    int differing = 0;
    const auto pair = mostDifferentPrograms (differing);
    const auto first = pair.first, second = pair.second;
    ASSERT_GT (differing, 40) << "programs " << first << " and " << second;
    juce::String sounds[2];
    {
        VantrelAudioProcessor one, two;
        one.setCurrentProgram (first);
        two.setCurrentProgram (second);
        sounds[0] = soundOf (one);
        sounds[1] = soundOf (two);
    }
    ASSERT_NE (sounds[0], sounds[1]);
    ASSERT_FALSE (sounds[0].isEmpty());

    VantrelAudioProcessor processor;
    processor.prepareToPlay (sampleRate, blockSize);
    processor.setCurrentProgram (second);

    constexpr int programSets = 300;
    std::atomic<bool> hostDone { false };
    std::atomic<int> programsSet { 0 }, saves { 0 };
    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        while (! hostDone.load())
        {
            processor.processBlock (buffer, midi);
            std::this_thread::sleep_for (std::chrono::microseconds (1000000 * blockSize / (int) sampleRate));
        }
    });
    std::thread programs ([&] {
        // Each program after a save has ended, so that the saver, which saves again at once, is
        // busy while every one of them replaces the sound, however the threads are scheduled.
        for (int i = 0, saved = 0; i < programSets; ++i, programsSet.fetch_add (1))
        {
            while (saves.load() == saved)
                std::this_thread::yield();
            saved = saves.load();
            processor.setCurrentProgram (i % 2 == 0 ? first : second);
        }
    });

    int mixed = 0;
    juce::String firstMix;
    std::thread saver ([&] {
        while (programsSet.load() < programSets)
        {
            juce::MemoryBlock state;
            processor.getStateInformation (state);
            const auto sound = soundIn (state);
            if (sound != sounds[0] && sound != sounds[1] && ++mixed == 1)
                firstMix = sound;
            saves.fetch_add (1);
        }
    });
    programs.join();
    saver.join();
    hostDone.store (true);
    audio.join();
    vantrel::test::runPostedMessages();

    EXPECT_GE (saves.load(), programSets);
    EXPECT_EQ (mixed, 0) << "of " << saves.load() << " states saved, these held a sound of neither program " << first << " nor "
                         << second << "; the first:\n"
                         << firstMix.substring (0, 2000);
}
