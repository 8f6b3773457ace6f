// Block processing and MIDI input through processBlock: sample-accurate event positions, the order
// of generated and incoming events, block-split invariance, the held-note list (last-note priority,
// legato, stacking), hold, resets, controllers, voice configuration and the editor's queue.

#include <gtest/gtest.h>

#include "PerformTestSupport.h"

#include <array>
#include <cmath>

using namespace perform_test;

namespace
{
/** What plays, as comparable tuples (kind, absolute time, note, value, legato). */
std::vector<std::tuple<Kind, long long, int, float, bool>> timeline (const CallRecorder& recorder)
{
    // One tuple per playing call in recorded order, so two timelines compare equal only if kinds,
    // absolute times, notes, values and legato flags all match.
    std::vector<std::tuple<Kind, long long, int, float, bool>> result;
    for (const auto& c : recorder.playing())
        result.emplace_back (c.kind, c.time, c.note, c.value, c.legato);
    return result;
}

/** Render spans must be ascending, contiguous and cover each block exactly. */
void expectRenderCoversBlocks (const CallRecorder& recorder, long long total)
{
    // Each render call's time is where its span starts and its value is the span's length. Each
    // span must start where the previous one ended, and the lengths must add up to the total.
    long long cursor = 0;
    for (const auto& c : recorder.ofKind (Kind::render))
    {
        EXPECT_EQ (c.time, cursor);
        cursor += static_cast<long long> (c.value);
    }
    EXPECT_EQ (cursor, total);
}
} // namespace

TEST (BlockProcessing, EventsTakeEffectAtTheirSamplePosition)
{
    Harness h;
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 100);
    midi.addEvent (juce::MidiMessage::noteOff (1, 60), 300);
    midi.addEvent (juce::MidiMessage::noteOn (1, 62, (juce::uint8) 100), 600); // beyond the block
    // The block is 512 samples, so the note-on at 600 is past its end.
    h.block (512, midi);

    const auto calls = h.recorder.calls;
    std::vector<std::pair<Kind, long long>> order;
    for (const auto& c : calls)
        if (c.kind == Kind::noteOn || c.kind == Kind::releaseAll || c.kind == Kind::render)
            order.emplace_back (c.kind, c.time);

    // Each event splits rendering at its position: render 0–100, note-on, render 100–300, the
    // note-off (reaching the engine as releaseAll), render 300–512. The event beyond the block is
    // handled only after it, at 512.
    const std::vector<std::pair<Kind, long long>> expected {
        { Kind::render, 0 },   { Kind::noteOn, 100 },     { Kind::render, 100 },
        { Kind::releaseAll, 300 }, { Kind::render, 300 }, { Kind::noteOn, 512 }, // handled after the whole block
    };
    EXPECT_EQ (order, expected);
    expectRenderCoversBlocks (h.recorder, 512);
    // MIDI velocity 100 reaches the engine scaled by 127.
    EXPECT_NEAR (h.recorder.ofKind (Kind::noteOn)[0].value, 100.0f / 127.0f, 1.0e-6f);
}

TEST (BlockProcessing, AGeneratedNoteGoesBeforeAMidiEventAtTheSamePosition)
{
    Harness h;
    // performMode 1 runs the pattern sequencer; its single step plays note 60.
    h.setParameter ("performMode", 1);
    h.processor.setPatternStep (0, 60, false, false, 0.72f);
    h.processor.queueHeldNoteOn (60, 1.0f);
    // The first step falls at absolute sample 6000, so it lands at sample 100 of the next block,
    // where the controller also sits.
    h.block (5900); // the first step falls at 6000, sample 100 of the next block
    h.block (512, controllerAt (100, 1, 64));

    std::vector<std::pair<Kind, long long>> order;
    for (const auto& c : h.recorder.calls)
        if (c.time >= 5900 && (c.kind == Kind::noteOn || c.kind == Kind::modWheel || c.kind == Kind::render))
            order.emplace_back (c.kind, c.time);

    const std::vector<std::pair<Kind, long long>> expected {
        { Kind::render, 5900 }, { Kind::noteOn, 6000 }, { Kind::modWheel, 6000 }, { Kind::render, 6000 },
    };
    EXPECT_EQ (order, expected);
}

