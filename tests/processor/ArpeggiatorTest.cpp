// The arpeggiator, played through processBlock: orders over octaves, swing on the grid, gate lengths
// whatever the host's block size, and how held keys feed it.

#include <gtest/gtest.h>

#include "PerformTestSupport.h"

#include <set>

using namespace perform_test;

namespace
{
// The performMode value that hands held keys to the arpeggiator instead of playing them directly.
constexpr int arpMode = 2;

// Written as the arpMode parameter. The expected note lists below hold only if each index plays
// the order its name gives.
enum ArpOrder
{
    up = 0,
    down = 1,
    upDown = 2,
    randomOrder = 3,
    asPlayed = 4
};

// With rate index 4, one step is 6000 samples: 48000 × 60 / 120 / 4. A gate of g sounds each note
// for g × 6000 samples, so the 0.5 default gives 3000. Swing 0 keeps every step exactly 6000
// apart.
void setUpArpeggiator (Harness& h, int order, int octaves, float gate = 0.5f, float swing = 0.0f)
{
    h.setParameter ("performMode", arpMode);
    h.setParameter ("arpRate", 4); // 1/16: 6000 samples at 120 BPM and 48 kHz
    h.setParameter ("arpMode", static_cast<float> (order));
    h.setParameter ("arpOctaves", static_cast<float> (octaves));
    h.setParameter ("arpGate", gate);
    h.setParameter ("arpSwing", swing);
}

// Keys go through the editor's held-note queue, which takes effect in the very next block, so the
// first arpeggiated note lands at sample 0.
void holdKeys (Harness& h, std::initializer_list<int> notes)
{
    for (auto note : notes)
        h.processor.queueHeldNoteOn (note, 0.8f);
}
} // namespace

TEST (Arpeggiator, EachModePlaysItsOrderOverOctaves)
{
    struct Case
    {
        int order;
        std::vector<int> expected;
    };
    // Keys E, C, G held in that order, two octaves.
    const Case cases[] = {
        { up, { 60, 64, 67, 72, 76, 79, 60, 64 } },
        { down, { 67, 64, 60, 79, 76, 72, 67, 64 } },
        { upDown, { 60, 64, 67, 76, 72, 76, 79, 64, 60, 64 } },
        { asPlayed, { 64, 60, 67, 76, 72, 79, 64, 60 } },
    };

    for (const auto& c : cases)
    {
        Harness h;
        setUpArpeggiator (h, c.order, 2);
        holdKeys (h, { 64, 60, 67 });
        // Running to (n − 1) × 6000 + 10 includes the n-th onset but stops before the next one.
        // For the eight-note cases that is 42010 samples, with onsets 0 … 42000.
        h.run (static_cast<long long> (c.expected.size() - 1) * 6000 + 10);

        EXPECT_EQ (h.noteOnNotes(), c.expected) << "order " << c.order;
        const auto times = h.noteOnTimes();
        // Every note starts exactly one step after the previous one, the first at sample 0.
        for (size_t i = 0; i < times.size(); ++i)
            EXPECT_EQ (times[i], static_cast<long long> (i) * 6000) << "order " << c.order; // first note at once
    }

    // Random picks held keys over the octaves and nothing else.
    Harness h;
    setUpArpeggiator (h, randomOrder, 2);
    holdKeys (h, { 64, 60, 67 });
    // Two hundred steps is enough for the random picks to reach most of the six allowed pitches.
    h.run (200 * 6000);
    // The three held keys and the same keys one octave (12 semitones) up, since two octaves were
    // asked for.
    const std::set<int> allowed { 60, 64, 67, 72, 76, 79 };
    std::set<int> seen;
    for (auto note : h.noteOnNotes())
    {
        EXPECT_TRUE (allowed.count (note) == 1) << note;
        seen.insert (note);
    }
    // At least four distinct pitches shows the random order is not stuck on a few notes.
    EXPECT_GE (seen.size(), 4u);
}

TEST (Arpeggiator, SwingKeepsEveryPairOfStepsOnTheGrid)
{
    for (int order : { up, down, upDown, randomOrder, asPlayed })
    {
        // Three and four keys give odd and even cycle lengths, so swing has to follow the step
        // count rather than the position in the key cycle.
        for (int keys : { 3, 4 })
        {
            Harness h;
            setUpArpeggiator (h, order, 1, 0.5f, 0.5f);
            if (keys == 3)
                holdKeys (h, { 60, 64, 67 });
            else
                holdKeys (h, { 60, 64, 67, 71 });
            // 72000 samples holds onsets at 0, 7500, 12000, … 66000: twelve notes, eleven
            // intervals.
            h.run (12 * 6000);

            const auto times = h.noteOnTimes();
            ASSERT_GE (times.size(), 11u);
            for (size_t i = 1; i < times.size(); ++i)
                EXPECT_EQ (times[i] - times[i - 1], i % 2 == 1 ? 7500 : 4500) << "order " << order << " keys " << keys << " step " << i;
        }
    }
}

