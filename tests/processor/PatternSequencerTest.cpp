// The pattern sequencer, played through processBlock: step timing against the internal and the host
// tempo, transport alignment, ties, accents, scales, hold-release modes, retrigger and the preview
// loop.

#include <gtest/gtest.h>

#include "PerformTestSupport.h"

#include <climits>

using namespace perform_test;

namespace
{
constexpr int sequencerMode = 1;
constexpr int arpMode = 2;

/** A harness in sequencer mode whose step i holds note 40 + i, so a note names its step. */
class Sequencer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        h.setParameter ("performMode", sequencerMode);
        h.setParameter ("patternRoot", 60);
        h.setParameter ("patternSyncDiv", 4); // 1/16
        h.processor.setPatternStepCount (16);
        for (int i = 0; i < 16; ++i)
            h.processor.setPatternStep (i, 40 + i, false, false, 0.72f);
    }

    std::vector<TimedCall> noteOnsFrom (long long time) const
    {
        std::vector<TimedCall> result;
        for (const auto& c : h.noteOns())
            if (c.time >= time)
                result.push_back (c);
        return result;
    }

    Harness h;
};
} // namespace

TEST_F (Sequencer, SixteenthStepsAre6000SamplesApartAndStartOneStepAfterTheKeyIsSeen)
{
    // A MIDI key in block 0 is seen from block 1 (starting at 512) on.
    h.block (512, noteOnAt (10, 60, 127));
    h.run (6 * 6000 + 1000);

    const auto times = h.noteOnTimes();
    ASSERT_GE (times.size(), 6u);
    EXPECT_EQ (times[0], 512 + 6000);
    for (size_t i = 1; i < times.size(); ++i)
        EXPECT_EQ (times[i] - times[i - 1], 6000) << "step " << i;

    const auto notes = h.noteOnNotes();
    for (size_t i = 0; i < notes.size(); ++i)
        EXPECT_EQ (notes[i], 40 + static_cast<int> (i)); // key 60 on root 60: untransposed
}

TEST_F (Sequencer, KeysTransposeAndAnEditorKeyCountsInItsOwnBlock)
{
    h.processor.queueHeldNoteOn (65, 1.0f);
    h.run (2 * 6000 + 100);

    const auto ons = h.noteOns();
    ASSERT_EQ (ons.size(), 2u);
    EXPECT_EQ (ons[0].time, 6000);
    EXPECT_EQ (ons[0].note, 45);
    EXPECT_EQ (ons[1].note, 46);
    EXPECT_FALSE (ons[0].legato);
}

TEST_F (Sequencer, StepLengthFollowsTheTempoFromBlockToBlock)
{
    struct Case
    {
        bool withPlayHead;
        double tempo;
        int expectedStep;
    };
    // Internal tempo (no play head) and a host tempo beyond the internal range, used as it is.
    for (const auto& c : { Case { false, 90.0, 8000 }, Case { true, 300.0, 2400 }, Case { true, 120.0, 6000 } })
    {
        Harness local;
        TestPlayHead playHead;
        local.setParameter ("performMode", sequencerMode);
        for (int i = 0; i < 16; ++i)
            local.processor.setPatternStep (i, 60, false, false, 0.72f);
        if (c.withPlayHead)
        {
            playHead.set (c.tempo, 0.0, false);
            local.processor.setPlayHead (&playHead);
        }
        else
        {
            local.setParameter ("lfoSyncBpm", static_cast<float> (c.tempo));
        }

        local.processor.queueHeldNoteOn (60, 1.0f);
        local.run (5 * c.expectedStep + 10);
        const auto times = local.noteOnTimes();
        ASSERT_EQ (times.size(), 5u) << c.tempo;
        for (size_t i = 1; i < times.size(); ++i)
            EXPECT_EQ (times[i] - times[i - 1], c.expectedStep) << c.tempo;
    }

    // A host tempo change is followed from the next block on.
    TestPlayHead playHead;
    playHead.set (120.0, 0.0, false);
    h.processor.setPlayHead (&playHead);
    h.processor.queueHeldNoteOn (60, 1.0f);
    h.run (4 * 6000 + 10);
    playHead.set (240.0, 0.0, false);
    const auto changeAt = h.now;
    h.run (10 * 3000);

    const auto after = noteOnsFrom (changeAt);
    ASSERT_GE (after.size(), 8u);
    for (size_t i = 2; i < after.size(); ++i)
        EXPECT_EQ (after[i].time - after[i - 1].time, 3000);
}