TEST (BlockProcessing, SplittingTheBlockChangesNothing)
{
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 48, (juce::uint8) 90), 0);
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, 40), 17);
    midi.addEvent (juce::MidiMessage::noteOn (1, 55, (juce::uint8) 70), 100);
    midi.addEvent (juce::MidiMessage::pitchWheel (1, 12000), 101);
    midi.addEvent (juce::MidiMessage::channelPressureChange (1, 33), 255);
    midi.addEvent (juce::MidiMessage::noteOff (1, 55), 256);
    midi.addEvent (juce::MidiMessage::noteOff (1, 48), 400);
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 127), 511);

    // Cuts the same MIDI into consecutive blocks of the given sizes, each event shifted to its
    // block's start. The rendered samples of every block are appended per channel, so whole and
    // split runs can be compared sample for sample.
    const auto render = [&midi] (const std::vector<int>& sizes, int polyphony) {
        Harness h;
        h.setParameter ("polyphony", static_cast<float> (polyphony));
        h.setParameter ("legato", 1);
        std::array<std::vector<float>, 2> audio; // per channel
        int start = 0;
        for (auto size : sizes)
        {
            juce::MidiBuffer part;
            for (const auto metadata : midi)
                if (metadata.samplePosition >= start && metadata.samplePosition < start + size)
                    part.addEvent (metadata.getMessage(), metadata.samplePosition - start);
            h.block (size, part);
            for (int ch = 0; ch < 2; ++ch)
                audio[static_cast<size_t> (ch)].insert (audio[static_cast<size_t> (ch)].end(), h.buffer.getReadPointer (ch),
                                                        h.buffer.getReadPointer (ch) + size);
            start += size;
        }
        expectRenderCoversBlocks (h.recorder, 512);
        return std::make_pair (timeline (h.recorder), audio);
    };

    // Index 0 is mono and 3 is eight voices; legato is on in both.
    for (int polyphony : { 0, 3 })
    {
        const auto whole = render ({ 512 }, polyphony);
        ASSERT_FALSE (whole.first.empty());
        // First blocks of 1, 16, … 496 samples: thirty-four two-block splits.
        for (int first = 1; first < 512; first += 15)
        {
            const auto split = render ({ first, 512 - first }, polyphony);
            EXPECT_EQ (split.first, whole.first) << "split at " << first;
            EXPECT_EQ (split.second, whole.second) << "split at " << first; // the same samples
        }
        EXPECT_EQ (render (std::vector<int> (512, 1), polyphony).first, whole.first);
        // Blocks of 100, 1, 155, 255 and 1 start exactly at events 100, 101, 256 and 511.
        EXPECT_EQ (render ({ 100, 1, 155, 255, 1 }, polyphony).first, whole.first);
    }
}

TEST (BlockProcessing, MonoFallsBackToTheNewestHeldKeyWithLegato)
{
    Harness h;
    h.setParameter ("polyphony", 0);
    h.block (512, noteOnAt (0, 60, 100));
    h.block (512, noteOnAt (0, 64, 90));
    // Letting go of the newer key in mono returns to the older key that is still held.
    h.block (512, noteOffAt (0, 64));

    auto ons = h.noteOns();
    ASSERT_EQ (ons.size(), 3u);
    EXPECT_EQ (ons[2].note, 60);
    EXPECT_TRUE (ons[2].legato);
    // The fallback uses the velocity C was first pressed with (100/127), not the velocity of the
    // key released.
    EXPECT_NEAR (ons[2].value, 100.0f / 127.0f, 1.0e-6f); // the velocity C was first played with

    h.block (512, noteOffAt (0, 60));
    EXPECT_EQ (h.recorder.ofKind (Kind::releaseAll).size(), 1u);
    // The two 64-bit words are the held-key bits for notes 0–63 and 64–127; both are empty once
    // every key is up.
    EXPECT_EQ (h.processor.heldMask[0].load() | h.processor.heldMask[1].load(), 0u);
}

TEST (BlockProcessing, RepressingAHeldKeyRestartsItWithLegatoWhenSwitchedOn)
{
    for (int legatoSwitch : { 0, 1 })
    {
        Harness h;
        h.setParameter ("polyphony", 0);
        h.setParameter ("legato", static_cast<float> (legatoSwitch));
        h.block (512, noteOnAt (0, 60));
        h.block (512, noteOnAt (0, 60));
        const auto ons = h.noteOns();
        ASSERT_EQ (ons.size(), 2u);
        EXPECT_FALSE (ons[0].legato);
        // Repressing a held key always restarts it; only the legato switch decides the flag.
        EXPECT_EQ (ons[1].legato, legatoSwitch == 1);
    }
}

