// The voice pool played through processBlock: polyphony and unison limits, stealing, the level of
// coherent unison copies, detune and spread, the common gain of the sum, and lowering the limit
// while voices sound.

#include <gtest/gtest.h>

#include "PlayTestSupport.h"

#include "engine/voice/Voice.h"

using namespace play_test;
using vantrel::dsp::VoiceEngine;

namespace
{
int voicesOfChoice (int index) { return 1 << index; }

/** The notes of the held slots, sorted. */
std::vector<int> heldNotes (const VoiceEngine& engine)
{
    std::vector<int> notes;
    for (int i = 0; i < VoiceEngine::numVoices; ++i)
        if (engine.getSlot (i).held)
            notes.push_back (engine.getSlot (i).note);
    std::sort (notes.begin(), notes.end());
    return notes;
}
} // namespace

TEST (VoicePool, HeldVoicesNeverExceedTheLimitForEveryPolyphonyAndUnison)
{
    for (int polyphony = 0; polyphony < 4; ++polyphony)
    {
        for (int unison = 0; unison < 4; ++unison)
        {
            Player player (48000.0, 128);
            player.set ("polyphony", (float) polyphony);
            player.set ("unisonCount", (float) unison);
            player.set ("ampRelease", 2.0f); // released voices ring on in the free slots

            const int limit = std::max (voicesOfChoice (polyphony), voicesOfChoice (unison));
            const int copies = limit > 1 ? voicesOfChoice (unison) : 1;
            const bool stacking = polyphony > 0 && voicesOfChoice (polyphony) / voicesOfChoice (unison) > 1;

            // Twelve keys pressed one after another and kept down.
            for (int k = 0; k < 12; ++k)
                player.noteOn (40 + 300 * k, 48 + k);

            int mostHeld = 0, mostSounding = 0;
            for (int b = 0; b < 40; ++b)
            {
                player.block (128);
                const auto& engine = player.engine();
                mostHeld = std::max (mostHeld, engine.heldVoiceCount());
                mostSounding = std::max (mostSounding, engine.soundingVoiceCount());
                ASSERT_LE (engine.heldVoiceCount(), limit) << "polyphony " << polyphony << " unison " << unison;
                ASSERT_LE (engine.activeVoiceCount(), limit);
            }

            const auto& engine = player.engine();
            EXPECT_EQ (mostHeld, limit) << "polyphony " << polyphony << " unison " << unison;
            EXPECT_LE (mostSounding, VoiceEngine::numVoices);

            // Stacking keeps the newest notes with all their copies; the mono rules keep the newest one.
            std::vector<int> expected;
            const int notesKept = stacking ? limit / copies : 1;
            for (int k = 12 - notesKept; k < 12; ++k)
                for (int c = 0; c < copies; ++c)
                    expected.push_back (48 + k);
            EXPECT_EQ (heldNotes (engine), expected) << "polyphony " << polyphony << " unison " << unison;
            EXPECT_GT (rms (player.left, player.left.size() - 1000, player.left.size()), 1.0e-3);
        }
    }
}