TEST_F (Sequencer, HostTransportStartAlignsTheRunningPattern)
{
    struct Case
    {
        double ppq;
        int firstStep;
        long long firstOffset;
        int currentAfterStartBlock;
    };
    // 120 BPM at 48 kHz: a quarter note is 24000 samples, a sixteenth 6000.
    const Case cases[] = {
        { 2.5, 10, 0, 10 },                          // exactly on a grid point: that step plays at once
        { 0.0, 0, 0, 0 },                            // bar 1
        { 2.625, 11, 3000, 10 },                     // between grid points: step 10 current, 11 on its boundary
        { 2.75 - 0.2 / 24000.0, 11, 0, 11 },         // a fifth of a sample before a grid point
        { 4.0 + 0.3 / 24000.0, 0, 0, 0 },            // a third of a sample after bar 2 (16 steps wrap)
    };

    for (const auto& c : cases)
    {
        Harness local;
        TestPlayHead playHead;
        local.processor.setPlayHead (&playHead);
        local.setParameter ("performMode", sequencerMode);
        for (int i = 0; i < 16; ++i)
            local.processor.setPatternStep (i, 40 + i, false, false, 0.72f);

        // The pattern runs (preview loop) before the host starts its transport.
        playHead.set (120.0, 0.0, false);
        local.processor.setPreviewLoopRunning (true);
        local.run (512 * 5);

        playHead.set (120.0, c.ppq, true);
        const auto start = local.now;
        local.block (512);
        EXPECT_EQ (local.processor.getCurrentPatternStep(), c.currentAfterStartBlock) << c.ppq;
        local.run (12000);

        std::vector<TimedCall> after;
        for (const auto& on : local.noteOns())
            if (on.time >= start)
                after.push_back (on);

        ASSERT_GE (after.size(), 2u) << c.ppq;
        EXPECT_EQ (after[0].note, 40 + c.firstStep) << c.ppq;
        EXPECT_EQ (after[0].time - start, c.firstOffset) << c.ppq;
        EXPECT_EQ (after[1].note, 40 + (c.firstStep + 1) % 16) << c.ppq;
        EXPECT_EQ (after[1].time - after[0].time, 6000) << c.ppq;
    }
}

TEST_F (Sequencer, TiesHoldWithoutRetriggerAndRestsRelease)
{
    h.processor.setPatternStepCount (4);
    h.processor.setPatternStep (0, 60, false, false, 0.72f);
    h.processor.setPatternStep (1, 62, true, false, 0.72f); // a tie to another pitch plays it
    h.processor.setPatternStep (2, 62, true, false, 0.72f); // a tie to the same pitch continues
    h.processor.setPatternStep (3, -1, false, false, 0.72f);
    h.processor.queueHeldNoteOn (60, 1.0f);
    h.run (4 * 6000 + 100);

    std::vector<std::pair<Kind, long long>> seen;
    for (const auto& c : h.recorder.playing())
        seen.emplace_back (c.kind, c.time);

    const std::vector<std::pair<Kind, long long>> expected {
        { Kind::noteOn, 6000 }, { Kind::releaseAll, 12000 }, { Kind::noteOn, 12000 }, { Kind::releaseAll, 24000 },
    };
    EXPECT_EQ (seen, expected);
    EXPECT_EQ (h.noteOnNotes(), (std::vector<int> { 60, 62 }));
}

TEST_F (Sequencer, AccentsRaiseVelocityWithinRange)
{
    struct Case
    {
        float keyVelocity;
        bool accent;
        float expected;
    };
    for (const auto& c : { Case { 1.0f, true, 1.0f }, Case { 0.5f, true, 0.54f }, Case { 0.5f, false, 0.36f } })
    {
        Harness local;
        local.setParameter ("performMode", sequencerMode);
        local.processor.setPatternStep (0, 60, false, c.accent, 0.72f);
        local.processor.queueHeldNoteOn (60, c.keyVelocity);
        local.run (6000 + 10);
        const auto ons = local.noteOns();
        ASSERT_EQ (ons.size(), 1u);
        EXPECT_NEAR (ons[0].value, c.expected, 1.0e-5f);
    }
}