TEST (Arpeggiator, GateReleasesEachNoteAfterItsLengthWhateverTheBlockSize)
{
    struct Case
    {
        float gate;
        int blockSize;
        long long expectedLength;
    };
    // The expected length is gate × 6000, whatever the block size. Size 1 is the finest split,
    // 3000 puts each release exactly on a block edge, and 48000 holds eight steps in one block.
    const Case cases[] = {
        { 0.5f, 512, 3000 }, { 0.25f, 512, 1500 }, { 0.5f, 48000, 3000 }, { 0.5f, 1, 3000 }, { 0.5f, 3000, 3000 }, { 1.0f, 512, 6000 },
    };

    for (const auto& c : cases)
    {
        Harness h (48000.0, c.blockSize);
        setUpArpeggiator (h, up, 1, c.gate);
        holdKeys (h, { 60, 64 });
        // Ten steps in blocks of the case's size, so releases must be placed inside blocks, not
        // rounded to block starts.
        h.run (10 * 6000, c.blockSize);

        const auto ons = h.noteOns();
        const auto releases = h.recorder.ofKind (Kind::releaseAll);
        ASSERT_GE (ons.size(), 9u);
        // The last note is skipped, since its release may fall after the run ends.
        for (size_t i = 0; i + 1 < ons.size(); ++i)
        {
            // The first release after each note-on ends it, before or with the next note-on.
            const auto it = std::find_if (releases.begin(), releases.end(), [&] (const TimedCall& r) { return r.time > ons[i].time; });
            ASSERT_NE (it, releases.end());
            EXPECT_EQ (it->time - ons[i].time, c.expectedLength) << "gate " << c.gate << " block " << c.blockSize << " note " << i;
        }
    }
}

TEST (Arpeggiator, HeldKeysFeedItFromTheNextBlockAndEditorKeysAtOnce)
{
    Harness h;
    setUpArpeggiator (h, up, 1);
    // A MIDI key at sample 100 feeds the held list but produces nothing in its own block.
    h.block (512, noteOnAt (100, 60));
    EXPECT_TRUE (h.noteOns().empty()); // a MIDI key is seen from the next block on
    h.block (512);
    ASSERT_EQ (h.noteOns().size(), 1u);
    // The arpeggiator's first note comes at the start of the second block, sample 512.
    EXPECT_EQ (h.noteOns()[0].time, 512);

    Harness e;
    setUpArpeggiator (e, up, 1);
    // The editor-queued key plays at sample 0 of the first block, keeping its 0.8 velocity.
    e.processor.queueHeldNoteOn (60, 0.8f);
    e.block (512);
    ASSERT_EQ (e.noteOns().size(), 1u);
    EXPECT_EQ (e.noteOns()[0].time, 0);
    EXPECT_NEAR (e.noteOns()[0].value, 0.8f, 1.0e-6f);
}

TEST (Arpeggiator, UsesTheFirstSixteenHeldKeysAndStopsWhenAllAreReleased)
{
    Harness h;
    setUpArpeggiator (h, up, 1);
    // Twenty keys, 40 to 59; only the first sixteen, 40 to 55, may be used.
    for (int note = 40; note < 60; ++note)
        h.processor.queueHeldNoteOn (note, 0.8f);
    // Thirty-two steps walk twice through the sixteen keys. The extra 1000 samples keep the last
    // note sounding when the keys are let go.
    h.run (32 * 6000 + 1000); // the last note still sounds

    const auto notes = h.noteOnNotes();
    const std::set<int> seen (notes.begin(), notes.end());
    EXPECT_EQ (seen.size(), 16u);
    EXPECT_EQ (*seen.begin(), 40);
    EXPECT_EQ (*seen.rbegin(), 55);

    for (int note = 40; note < 60; ++note)
        h.processor.queueHeldNoteOff (note);
    // The releases take effect at the start of the next block, which is this time.
    const auto releasedAt = h.now;
    h.run (4 * 6000);
    for (const auto time : h.noteOnTimes())
        EXPECT_LT (time, releasedAt);
    // The last releaseAll falls exactly where the keys were released, and no note starts after it.
    EXPECT_EQ (h.recorder.ofKind (Kind::releaseAll).back().time, releasedAt);
}