TEST (VoicePool, StealsTheOldestOrTheQuietestHeldVoice)
{
    // Two voices. The older note has reached its sustain, the newer one is still in a slow attack,
    // while its filter envelope is the higher of the two: "quietest" compares how loud the voices
    // are (their amp envelopes), so it takes the newer note; "oldest" takes the older one.
    for (int steal = 0; steal < 2; ++steal)
    {
        Player player;
        player.set ("polyphony", 1.0f); // two voices
        player.set ("voiceSteal", (float) steal);
        player.set ("ampAttack", 1.0f);
        player.set ("ampDecay", 0.001f);
        player.set ("ampSustain", 1.0f);
        player.set ("filterAttack", 0.001f);
        player.set ("filterDecay", 0.5f);
        player.set ("filterSustain", 0.0f);

        player.noteOn (0, 50);
        player.noteOn (player.samples (1.2), 53);
        player.noteOn (player.samples (1.3), 57);
        player.render (player.samples (1.3));

        const auto& engine = player.engine();
        int older = -1, newer = -1;
        for (int i = 0; i < VoiceEngine::numVoices; ++i)
        {
            if (engine.getSlot (i).note == 50)
                older = i;
            if (engine.getSlot (i).note == 53)
                newer = i;
        }
        ASSERT_GE (older, 0);
        ASSERT_GE (newer, 0);
        EXPECT_GT (engine.voiceLevel (older), engine.voiceLevel (newer));
        EXPECT_LT (engine.getVoice (older).getModSnapshot().level, engine.getVoice (newer).getModSnapshot().level);

        player.render (1);
        const std::vector<int> expected = steal == 1 ? std::vector<int> { 50, 57 } : std::vector<int> { 53, 57 };
        EXPECT_EQ (heldNotes (engine), expected);

        // The stolen voice fades out within 5 ms and is then finished.
        const int stolen = steal == 1 ? newer : older;
        EXPECT_TRUE (engine.getVoice (stolen).isSounding());
        player.render (player.samples (0.006));
        EXPECT_FALSE (engine.getVoice (stolen).isSounding());
        EXPECT_EQ (engine.activeVoiceCount(), 2);
    }
}

TEST (VoicePool, CoherentUnisonCopiesAddUpByTheSquareRootOfTheirNumber)
{
    // Copies without detune or spread play the same samples; the sum of n of them, scaled by
    // 1/sqrt(n), is sqrt(n) times one voice.
    auto level = [] (int unison) {
        Player player;
        player.cleanSine();
        player.set ("unisonCount", (float) unison);
        player.set ("unisonDetune", 0.0f);
        player.set ("unisonSpread", 0.0f);
        player.noteOn (100, 57);
        player.renderSeconds (0.5);
        EXPECT_EQ (player.engine().soundingVoiceCount(), voicesOfChoice (unison));
        return rms (player.left, (size_t) player.samples (0.2), player.left.size());
    };

    const double one = level (0);
    EXPECT_NEAR (toDb (level (1) / one), 3.0103, 0.05);
    EXPECT_NEAR (toDb (level (2) / one), 6.0206, 0.05);
}

TEST (VoicePool, UnisonDetuneAndSpreadShowInTheSpectrumAndTheChannels)
{
    Player player;
    player.cleanSine();
    player.set ("unisonCount", 1.0f); // two copies
    player.set ("polyphony", 0.0f);
    player.set ("unisonDetune", 60.0f);
    player.set ("unisonSpread", 1.0f);
    player.noteOn (0, 69);
    player.renderSeconds (1.0);

    const double low = 440.0 * std::pow (2.0, -30.0 / 1200.0), high = 440.0 * std::pow (2.0, 30.0 / 1200.0);
    const size_t from = (size_t) player.samples (0.2);
    const auto leftSpectrum = powerSpectrum (player.left, from, 15);
    const auto rightSpectrum = powerSpectrum (player.right, from, 15);

    // The first copy sits 30 cents low and hard left, the second 30 cents high and hard right.
    EXPECT_NEAR (strongestFrequency (leftSpectrum, 48000.0, 400.0, 480.0), low, 0.3);
    EXPECT_NEAR (strongestFrequency (rightSpectrum, 48000.0, 400.0, 480.0), high, 0.3);
    EXPECT_LT (bandDb (leftSpectrum, 48000.0, high, 2.0), bandDb (leftSpectrum, 48000.0, low, 2.0) - 60.0);
    EXPECT_LT (bandDb (rightSpectrum, 48000.0, low, 2.0), bandDb (rightSpectrum, 48000.0, high, 2.0) - 60.0);

    // Half the spread puts both copies in both channels, each louder on its own side.
    Player half;
    half.cleanSine();
    half.set ("unisonCount", 1.0f);
    half.set ("unisonDetune", 60.0f);
    half.set ("unisonSpread", 0.5f);
    half.noteOn (0, 69);
    half.renderSeconds (1.0);
    const auto l = powerSpectrum (half.left, from, 15), r = powerSpectrum (half.right, from, 15);
    const double expectedDb = 10.0 * std::log10 (0.75 / 0.25); // pans 0.25 and 0.75, equal power
    EXPECT_NEAR (bandDb (l, 48000.0, low, 3.0) - bandDb (l, 48000.0, high, 3.0), expectedDb, 0.3);
    EXPECT_NEAR (bandDb (r, 48000.0, high, 3.0) - bandDb (r, 48000.0, low, 3.0), expectedDb, 0.3);
}