TEST (BlockProcessing, PolyphonyAndUnisonDecideWhetherNotesStack)
{
    struct Case
    {
        int polyphony; // choice index: mono, 2, 4, 8
        int unison;    // choice index: 1, 2, 4, 8
        bool stacks;
        int voiceLimit;
    };
    // The polyphony and unison choice indices map through their tables, and unison reaches the
    // engine as 1 << index (index 2 → 4). The expected voice limit is the larger of voices and
    // unison: mono with unison 8 gives 8.
    const Case cases[] = {
        { 3, 2, true, 8 },  // 8 voices, unison 4: two notes fit
        { 2, 2, false, 4 }, // 4 voices, unison 4: mono rules
        { 1, 1, false, 2 }, // 2 voices, unison 2
        { 3, 0, true, 8 },
        { 0, 3, false, 8 }, // mono with unison 8: the limit is the larger of the two
    };

    for (const auto& c : cases)
    {
        Harness h;
        h.setParameter ("polyphony", static_cast<float> (c.polyphony));
        h.setParameter ("unisonCount", static_cast<float> (c.unison));
        h.block (512, noteOnAt (0, 60));
        h.block (512, noteOnAt (0, 64));
        h.block (512, noteOffAt (0, 60));

        // Stacking lets each note keep its own voices, so releasing 60 ends only 60; otherwise the
        // second key takes over.
        EXPECT_EQ (h.processor.isPolyStacking(), c.stacks);
        EXPECT_EQ (h.recorder.ofKind (Kind::voiceLimit).back().value, static_cast<float> (c.voiceLimit));
        EXPECT_EQ (h.recorder.ofKind (Kind::unisonCount).back().value, static_cast<float> (1 << c.unison));
        if (c.stacks)
        {
            const auto released = h.recorder.ofKind (Kind::releaseNote);
            ASSERT_EQ (released.size(), 1u);
            EXPECT_EQ (released[0].note, 60); // only that note's voices
            EXPECT_EQ (h.noteOns().size(), 2u);
        }
        else
        {
            EXPECT_TRUE (h.recorder.ofKind (Kind::releaseNote).empty());
            EXPECT_EQ (h.noteOns().size(), 2u); // E still sounds: no fall-back note
        }
    }
}

TEST (BlockProcessing, VoiceSettingsReachTheEngineEveryBlock)
{
    Harness h;
    TestPlayHead playHead;
    h.setParameter ("voiceSteal", 1);
    h.setParameter ("unisonDetune", 25.0f);
    h.setParameter ("unisonSpread", 0.8f);
    h.setParameter ("polyphony", 2);
    h.block (512);
    // Steal mode, detune, spread and voice limit are pushed in every block; polyphony index 2
    // becomes a limit of 4 voices.
    EXPECT_EQ (h.recorder.ofKind (Kind::stealMode).back().value, 1.0f);
    EXPECT_EQ (h.recorder.ofKind (Kind::unisonDetune).back().value, 25.0f);
    EXPECT_NEAR (h.recorder.ofKind (Kind::unisonSpread).back().value, 0.8f, 1.0e-6f);
    EXPECT_EQ (h.recorder.ofKind (Kind::voiceLimit).back().value, 4.0f);
    // With no play head the engine runs at the internal 120 BPM.
    EXPECT_EQ (h.recorder.ofKind (Kind::tempo).back().value, 120.0f);
    EXPECT_EQ (h.processor.getEngineTempo(), 120.0f); // what the editor shows is what the engine got

    // The phrase engine plays one voice; the host tempo replaces the internal one unclamped.
    h.setParameter ("performMode", 2);
    // A 300 BPM host tempo replaces the internal one and is passed on as is.
    playHead.set (300.0, 0.0, false);
    h.processor.setPlayHead (&playHead);
    h.block (512);
    // In arpeggiator mode the limit drops to 1 voice.
    EXPECT_EQ (h.recorder.ofKind (Kind::voiceLimit).back().value, 1.0f);
    EXPECT_EQ (h.recorder.ofKind (Kind::tempo).back().value, 300.0f);
    EXPECT_EQ (h.processor.getEngineTempo(), 300.0f);
    h.processor.setPlayHead (nullptr);
    // Until the next block the host's tempo stays what the engine plays at.
    EXPECT_EQ (h.processor.getEngineTempo(), 300.0f);
    h.block (512);
    EXPECT_EQ (h.processor.getEngineTempo(), h.recorder.ofKind (Kind::tempo).back().value);
    // With the play head removed, the following block returns to 120.
    EXPECT_EQ (h.processor.getEngineTempo(), 120.0f);
}

