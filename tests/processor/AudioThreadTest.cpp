// processBlock neither allocates nor takes a lock once the first block has run, while notes,
// controllers, learned controllers, pressure, bend, resets, automation, macro moves and editor
// events keep arriving; nor do the host's bypassed blocks among them, nor the first block after
// each bypass (which ends what was let go and rises again). The global allocation functions and
// the mutex entry points of this test program count what the current thread does while counting
// is switched on; they forward to the normal implementations and count nothing otherwise.

#include <gtest/gtest.h>

#include "PlayTestSupport.h"

#include "common/CountingAllocator.h"
#include "common/CountingLockHooks.h"

namespace
{
using counting_allocator::allocations;
using counting_locks::locks;

// Counts this thread's allocations and locks while it lives; the test zeroes both itself.
struct ScopedCounting
{
    ScopedCounting() noexcept { counting_allocator::active = counting_locks::active = true; }
    ~ScopedCounting() noexcept { counting_allocator::active = counting_locks::active = false; }
};
} // namespace

using namespace play_test;

TEST (AudioThread, ProcessBlockNeitherAllocatesNorLocksAfterTheFirstBlock)
{

    Player player (48000.0, 256);
    player.set ("polyphony", 3.0f);
    player.set ("unisonCount", 1.0f);
    player.set ("unisonDetune", 25.0f);
    player.set ("osc2Level", -6.0f);
    player.set ("osc2Detune", 7.0f);
    player.set ("noiseLevel", -30.0f);
    player.set ("subLevel", -12.0f);
    player.set ("lfo1Depth", 0.7f);
    player.set ("mod2Source", 5.0f);       // LFO
    player.set ("mod2Target1Dest", 1.0f);  // cutoff
    player.set ("mod2Target1Depth", 0.3f);
    player.set ("mod3Source", 3.0f);       // mod wheel
    player.set ("mod3Target1Dest", 7.0f);  // pitch
    player.set ("mod3Target1Depth", 0.05f);
    player.set ("modFxEnable", 1.0f);
    player.set ("postEqEnable", 1.0f);
    player.set ("mbdEnable", 1.0f);
    player.set ("delayEnable", 1.0f);
    player.set ("reverbEnable", 1.0f);
    player.set ("crushEnable", 1.0f);
    ASSERT_TRUE (player.processor.setMidiLearnBinding (74, "filterReso"));

    // Every block's MIDI is built before counting starts.
    constexpr int numBlocks = 600;
    std::vector<juce::MidiBuffer> midi (numBlocks);
    for (int b = 0; b < numBlocks; ++b)
    {
        auto& m = midi[(size_t) b];
        const int note = 36 + (b * 7) % 48;
        m.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) (40 + b % 80)), (b * 13) % 256);
        m.addEvent (juce::MidiMessage::noteOff (1, 36 + ((b + 240) * 7) % 48), (b * 29) % 256);
        m.addEvent (juce::MidiMessage::controllerEvent (1, 1, b % 128), (b * 5) % 256);
        m.addEvent (juce::MidiMessage::controllerEvent (1, 74, (b * 3) % 128), (b * 11) % 256);
        m.addEvent (juce::MidiMessage::channelPressureChange (1, (b * 17) % 128), (b * 19) % 256);
        m.addEvent (juce::MidiMessage::pitchWheel (1, (b * 977) % 16384), (b * 23) % 256);
        if (b % 97 == 50)
            m.addEvent (juce::MidiMessage::allNotesOff (1), 128);
        if (b % 131 == 70)
            m.addEvent (juce::MidiMessage::allSoundOff (1), 200);
    }

    juce::AudioBuffer<float> buffer (2, 256);
    std::vector<float> scope (4096);
    player.processor.processBlock (buffer, midi[0]);

    long totalAllocations = 0, totalLocks = 0;
    float loudest = 0.0f;
    bool finite = true;
    for (int b = 1; b < numBlocks; ++b)
    {
        // Between blocks, on this thread as a host and the editor would: automation, macro
        // moves, switched settings, editor events, mode changes and the editor's read-outs.
        player.set ("filterCutoff", 200.0f + (float) ((b * 37) % 8000));
        player.set ("macro1Value", (float) (b % 50) / 50.0f);
        if (b % 40 == 0)
            player.set ("osc1Wave", (float) ((b / 40) % 10));
        if (b % 60 == 0)
            player.set ("drivePosition", (float) ((b / 60) % 2));
        if (b % 150 == 0)
            player.set ("polyphony", (float) ((b / 150) % 4));
        if (b % 200 == 100)
            player.set ("performMode", 2.0f); // arpeggiator for a while
        if (b % 200 == 160)
            player.set ("performMode", 0.0f);
        if (b % 9 == 0)
            player.processor.queueHeldNoteOn (60 + b % 12, 0.8f);
        if (b % 9 == 4)
            player.processor.queueHeldNoteOff (60 + (b - 4) % 12);
        if (b % 17 == 0)
            player.processor.queueModWheel ((float) (b % 10) / 10.0f);
        if (b % 23 == 0)
            player.processor.queuePitchBend (-0.5f);
        if (b % 250 == 0)
            player.processor.queueReset();
        if (b % 100 == 29)
            player.processor.queueFadingReset(); // its fall still runs when the bypass starts

        // The host bypasses the instance now and then: its notes go on arriving.
        const bool bypassed = b % 100 >= 30 && b % 100 < 40;
        player.processor.readScopeSamples (scope.data(), (int) scope.size());
        juce::ignoreUnused (player.engine().displayModSnapshot(), player.engine().outputLevelDb(),
                            player.processor.getActiveVoiceCount());

        const int n = 256 - (b % 3) * 50; // varying block lengths
        buffer.setSize (2, n, false, false, true);
        allocations = locks = 0;
        {
            ScopedCounting scoped;
            if (bypassed)
                player.processor.processBlockBypassed (buffer, midi[(size_t) b]);
            else
                player.processor.processBlock (buffer, midi[(size_t) b]);
        }
        totalAllocations += allocations;
        totalLocks += locks;

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < n; ++i)
            {
                finite = finite && std::isfinite (buffer.getSample (ch, i));
                loudest = std::max (loudest, std::abs (buffer.getSample (ch, i)));
            }
    }

    EXPECT_EQ (totalAllocations, 0);
    EXPECT_EQ (totalLocks, 0);
    EXPECT_TRUE (finite);
    EXPECT_GT (loudest, 0.01f);

    // The counters do count: an allocation and a lock on this thread are seen.
    {
        ScopedCounting scoped;
        allocations = locks = 0;
        auto* probe = new std::vector<int> (10);
        juce::CriticalSection section;
        {
            const juce::ScopedLock sl (section);
        }
        delete probe;
        EXPECT_GE (allocations, 2);
        EXPECT_EQ (locks, 1);
    }
}