TEST (VoicePool, TheSumGainFollowsEverySoundingVoiceIncludingReleasingOnes)
{
    Player player;
    player.cleanSine (0.001f, 4.0f);
    player.set ("polyphony", 3.0f);

    player.noteOn (0, 60);
    player.renderSeconds (0.1);
    EXPECT_FLOAT_EQ (player.engine().currentVoiceGain(), 1.0f);

    // One key released but still ringing, one held: both count.
    player.noteOn (player.now, 64);
    player.noteOff (player.now + 10, 60);
    player.renderSeconds (0.1);
    EXPECT_EQ (player.engine().heldVoiceCount(), 1);
    EXPECT_EQ (player.engine().soundingVoiceCount(), 2);
    EXPECT_NEAR (player.engine().currentVoiceGain(), 1.0f / std::sqrt (2.0f), 1.0e-6f);

    // Fourteen more keys tapped: they ring on in their release, so all sixteen voices sound.
    for (int k = 0; k < 14; ++k)
    {
        player.noteOn (player.now + 2 * k, 70 + k);
        player.noteOff (player.now + 2 * k + 1, 70 + k);
    }
    player.renderSeconds (0.1);
    EXPECT_EQ (player.engine().soundingVoiceCount(), 16);
    EXPECT_NEAR (player.engine().currentVoiceGain(), 0.25f, 1.0e-6f);
}

TEST (VoicePool, LoweringTheLimitQuickReleasesTheOldestVoicesWithoutAClick)
{
    Player player;
    player.cleanSine (0.001f, 0.5f);
    player.set ("polyphony", 3.0f); // eight voices
    for (int k = 0; k < 6; ++k)
        player.noteOn (100 * k, 48 + 3 * k);
    player.renderSeconds (0.3);
    ASSERT_EQ (player.engine().heldVoiceCount(), 6);

    const size_t change = player.left.size();
    player.set ("polyphony", 1.0f); // two voices
    player.block (64);
    EXPECT_EQ (heldNotes (player.engine()), (std::vector<int> { 60, 63 }));
    EXPECT_EQ (player.engine().getVoiceLimit(), 2);

    player.renderSeconds (0.01);
    EXPECT_EQ (player.engine().soundingVoiceCount(), 2);
    EXPECT_EQ (player.engine().activeVoiceCount(), 2);

    // The four voices fade over 5 ms: no step larger than the steady sound makes.
    const float steady = largestStep (player.left, change - 4800, change);
    EXPECT_LT (largestStep (player.left, change, change + 600), steady * 1.5f);
}

TEST (VoicePool, UnisonStaysOffWhileThePhraseEngineRuns)
{
    Player player;
    player.set ("unisonCount", 2.0f); // four copies when playing by hand
    player.set ("performMode", 2.0f); // arpeggiator
    player.noteOn (0, 60);
    player.renderSeconds (0.5);
    EXPECT_EQ (player.engine().getVoiceLimit(), 1);
    EXPECT_LE (player.engine().heldVoiceCount(), 1);
    EXPECT_GT (rms (player.left, 0, player.left.size()), 1.0e-3);

    player.set ("performMode", 0.0f);
    player.controller (player.now, 123, 0);
    player.noteOn (player.now + 100, 64);
    player.renderSeconds (0.1);
    EXPECT_EQ (player.engine().heldVoiceCount(), 4);
}