TEST (BlockProcessing, HoldKeepsKeysAndLastChoiceOfTheLatchWins)
{
    Harness h;
    h.setParameter ("polyphony", 3);
    h.processor.setHoldEnabled (true);
    h.block (512, noteOnAt (0, 60));
    // While hold is on, a note-off releases nothing and the key stays in the held mask.
    h.block (512, noteOffAt (0, 60));
    EXPECT_TRUE (h.recorder.ofKind (Kind::releaseNote).empty());
    EXPECT_NE (h.processor.heldMask[0].load(), 0u);

    // Off releases the latched keys at the next block.
    h.processor.setHoldEnabled (false);
    h.block (512);
    // Turning hold off is applied at the next block as one reset, which empties the held keys.
    EXPECT_EQ (h.recorder.ofKind (Kind::reset).size(), 1u);
    EXPECT_EQ (h.processor.heldMask[0].load(), 0u);
    EXPECT_FALSE (h.processor.hold.load());

    // Off and on again before the next block: the keys go, the latch stays on.
    h.processor.setHoldEnabled (true);
    h.block (512, noteOnAt (0, 62));
    h.processor.setHoldEnabled (false);
    // Both toggles land before the next block: the keys are cleared but the latch ends on.
    h.processor.setHoldEnabled (true);
    h.block (512);
    EXPECT_TRUE (h.processor.hold.load());
    EXPECT_EQ (h.processor.heldMask[0].load(), 0u);

    // A reset queued by the editor clears the latch, unless the user switched it on afterwards.
    h.processor.queueReset();
    h.block (512);
    // An editor-queued reset also turns hold off.
    EXPECT_FALSE (h.processor.hold.load());
    h.processor.queueReset();
    // Turning hold on after queuing the reset wins over it.
    h.processor.setHoldEnabled (true);
    h.block (512);
    EXPECT_TRUE (h.processor.hold.load());
}

TEST (BlockProcessing, AllNotesOffAndAllSoundOffResetEverythingAndAreNeverLearned)
{
    // Controllers 120 and 123 are the MIDI channel-mode messages all sound off and all notes off.
    for (int controller : { 120, 123 })
    {
        Harness h;
        h.processor.setHoldEnabled (true);
        h.processor.setPreviewLoopRunning (true);
        h.block (512, noteOnAt (0, 60));
        ASSERT_GE (h.processor.beginMidiLearn ("filterReso"), 0);

        h.block (512, controllerAt (10, controller, 0));
        EXPECT_EQ (h.recorder.ofKind (Kind::reset).size(), 1u) << controller;
        // The reset happens at the controller's own position: block two, sample 10, absolute 522.
        EXPECT_EQ (h.recorder.ofKind (Kind::reset)[0].time, 512 + 10);
        EXPECT_FALSE (h.processor.hold.load());
        EXPECT_FALSE (h.processor.isPreviewLoopRunning());
        EXPECT_EQ (h.processor.heldMask[0].load(), 0u);
        // The pending learn survives and the mode controller is not bound to the parameter.
        EXPECT_TRUE (h.processor.isMidiLearnPending ("filterReso")) << controller;
        EXPECT_TRUE (h.processor.getMidiLearnBinding (controller).isEmpty());
    }
}

