// MIDI that reaches the instance while the host bypasses it: keys let go and notes ended there are
// let go for good, so playing again sounds only what is still held; keys pressed there start
// nothing.

#include "PlayTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using namespace play_test;

double levelDb (const Player& p, double fromSeconds, double toSeconds)
{
    return toDb (rms (p.left, (size_t) p.samples (fromSeconds), (size_t) p.samples (toSeconds)));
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

struct Case
{
    const char* name;
    std::function<void (Player&)> setUp;
    bool soundsWithoutBypass, soundsAfterBypass, heldBefore = true;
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
                EXPECT_LT (levelDb (p, 1.0, 2.0), -200.0); // the bypass itself is silent

            // Whatever tail a note let go leaves has run out a second after the bypass ends.
            const auto after = levelDb (p, 3.0, 5.0);
            if (bypass ? c.soundsAfterBypass : c.soundsWithoutBypass)
                EXPECT_GT (after, -40.0);
            else
                EXPECT_LT (after, -120.0);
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
    const auto hz = zeroCrossingFrequency (p.left, p.sampleRate, (size_t) p.samples (3.0), (size_t) p.samples (4.0));
    EXPECT_NEAR (hz, noteHz (48), noteHz (48) * 0.01);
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

    const auto hz = zeroCrossingFrequency (p.left, p.sampleRate, (size_t) p.samples (3.0), (size_t) p.samples (4.0));
    EXPECT_NEAR (hz, noteHz (48), noteHz (48) * 0.01);
}
} // namespace