TEST_F (Sequencer, ScaleQuantisationMovesNotesOntoTheScale)
{
    struct Case
    {
        int key;
        int scale;
        int stepNote;
        int expected;
    };
    const Case cases[] = {
        { 0, 1, 61, 60 },   // C major: C# down to C (downward wins at equal distance)
        { 0, 1, 66, 65 },   // F# down to F
        { 0, 1, 64, 64 },   // E stays
        { 9, 2, 61, 60 },   // A minor: C# is not in it, C is
        { 0, 10, 62, 63 },  // C pentatonic minor: D up to E flat, the nearest degree
        { 0, 0, 61, 61 },   // chromatic keeps everything
    };
    for (const auto& c : cases)
    {
        Harness local;
        local.setParameter ("performMode", sequencerMode);
        local.setParameter ("keyRoot", static_cast<float> (c.key));
        local.setParameter ("keyScale", static_cast<float> (c.scale));
        local.processor.setPatternStep (0, c.stepNote, false, false, 0.72f);
        local.processor.queueHeldNoteOn (60, 1.0f);
        local.run (6000 + 10);
        ASSERT_EQ (local.noteOns().size(), 1u);
        EXPECT_EQ (local.noteOns()[0].note, c.expected) << c.key << " " << c.scale << " " << c.stepNote;
    }
}

TEST_F (Sequencer, HoldReleaseModeStopEndsAtOnce)
{
    h.setParameter ("holdReleaseMode", 0);
    h.block (512, noteOnAt (0, 60));
    h.runUntil (512 + 2 * 6000 + 100);
    h.block (512, noteOffAt (0, 60));
    const auto releasedBlock = h.now; // the next block sees no key
    h.run (6 * 6000);

    const auto releases = h.recorder.ofKind (Kind::releaseAll);
    ASSERT_FALSE (releases.empty());
    EXPECT_EQ (releases.back().time, releasedBlock);
    EXPECT_TRUE (noteOnsFrom (releasedBlock).empty());
}

TEST_F (Sequencer, HoldReleaseModeFinishLoopPlaysToTheLoopEnd)
{
    h.setParameter ("holdReleaseMode", 1);
    h.block (512, noteOnAt (0, 60));
    const long long first = 512 + 6000;
    // Release the key just after step 5 sounded.
    h.runUntil (first + 5 * 6000 + 1);
    h.block (512, noteOffAt (0, 60));
    const auto releasedAt = h.now;
    h.run (16 * 6000);

    std::vector<int> steps;
    for (const auto& on : noteOnsFrom (releasedAt))
        steps.push_back (on.note - 40);
    EXPECT_EQ (steps, (std::vector<int> { 6, 7, 8, 9, 10, 11, 12, 13, 14, 15 }));

    // Where step 0 would sound, the last note is released and the pattern stops.
    const auto releases = h.recorder.ofKind (Kind::releaseAll);
    ASSERT_FALSE (releases.empty());
    EXPECT_EQ (releases.back().time, first + 16 * 6000);
}

TEST_F (Sequencer, HoldReleaseModeLatchKeepsPlayingUntransposed)
{
    h.setParameter ("holdReleaseMode", 2);
    h.block (512, noteOnAt (0, 62, 127));
    h.runUntil (512 + 2 * 6000 + 1);
    h.block (512, noteOffAt (0, 62));
    const auto releasedAt = h.now;
    h.run (4 * 6000);

    const auto before = h.noteOns();
    ASSERT_GE (before.size(), 2u);
    EXPECT_EQ (before[0].note, 42); // transposed by the key (+2)

    const auto after = noteOnsFrom (releasedAt);
    ASSERT_EQ (after.size(), 4u);
    for (const auto& on : after)
    {
        EXPECT_EQ (on.note - 40, (on.time - (512 + 6000)) / 6000 % 16); // same clock, untransposed
        EXPECT_NEAR (on.value, 0.85f * 0.72f, 1.0e-5f);
    }
}

TEST_F (Sequencer, RetriggerRestartsStepZeroWhenANewKeyArrives)
{
    h.setParameter ("seqRetrigger", 1);
    h.block (512, noteOnAt (0, 60));
    h.runUntil (512 + 3 * 6000 + 100);
    h.block (512, noteOnAt (0, 64));
    const auto seenAt = h.now;
    h.block (512);

    const auto after = noteOnsFrom (seenAt);
    ASSERT_EQ (after.size(), 1u);
    EXPECT_EQ (after[0].time, seenAt);
    EXPECT_EQ (after[0].note, 44); // step 0, transposed by the new key
    EXPECT_EQ (h.recorder.ofKind (Kind::releaseAll).back().time, seenAt);
}