TEST (BlockProcessing, ControllersPressureAndBendReachTheEngine)
{
    Harness h;
    ASSERT_TRUE (h.processor.setMidiLearnBinding (1, "filterReso"));

    juce::MidiBuffer midi;
    // Controller 1 is both the mod wheel and a learned binding; value 127 drives each to its
    // maximum.
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, 127), 5);
    midi.addEvent (juce::MidiMessage::channelPressureChange (1, 64), 6);
    midi.addEvent (juce::MidiMessage::pitchWheel (1, 0), 7);
    midi.addEvent (juce::MidiMessage::aftertouchChange (1, 60, 100), 8); // polyphonic: ignored
    h.block (512, midi);

    const auto wheel = h.recorder.ofKind (Kind::modWheel);
    ASSERT_EQ (wheel.size(), 1u); // also while MIDI learn binds controller 1
    EXPECT_EQ (wheel[0].value, 1.0f);
    EXPECT_EQ (wheel[0].time, 5);
    // The learned parameter follows the controller as well, at its top raw value of 1.
    EXPECT_EQ (h.raw ("filterReso"), 1.0f);

    const auto pressure = h.recorder.ofKind (Kind::aftertouch);
    ASSERT_EQ (pressure.size(), 1u);
    // Channel pressure 64 reaches the engine scaled by 127.
    EXPECT_NEAR (pressure[0].value, 64.0f / 127.0f, 1.0e-6f);
    // Pitch wheel 0 is passed on raw, not centred or normalised.
    EXPECT_EQ (h.recorder.ofKind (Kind::pitchBend)[0].value, 0.0f);
}

TEST (BlockProcessing, EditorQueueFeedsTheHeldListOrTheVoicesDirectly)
{
    Harness h;
    h.setParameter ("polyphony", 3);
    // A held-list key plays at its given 0.5 velocity and sets bit 60 of the first mask word.
    h.processor.queueHeldNoteOn (60, 0.5f);
    // A direct note-on bypasses the held list and is clamped on the way: 200 becomes note 127 and
    // velocity 0.01 becomes 0.05.
    h.processor.queueNoteOn (200, 0.01f);
    h.processor.queueNoteOff (10);
    // Normalised bends map to raw wheel values: −1 → 1, 0 → 8192, 1 → 16383. An out-of-range 5 is
    // clamped to 16383.
    for (float bend : { -1.0f, 0.0f, 1.0f, 5.0f })
        h.processor.queuePitchBend (bend);
    h.processor.queueModWheel (0.25f);
    h.processor.queuePressure (0.75f);
    h.block (512);

    const auto ons = h.noteOns();
    ASSERT_EQ (ons.size(), 2u);
    EXPECT_EQ (ons[0].note, 60);
    EXPECT_EQ (ons[0].value, 0.5f);
    EXPECT_EQ (ons[1].note, 127); // bypasses the held list, clamped
    EXPECT_EQ (ons[1].value, 0.05f);
    EXPECT_EQ (h.processor.heldMask[0].load(), std::uint64_t { 1 } << 60);
    // Exactly one releaseAll is recorded in this block.
    EXPECT_EQ (h.recorder.ofKind (Kind::releaseAll).size(), 1u);

    std::vector<float> bends;
    for (const auto& c : h.recorder.ofKind (Kind::pitchBend))
        bends.push_back (c.value);
    EXPECT_EQ (bends, (std::vector<float> { 1.0f, 8192.0f, 16383.0f, 16383.0f }));
    EXPECT_EQ (h.recorder.ofKind (Kind::modWheel)[0].value, 0.25f);
    EXPECT_EQ (h.recorder.ofKind (Kind::aftertouch)[0].value, 0.75f);
}

TEST (BlockProcessing, PrepareAgainEmptiesHeldKeysButKeepsTheLatch)
{
    Harness h;
    h.processor.setHoldEnabled (true);
    h.block (512, noteOnAt (0, 70));
    // Note 70 lies in the second mask word, 70 − 64 = 6.
    EXPECT_NE (h.processor.heldMask[1].load(), 0u);

    // Preparing again drops every held key and the count but keeps the hold latch.
    h.processor.prepareToPlay (48000.0, 512);
    EXPECT_EQ (h.processor.heldMask[1].load(), 0u);
    EXPECT_EQ (h.processor.heldCount, 0);
    EXPECT_TRUE (h.processor.hold.load());
}

TEST (BlockProcessing, LoadEstimateStaysFiniteAndAnEmptyBlockLeavesIt)
{
    Harness h;
    // One second of blocks gives the load estimate something to measure.
    h.run (48000);
    const auto load = h.processor.cpuLoad.load();
    EXPECT_TRUE (std::isfinite (load));
    EXPECT_GT (load, 0.0f);

    h.block (0);
    // A zero-length block leaves the previous estimate unchanged.
    EXPECT_EQ (h.processor.cpuLoad.load(), load);
}
