// Releasing one auditioned note from the editor: it stops only that note, never what is held, and
// the newest held note is published for the editor.

#include "PerformTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace perform_test;

float level (const juce::AudioBuffer<float>& buffer) { return buffer.getRMSLevel (0, 0, buffer.getNumSamples()); }

/** Renders blocks until the release has run out, and gives the level of the last one. */
float levelAfterRelease (Harness& h)
{
    h.run (48000);
    h.block (512);
    return level (h.buffer);
}

TEST (NoteRelease, EndingAnAuditionKeepsTheHeldNoteSounding)
{
    for (const float polyphony : { 0.0f, 2.0f }) // one voice, and four
    {
        SCOPED_TRACE (polyphony);
        Harness h;
        h.setParameter ("polyphony", polyphony);
        h.block (512, noteOnAt (0, 40));
        EXPECT_EQ (h.processor.lastNote.load(), 40);

        h.processor.queueNoteOn (62, 0.8f);
        h.block (512);
        h.recorder.calls.clear();
        h.processor.queueNoteRelease (62);
        h.block (512);
        const auto releases = h.recorder.ofKind (Kind::releaseNote);
        ASSERT_EQ (releases.size(), 1u);
        EXPECT_EQ (releases[0].note, 62);
        EXPECT_TRUE (h.recorder.ofKind (Kind::releaseAll).empty());
        EXPECT_GT (levelAfterRelease (h), 1.0e-3f); // 40 sounds on
        EXPECT_EQ (h.processor.lastNote.load(), 40);

        // Auditioning the held note itself and ending it releases nothing.
        h.processor.queueNoteOn (40, 0.8f);
        h.block (512);
        h.recorder.calls.clear();
        h.processor.queueNoteRelease (40);
        h.block (512);
        EXPECT_TRUE (h.recorder.ofKind (Kind::releaseNote).empty());
        EXPECT_TRUE (h.recorder.ofKind (Kind::releaseAll).empty());
        EXPECT_GT (levelAfterRelease (h), 1.0e-3f);

        h.block (512, noteOffAt (0, 40));
        EXPECT_EQ (h.processor.lastNote.load(), -1);
        EXPECT_LT (levelAfterRelease (h), 1.0e-5f);
    }
}

TEST (NoteRelease, AnUnheldAuditionStopsAndTheNewestHeldNoteIsPublished)
{
    Harness h;
    h.processor.queueNoteOn (62, 0.8f);
    h.block (512);
    h.processor.queueNoteRelease (62);
    h.block (512);
    EXPECT_LT (levelAfterRelease (h), 1.0e-5f);

    EXPECT_EQ (h.processor.lastNote.load(), -1);
    h.block (512, noteOnAt (0, 40));
    h.block (512, noteOnAt (0, 45));
    EXPECT_EQ (h.processor.lastNote.load(), 45);
    h.block (512, noteOffAt (0, 45));
    EXPECT_EQ (h.processor.lastNote.load(), 40);
    h.processor.queueReset();
    h.block (512);
    EXPECT_EQ (h.processor.lastNote.load(), -1);
}
} // namespace