TEST_F (Sequencer, PreviewLoopRunsWithoutKeysAndStopsWhenTurnedOff)
{
    h.setParameter ("performMode", 0);
    h.processor.setPreviewLoopRunning (true);
    h.run (3 * 6000 + 10);

    const auto ons = h.noteOns();
    ASSERT_EQ (ons.size(), 3u);
    EXPECT_EQ (ons[0].time, 6000);
    EXPECT_EQ (ons[0].note, 40);
    EXPECT_NEAR (ons[0].value, 0.85f * 0.72f, 1.0e-5f);
    // The phrase engine plays one voice at a time.
    EXPECT_EQ (h.recorder.ofKind (Kind::voiceLimit).back().value, 1.0f);

    h.processor.setPreviewLoopRunning (false);
    const auto offAt = h.now;
    h.run (3 * 6000);
    EXPECT_TRUE (noteOnsFrom (offAt).empty());
    EXPECT_EQ (h.recorder.ofKind (Kind::releaseAll).back().time, offAt);
}

TEST_F (Sequencer, ModeChangeReleasesTheSoundingNote)
{
    h.processor.queueHeldNoteOn (60, 1.0f);
    h.run (6000 + 600);
    ASSERT_EQ (h.noteOns().size(), 1u);

    h.setParameter ("performMode", arpMode);
    const auto changedAt = h.now;
    h.block (512);

    const auto playing = h.recorder.playing();
    std::vector<TimedCall> inBlock;
    for (const auto& c : playing)
        if (c.time >= changedAt)
            inBlock.push_back (c);
    ASSERT_GE (inBlock.size(), 2u);
    EXPECT_EQ (inBlock[0].kind, Kind::releaseAll);
    EXPECT_EQ (inBlock[0].time, changedAt);
    EXPECT_EQ (inBlock[1].kind, Kind::noteOn); // the arpeggiator starts with the held key
    EXPECT_EQ (inBlock[1].note, 60);
}

TEST_F (Sequencer, PatternNotesStayWithinMidiRange)
{
    h.processor.setPatternStep (0, INT_MAX, false, false, 0.72f);
    h.processor.setPatternStep (1, -50, false, false, 0.72f);
    h.processor.setPatternStep (2, 130, false, false, 2.0f);
    h.processor.setPatternStep (200, 60, false, false, 0.72f); // outside the pattern: ignored
    EXPECT_EQ (h.processor.getPatternStepNote (0), 127);
    EXPECT_EQ (h.processor.getPatternStepNote (1), -1);
    EXPECT_EQ (h.processor.getPatternStepVelocity (2), 1.0f);
    EXPECT_EQ (h.processor.getPatternStepNote (200), -1);
    EXPECT_EQ (h.processor.getPatternStepVelocity (200), 0.72f);

    // Written directly (as a state restore does), a huge note is held to the range as well.
    h.processor.phrase.setStep (3, { INT_MAX, 0, 0.72f });
    EXPECT_EQ (h.processor.phrase.getStep (3).note, 127);

    // The highest key on pattern root 0 transposes by +127 without overflowing.
    h.setParameter ("patternRoot", 0);
    h.processor.queueHeldNoteOn (127, 1.0f);
    h.run (4 * 6000 + 10);
    EXPECT_EQ (h.noteOnNotes(), (std::vector<int> { 127, 127, 127 }));
}

TEST_F (Sequencer, AtMost64EventsPerBlock)
{
    Harness local (48000.0, 48000);
    TestPlayHead playHead;
    playHead.set (1000.0, 0.0, false); // 1/32 steps of 360 samples
    local.processor.setPlayHead (&playHead);
    local.setParameter ("performMode", sequencerMode);
    local.setParameter ("patternSyncDiv", 6);
    for (int i = 0; i < 16; ++i)
        local.processor.setPatternStep (i, 60 + (i % 2), false, false, 0.72f);
    local.processor.queueHeldNoteOn (60, 1.0f);

    for (int b = 0; b < 3; ++b)
    {
        const auto before = local.recorder.playing().size();
        local.block (48000);
        EXPECT_EQ (local.recorder.playing().size() - before, 64u) << "block " << b;
    }
}

TEST_F (Sequencer, StepsShorterThanASampleProduceNothing)
{
    Harness local (1000.0, 512);
    TestPlayHead playHead;
    playHead.set (10000.0, 0.0, false);
    local.processor.setPlayHead (&playHead);
    local.setParameter ("performMode", sequencerMode);
    local.setParameter ("patternSyncDiv", 6);
    local.processor.setPatternStep (0, 60, false, false, 0.72f);
    local.processor.queueHeldNoteOn (60, 1.0f);
    local.run (5000);
    EXPECT_TRUE (local.noteOns().empty());
}
