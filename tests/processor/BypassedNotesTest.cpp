// MIDI that reaches the instance while the host bypasses it: keys let go and notes ended there are
// let go for good, so playing again sounds only what is still held; keys pressed there start
// nothing. Everything is measured from the first sample after the bypass ends: what was let go
// before or during it is silent from that sample on (its voices and the effects' tails ended while
// bypassed, the arpeggiator's and the sequencer's steps of keys let go too), and a key still held
// comes back rising over a few milliseconds, without a step. Entering a bypass falls over the same
// few milliseconds, measured from its first sample, and toggling it fast steps nowhere.

#include "PlayTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include "processor/PresetManifest.h"

namespace
{
using namespace play_test;

double levelDb (const Player& p, double fromSeconds, double toSeconds)
{
    return toDb (rms (p.left, (size_t) p.samples (fromSeconds), (size_t) p.samples (toSeconds)));
}

/** Peak of both channels from a time to the end, in dBFS. */
double peakDbFrom (const Player& p, double fromSeconds)
{
    const auto from = (size_t) p.samples (fromSeconds);
    return toDb (std::max (peak (p.left, from), peak (p.right, from)));
}

/** Largest sample-to-sample change of both channels in [from, to) seconds; the change into the
    first sample counts (the sample before it is the last one of the bypass). */
float stepsDuring (const Player& p, double fromSeconds, double toSeconds)
{
    const auto from = (size_t) p.samples (fromSeconds), to = (size_t) p.samples (toSeconds);
    return std::max (largestStep (p.left, from, to), largestStep (p.right, from, to));
}

/** Where the output falls below -100 dBFS for good (both channels), in seconds. */
double endOfSound (const Player& p)
{
    size_t end = p.left.size();
    while (end > 0 && std::abs (p.left[end - 1]) < 1.0e-5f && std::abs (p.right[end - 1]) < 1.0e-5f)
        --end;
    return (double) end / p.sampleRate;
}

void loadFactorySound (Player& p, const char* file)
{
    const auto xml = vantrel::loadFactoryPresetXml (file);
    ASSERT_NE (xml, nullptr) << file;
    ASSERT_TRUE (p.processor.loadPresetFromXml (*xml, false)) << file;
}

/** Plays the case's MIDI for five seconds, bypassed from 1.0 to 2.0 s where asked. */
void play (Player& p, bool bypass)
{
    p.renderSeconds (1.0);
    p.bypassed = bypass;
    p.renderSeconds (1.0);
    p.bypassed = false;
    p.renderSeconds (3.0);
}

/** The sequencer with sixteen sixteenths of notes, transposed by the key held. */
void playsAPattern (Player& p)
{
    p.set ("performMode", 1.0f);
    p.set ("patternSyncDiv", 4.0f);
    p.processor.setPatternStepCount (16);
    for (int i = 0; i < 16; ++i)
        p.processor.setPatternStep (i, 40 + i, false, false, 0.72f);
}

/** Keys 48 and 60 held from 0.3 s at 40 beats a minute (internal tempo); sine voices, so the pitch
    can be read. */
void twoKeysSlowly (Player& p)
{
    p.cleanSine();
    p.set ("lfoSyncBpm", 40.0f);
    p.noteOn (p.samples (0.3), 48);
    p.noteOn (p.samples (0.3), 60);
}

struct Case
{
    const char* name;
    std::function<void (Player&)> setUp;
    bool soundsWithoutBypass, soundsAfterBypass, heldBefore = true;
    // Bypassed: nothing sounds from the first sample after the bypass up to this time (s), then
    // the phrase's next step plays this key still held.
    double silentAfterBypassUntil = 0.0;
    int thenPlays = -1;
};

TEST (BypassedNotes, WhatEndsWhileBypassedStaysEndedAndOnlyHeldKeysSoundAgain)
{
    const auto cc = [] (double seconds, int number) { return [=] (Player& p) { p.controller (p.samples (seconds), number, 0); }; };
    const auto onAndOff = [] (Player& p) { p.noteOn (p.samples (0.3), 48); p.noteOff (p.samples (1.5), 48); };

    const Case cases[] = {
        { "note off", onAndOff, false, false },
        { "all notes off", [&] (Player& p) { p.noteOn (p.samples (0.3), 48); cc (1.5, 123) (p); }, false, false },
        { "all sound off", [&] (Player& p) { p.noteOn (p.samples (0.3), 48); cc (1.5, 120) (p); }, false, false },
        { "note on of velocity 0", [] (Player& p) { p.noteOn (p.samples (0.3), 48); p.noteOn (p.samples (1.5), 48, 0); }, false, false },
        { "still held", [] (Player& p) { p.noteOn (p.samples (0.3), 48); }, true, true },
        // A key pressed while bypassed is not heard when the bypass ends, even while still held.
        { "pressed while bypassed", [] (Player& p) { p.noteOn (p.samples (1.5), 50); }, true, false, false },
        { "arpeggiator", [&] (Player& p) { p.set ("performMode", 2.0f); onAndOff (p); }, false, false },
        { "sequencer", [&] (Player& p) { playsAPattern (p); onAndOff (p); }, false, false },
        { "four voices", [&] (Player& p) { p.set ("polyphony", 2.0f); onAndOff (p); }, false, false },
        // "finish loop" plays the rest of its loop after keys let go, but not after a bypass.
        { "sequencer finishing its loop", [&] (Player& p) { playsAPattern (p); p.set ("holdReleaseMode", 1.0f); onAndOff (p); },
          true, false },
        // Arpeggiator up in quarter notes, full gate: 48 sounds from 0.31 s for a step of 1.5 s,
        // 1.0 s of it before the bypass. Let go while bypassed, it ends at the bypass's end; the
        // phrase's clock stood still, so its next step, the key still held, comes 0.81 s later.
        { "arpeggiator, one of two keys let go",
          [] (Player& p)
          {
              twoKeysSlowly (p);
              p.set ("performMode", 2.0f);
              p.set ("arpRate", 0.0f);
              p.set ("arpGate", 1.0f);
              p.noteOff (p.samples (1.5), 48);
          },
          true, true, true, 2.8, 60 },
        // The sequencer in sixteenths, every step 60 (its root) transposed by the newest key:
        // 60 sounds from 0.68 s until its next step at 1.06 s. Let go while bypassed, its
        // transposition ends at the bypass's end; the next step (0.06 s later) follows 48.
        { "sequencer, the newest of two keys let go",
          [] (Player& p)
          {
              twoKeysSlowly (p);
              p.set ("performMode", 1.0f);
              p.set ("patternSyncDiv", 4.0f);
              for (int i = 0; i < 16; ++i)
                  p.processor.setPatternStep (i, 60, false, false, 0.72f);
              p.noteOff (p.samples (1.5), 60);
          },
          true, true, true, 2.055, 48 },
    };

    for (const auto& c : cases)
    {
        for (const bool bypass : { false, true })
        {
            SCOPED_TRACE (juce::String (c.name) + (bypass ? ", bypassed from 1 to 2 s" : ", never bypassed"));
            Player p;
            c.setUp (p);
            play (p, bypass);

            if (c.heldBefore)
                EXPECT_GT (levelDb (p, 0.5, 1.0), -40.0);
            if (bypass)
                EXPECT_LT (levelDb (p, 1.006, 2.0), -200.0); // silent once it has fallen, for 5 ms

            // From the first sample after the bypass (2.0 s): what still sounds rises without a
            // step; what was let go (or never played) is silent, with no tail.
            if (bypass ? c.soundsAfterBypass : c.soundsWithoutBypass)
            {
                EXPECT_GT (levelDb (p, 2.0, 5.0), -40.0);
                EXPECT_LE (stepsDuring (p, 2.0, 2.01), 1.5f * stepsDuring (p, 2.05, 3.0));
            }
            else
            {
                EXPECT_LT (peakDbFrom (p, 2.0), -120.0);
            }

            if (bypass && c.thenPlays >= 0)
            {
                const auto from = (size_t) p.samples (2.0), quiet = (size_t) p.samples (c.silentAfterBypassUntil);
                EXPECT_LT (toDb (std::max (peak (p.left, from, quiet), peak (p.right, from, quiet))), -120.0);
                const auto hz = zeroCrossingFrequency (p.left, p.sampleRate, (size_t) p.samples (c.silentAfterBypassUntil + 0.05),
                                                       (size_t) p.samples (c.silentAfterBypassUntil + 0.3));
                EXPECT_NEAR (hz, noteHz (c.thenPlays), noteHz (c.thenPlays) * 0.01);
            }
        }
    }
}

TEST (BypassedNotes, OneVoiceFallsBackToTheKeyStillHeld)
{
    // Two keys on one voice: letting the newer go while bypassed hands the voice back to the
    // older, which is what sounds once the bypass ends.
    Player p;
    p.cleanSine();
    p.noteOn (p.samples (0.3), 48);
    p.noteOn (p.samples (0.5), 60);
    p.noteOff (p.samples (1.5), 60);
    play (p, true);

    EXPECT_EQ (p.engine().currentVoiceNote(), 48);
    const auto hz = zeroCrossingFrequency (p.left, p.sampleRate, (size_t) p.samples (2.01), (size_t) p.samples (3.0));
    EXPECT_NEAR (hz, noteHz (48), noteHz (48) * 0.01);
    EXPECT_LE (stepsDuring (p, 2.0, 2.01), 1.5f * stepsDuring (p, 2.05, 3.0));
}

TEST (BypassedNotes, WheelsMovedWhileBypassedAreWhereTheyWereLeft)
{
    // Pitch bent up before the bypass and let back to the centre during it: the held note plays
    // at its own pitch again.
    Player p;
    p.cleanSine();
    p.noteOn (p.samples (0.3), 48);
    p.at (p.samples (0.4), juce::MidiMessage::pitchWheel (1, 16383));
    p.at (p.samples (1.5), juce::MidiMessage::pitchWheel (1, 8192));
    play (p, true);

    const auto hz = zeroCrossingFrequency (p.left, p.sampleRate, (size_t) p.samples (2.01), (size_t) p.samples (3.0));
    EXPECT_NEAR (hz, noteHz (48), noteHz (48) * 0.01);
}

//==============================================================================
// The timeline of the report from Ardour (its bypass button is the plug-in's bypass): note 48 on at
// 0.3 s, bypassed at 1.0 s, enabled at 2.0 s; the key let go at 1.5 s (during the bypass), at
// 0.9 s (its release and the reverb still ringing when the bypass starts), or held until 3.0 s.
// With a short release (init clean) and a long one with a reverb (the "celestial" pad).

void playTimeline (Player& p, const char* sound, double noteOffSeconds, bool bypass)
{
    loadFactorySound (p, sound);
    p.noteOn (p.samples (0.3), 48);
    p.noteOff (p.samples (noteOffSeconds), 48);
    play (p, bypass);
}

TEST (BypassEnd, NothingLetGoSoundsFromTheFirstSampleAfterTheBypass)
{
    for (const auto* sound : { "init_clean.xml", "pad_celestial.xml" })
    {
        for (const double noteOff : { 1.5, 0.9 })
        {
            SCOPED_TRACE (juce::String (sound) + ", key let go at " + juce::String (noteOff) + " s");
            Player p;
            playTimeline (p, sound, noteOff, true);

            EXPECT_GT (levelDb (p, 0.5, 0.9), -40.0); // it sounded before
            EXPECT_EQ (peak (p.left, (size_t) p.samples (1.006), (size_t) p.samples (2.0)), 0.0f);

            // From the first sample after the bypass: nothing, not even the reverb's tail.
            const auto first = (size_t) p.samples (2.0);
            EXPECT_EQ (p.left[first], 0.0f);
            EXPECT_EQ (p.right[first], 0.0f);
            EXPECT_LT (peakDbFrom (p, 2.0), -120.0);
            EXPECT_EQ (p.engine().soundingVoiceCount(), 0);
        }
    }
}

TEST (BypassEnd, AKeyHeldThroughTheBypassComesBackRisingWithoutAStep)
{
    for (const auto* sound : { "init_clean.xml", "pad_celestial.xml" })
    {
        SCOPED_TRACE (sound);
        Player p;
        playTimeline (p, sound, 3.0, true);

        // It comes back at once (the first 10 ms hold the rise) and stays.
        EXPECT_GT (levelDb (p, 2.01, 2.5), -40.0);
        EXPECT_GT (levelDb (p, 2.0, 2.01), levelDb (p, 2.01, 2.5) - 20.0);

        // The first sample is near silence and no change in the first 10 ms is larger than the
        // sound's own ordinary change from one sample to the next once it has risen.
        const auto first = (size_t) p.samples (2.0);
        const auto ordinary = stepsDuring (p, 2.01, 2.5);
        ASSERT_GT (ordinary, 0.0f);
        EXPECT_LT (std::abs (p.left[first]), 0.05f * ordinary);
        EXPECT_LT (std::abs (p.right[first]), 0.05f * ordinary);
        EXPECT_LE (stepsDuring (p, 2.0, 2.01), 1.25f * ordinary);
    }
}

TEST (BypassEnd, AFadingResetRunningWhenTheBypassStartsEndsThere)
{
    // Its fall has nothing left to fade: it is over (as the preview waiting for it is told), and
    // what was playing does not come back.
    Player p;
    p.noteOn (0, 48);
    p.renderSeconds (0.5);
    const auto fades = p.processor.getFinishedFades();
    p.processor.queueFadingReset();
    p.block (64); // the fall takes 5 ms: 240 samples
    EXPECT_EQ (p.processor.getFinishedFades(), fades);

    p.bypassed = true;
    p.block (512);
    EXPECT_EQ (p.processor.getFinishedFades(), fades + 1);
    p.bypassed = false;
    const auto first = p.left.size();
    p.renderSeconds (0.5);
    EXPECT_EQ (peak (p.left, first), 0.0f);
    EXPECT_EQ (p.processor.getFinishedFades(), fades + 1);
}

//==============================================================================
// Entering a bypass, measured from its first sample (1.0 s): the sound falls over 5 ms instead of
// stopping at once, with no change from one sample to the next larger than the sound's own, and is
// silent after it; with a key held on one voice, on a pad with a reverb, and with the arpeggiator
// and the sequencer running.

struct Running
{
    const char* name;
    std::function<void (Player&)> setUp;
};

const Running running[] = {
    { "init clean", [] (Player& p) { loadFactorySound (p, "init_clean.xml"); p.noteOn (p.samples (0.3), 48); } },
    { "celestial pad", [] (Player& p) { loadFactorySound (p, "pad_celestial.xml"); p.noteOn (p.samples (0.3), 48); } },
    { "arpeggiator",
      [] (Player& p)
      {
          p.set ("performMode", 2.0f);
          p.set ("arpGate", 1.0f);
          p.noteOn (p.samples (0.3), 48);
          p.noteOn (p.samples (0.3), 60);
      } },
    { "sequencer",
      [] (Player& p)
      {
          playsAPattern (p);
          p.noteOn (p.samples (0.3), 48);
      } },
};

TEST (BypassStart, TheSoundFallsOverAFewMillisecondsWithoutAStep)
{
    for (const auto& r : running)
    {
        SCOPED_TRACE (r.name);
        Player p;
        r.setUp (p);
        play (p, true);

        // The sound's own largest change from one sample to the next, just before the bypass; the
        // first millisecond of the bypass (the change into its first sample included) stays within
        // it, and still sounds.
        const auto ordinary = stepsDuring (p, 0.5, 1.0);
        ASSERT_GT (ordinary, 0.0f);
        EXPECT_LE (stepsDuring (p, 1.0, 1.001), 1.25f * ordinary);
        EXPECT_GT (levelDb (p, 1.0, 1.001), levelDb (p, 0.99, 1.0) - 6.0);

        // Silent once fallen: no more than 5 ms.
        EXPECT_GT (levelDb (p, 1.0, 1.005), -60.0);
        EXPECT_EQ (std::max (peak (p.left, (size_t) p.samples (1.005), (size_t) p.samples (2.0)),
                             peak (p.right, (size_t) p.samples (1.005), (size_t) p.samples (2.0))),
                   0.0f);
    }
}

TEST (BypassStart, ToggledFastItStepsNowhere)
{
    // Bypassed and played again in turns for a second from 1.0 s, in blocks of each turn's
    // length: 10 ms each (every fall ends in silence before the rise), 2 ms each (every fall
    // interrupted by the rise, which goes on from where the fall got to), 4 ms bypassed and 2 ms
    // played (every rise interrupted by the fall, which goes on from where the rise got to). No
    // change from one sample to the next is larger than the sound's own over the same second,
    // played without a bypass.
    struct Turns
    {
        double bypassedMs, playedMs;
    };
    for (const auto& r : running)
    {
        for (const auto turns : { Turns { 10.0, 10.0 }, Turns { 2.0, 2.0 }, Turns { 4.0, 2.0 } })
        {
            SCOPED_TRACE (juce::String (r.name) + ", bypassed " + juce::String (turns.bypassedMs) + " ms, played "
                          + juce::String (turns.playedMs) + " ms in turns");
            Player p, unbypassed;
            for (auto* player : { &p, &unbypassed })
            {
                r.setUp (*player);
                player->renderSeconds (1.0);
                const auto end = player->now + player->samples (1.0);
                for (bool bypassedTurn = true; player->now < end; bypassedTurn = ! bypassedTurn)
                {
                    player->bypassed = player == &p && bypassedTurn;
                    player->block ((int) player->samples ((bypassedTurn ? turns.bypassedMs : turns.playedMs) / 1000.0));
                }
                player->bypassed = false;
                player->renderSeconds (1.0);
            }

            const auto ordinary = stepsDuring (unbypassed, 1.0, 2.0);
            ASSERT_GT (ordinary, 0.0f);
            EXPECT_LE (stepsDuring (p, 1.0, 2.0), 1.25f * ordinary);
        }
    }
}

TEST (BypassEnd, DISABLED_FiguresFromTheFirstSampleAfterTheBypass)
{
    // Not a check: the figures a report quotes, measured from the first sample after the bypass
    // (run with --gtest_also_run_disabled_tests).
    for (const auto* sound : { "init_clean.xml", "pad_celestial.xml" })
    {
        for (const bool held : { false, true })
        {
            for (const bool bypass : { true, false })
            {
                Player p;
                playTimeline (p, sound, held ? 3.0 : 1.5, bypass);
                p.renderSeconds (5.0);
                const auto first = (size_t) p.samples (2.0);
                std::printf ("%-18s %-9s %-8s first sample %+.4f, peak from 2.0 s %7.1f dBFS, largest step in 10 ms %.4f "
                             "(then %.4f), -100 dBFS for good at %.3f s, level 3.0-5.0 s %6.1f dB, largest step in the bypass's first ms %.4f "
                             "(before it %.4f)\n",
                             sound, held ? "held" : "let go", bypass ? "bypass" : "no", (double) p.left[first],
                             peakDbFrom (p, 2.0), (double) stepsDuring (p, 2.0, 2.01), (double) stepsDuring (p, 2.01, 2.5),
                             endOfSound (p), levelDb (p, 3.0, 5.0), (double) stepsDuring (p, 1.0, 1.001), (double) stepsDuring (p, 0.5, 1.0));
            }
        }
    }
}
} // namespace
