// The CLAP layer's transport and note translation, built into the test on their own (they hold no
// state of the plug-in), so their rules are checked without depending on what the engine sounds.

#include <gtest/gtest.h>

#include "targets/clap/ClapPlayHead.cpp"
#include "targets/clap/NoteTranslator.cpp"

#include <set>
#include <utility>

namespace vantrel::test
{
namespace
{
// Builds a transport event from plain units: tempo stays in beats per minute, while beats and
// seconds are scaled by their fixed-point factors and truncated. Bar start (beat 4), bar number 1,
// loop 8 to 16 and 7/8 are fixed values, so each field can be checked after the conversion back.
clap::EventTransport transportAt (double tempo, double beats, double seconds, std::uint32_t flags)
{
    clap::EventTransport t {};
    // Header fields in order: size, time 0, the core event space, the transport type, flags 0.
    t.header = { sizeof (clap::EventTransport), 0, clap::coreEventSpaceId, clap::eventTransport, 0 };
    t.flags = flags;
    t.tempo = tempo;
    t.songPosBeats = static_cast<clap::BeatTime> (beats * double (clap::beatTimeFactor));
    t.songPosSeconds = static_cast<clap::SecTime> (seconds * double (clap::secTimeFactor));
    t.barStart = static_cast<clap::BeatTime> (4 * clap::beatTimeFactor);
    t.barNumber = 1;
    t.loopStartBeats = static_cast<clap::BeatTime> (8 * clap::beatTimeFactor);
    t.loopEndBeats = static_cast<clap::BeatTime> (16 * clap::beatTimeFactor);
    t.timeSigNumerator = 7;
    t.timeSigDenominator = 8;
    return t;
}

// Builds a note event whose noteId is -1, so only port, channel and key identify it; a key or
// channel of -1 is what the cases below use as a wildcard.
clap::EventNote note (std::uint16_t type, int key, int channel, double velocity = 0.5, int port = 0)
{
    clap::EventNote e {};
    e.header = { sizeof (clap::EventNote), 0, clap::coreEventSpaceId, type, 0 };
    e.noteId = -1;
    e.portIndex = static_cast<std::int16_t> (port);
    e.channel = static_cast<std::int16_t> (channel);
    e.key = static_cast<std::int16_t> (key);
    e.velocity = velocity;
    return e;
}

/** The (channel, key) pairs of the note-offs in a MIDI buffer. */
std::set<std::pair<int, int>> noteOffsIn (const juce::MidiBuffer& midi)
{
    // Channels are stored 0-based (the MIDI channel minus 1) to match the CLAP channel numbers in
    // the expected sets; the set collapses duplicate note-offs.
    std::set<std::pair<int, int>> offs;
    for (const auto m : midi)
        if (m.getMessage().isNoteOff())
            offs.insert ({ m.getMessage().getChannel() - 1, m.getMessage().getNoteNumber() });
    return offs;
}
} // namespace

// Without a transport pointer the play head gives no position at all, not an empty one.
TEST (ClapPlayHead, NoTransportMeansNoPosition)
{
    clap::ClapPlayHead head;
    head.beginBlock (nullptr, 48000.0);
    EXPECT_FALSE (head.getPosition().hasValue());
}

TEST (ClapPlayHead, ConvertsTheFixedPointTransportAndAdvancesItThroughTheBlock)
{
    using Flags = clap::TransportFlags;
    const auto all = Flags::transportHasTempo | Flags::transportHasBeatsTimeline | Flags::transportHasSecondsTimeline
                     | Flags::transportHasTimeSignature | Flags::transportIsPlaying | Flags::transportIsLoopActive;
    const auto t = transportAt (90.0, 2.5, 10.0, all);

    clap::ClapPlayHead head;
    // The sample rate passed here turns seconds into samples: 10 s at 48000 Hz is the 480000
    // checked below.
    head.beginBlock (&t, 48000.0);

    auto pos = head.getPosition();
    ASSERT_TRUE (pos.hasValue());
    EXPECT_TRUE (pos->getIsPlaying());
    EXPECT_TRUE (pos->getIsLooping());
    EXPECT_DOUBLE_EQ (*pos->getBpm(), 90.0);
    EXPECT_DOUBLE_EQ (*pos->getPpqPosition(), 2.5);
    EXPECT_DOUBLE_EQ (*pos->getPpqPositionOfLastBarStart(), 4.0);
    EXPECT_EQ (*pos->getBarCount(), 1);
    EXPECT_DOUBLE_EQ (*pos->getTimeInSeconds(), 10.0);
    EXPECT_EQ (*pos->getTimeInSamples(), 480000);
    EXPECT_EQ (pos->getTimeSignature()->numerator, 7);
    EXPECT_EQ (pos->getTimeSignature()->denominator, 8);
    EXPECT_DOUBLE_EQ (pos->getLoopPoints()->ppqStart, 8.0);
    EXPECT_DOUBLE_EQ (pos->getLoopPoints()->ppqEnd, 16.0);

    // A sub-block 4800 samples in, at 90 beats per minute: 0.1 s and 0.15 beats later.
    head.setSampleOffset (4800);
    // 4800 samples at 48000 Hz is 0.1 s; at 90 bpm that is 0.1 × 1.5 = 0.15 beats, so 2.5 becomes
    // 2.65, 10.0 becomes 10.1 and 480000 becomes 484800.
    pos = head.getPosition();
    EXPECT_NEAR (*pos->getPpqPosition(), 2.65, 1.0e-9);
    EXPECT_NEAR (*pos->getTimeInSeconds(), 10.1, 1.0e-9);
    EXPECT_EQ (*pos->getTimeInSamples(), 484800);

    // A stopped transport stays where it is; a transport event inside the block takes over.
    const auto stopped = transportAt (90.0, 2.5, 10.0, all & ~Flags::transportIsPlaying);
    head.beginBlock (&stopped, 48000.0);
    head.setSampleOffset (4800);
    EXPECT_DOUBLE_EQ (*head.getPosition()->getPpqPosition(), 2.5);
    EXPECT_FALSE (head.getPosition()->getIsPlaying());

    const auto later = transportAt (120.0, 6.0, 12.0, all);
    // The new transport applies from offset 4800, so offset 7200 is 2400 samples past it: 0.05 s
    // at 120 bpm is 0.1 beat, giving 6.0 + 0.1 = 6.1.
    head.updateTransport (later, 4800);
    head.setSampleOffset (4800 + 2400);
    EXPECT_NEAR (*head.getPosition()->getPpqPosition(), 6.1, 1.0e-9);
    EXPECT_DOUBLE_EQ (*head.getPosition()->getBpm(), 120.0);
}

TEST (ClapPlayHead, ReportsOnlyWhatTheHostFlagged)
{
    // The event still carries beats, seconds and a time signature, but only the tempo flag is set,
    // so everything else must read as absent and playing as false.
    const auto tempoOnly = transportAt (140.0, 3.0, 1.0, clap::transportHasTempo);
    clap::ClapPlayHead head;
    head.beginBlock (&tempoOnly, 44100.0);
    const auto pos = head.getPosition();
    ASSERT_TRUE (pos.hasValue());
    EXPECT_DOUBLE_EQ (*pos->getBpm(), 140.0);
    EXPECT_FALSE (pos->getPpqPosition().hasValue());
    EXPECT_FALSE (pos->getTimeInSeconds().hasValue());
    EXPECT_FALSE (pos->getTimeSignature().hasValue());
    EXPECT_FALSE (pos->getIsPlaying());
}

TEST (ClapNoteTranslator, NotesBecomeMidiWithVelocityAndChannel)
{
    clap::NoteTranslator translator;
    juce::MidiBuffer midi;

    // CLAP channel 2 becomes MIDI channel 3, and velocity 0.8 gives 0.8 × 127 = 101.6, read back
    // as 102.
    EXPECT_TRUE (translator.addNote (note (clap::eventNoteOn, 60, 2, 0.8), midi, 5));
    // 0.0001 must come out as velocity 1, not 0, because a note-on of velocity 0 would read as a
    // note-off.
    EXPECT_TRUE (translator.addNote (note (clap::eventNoteOn, 61, 0, 0.0001), midi, 6)); // still a note-on
    // Each rejected event returns false and adds nothing, so the buffer ends with exactly the two
    // accepted note-ons.
    EXPECT_FALSE (translator.addNote (note (clap::eventNoteOn, -1, 0), midi, 7)); // a note-on names its key
    EXPECT_FALSE (translator.addNote (note (clap::eventNoteOn, 60, 0, 0.5, 1), midi, 7)); // not our port
    EXPECT_FALSE (translator.addNote (note (clap::eventNoteOn, 128, 0), midi, 7));

    std::vector<juce::MidiMessage> messages;
    std::vector<int> positions;
    for (const auto m : midi)
    {
        messages.push_back (m.getMessage());
        positions.push_back (m.samplePosition);
    }
    ASSERT_EQ (messages.size(), 2u);
    EXPECT_TRUE (messages[0].isNoteOn());
    EXPECT_EQ (messages[0].getChannel(), 3);
    EXPECT_EQ (messages[0].getNoteNumber(), 60);
    EXPECT_EQ (messages[0].getVelocity(), 102);
    EXPECT_EQ (positions[0], 5);
    EXPECT_TRUE (messages[1].isNoteOn());
    EXPECT_EQ (messages[1].getVelocity(), 1);
}

TEST (ClapNoteTranslator, WildcardOffsAndChokesReachEverySoundingKey)
{
    // One wildcard note-off or choke, applied after three keys are sounding, paired with the
    // (channel, key) note-offs it is expected to produce.
    struct Case
    {
        const char* name;
        std::uint16_t type;
        int key, channel;
        std::set<std::pair<int, int>> released;
    };
    const Case cases[] = {
        { "off, any key on channel 0", clap::eventNoteOff, -1, 0, { { 0, 40 }, { 0, 43 } } },
        { "off, key 43 on any channel", clap::eventNoteOff, 43, -1, {} },
        { "off, everything", clap::eventNoteOff, -1, -1, { { 0, 40 }, { 0, 43 }, { 5, 50 } } },
        { "choke, any key on channel 5", clap::eventNoteChoke, -1, 5, { { 5, 50 } } },
        { "choke, one key", clap::eventNoteChoke, 40, 0, { { 0, 40 } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        clap::NoteTranslator translator;
        juce::MidiBuffer midi;
        // Keys 40 and 43 sound on channel 0 through note events, and key 50 on channel 5 through
        // raw MIDI (status 0x95, channel nibble 5), so the sounding keys are tracked from both
        // paths; the buffer is then cleared so that only the reaction to the case is inspected.
        translator.addNote (note (clap::eventNoteOn, 40, 0), midi, 0);
        translator.addNote (note (clap::eventNoteOn, 43, 0), midi, 0);
        translator.addMidi ({ { sizeof (clap::EventMidi), 0, 0, clap::eventMidi, 0 }, 0, { 0x95, 50, 100 } }, midi, 0);
        midi.clear();

        EXPECT_TRUE (translator.addNote (note (c.type, c.key, c.channel), midi, 0));
        // This case's table entry is empty because its result is checked here instead: one off per
        // channel, including the one that sounds.
        if (c.key == 43 && c.channel == -1)
        {
            // An explicit key on any channel: a note-off on each of the 16 channels.
            EXPECT_EQ (noteOffsIn (midi).size(), 16u);
            EXPECT_EQ (noteOffsIn (midi).count ({ 0, 43 }), 1u);
        }
        else
        {
            EXPECT_EQ (noteOffsIn (midi), c.released);
        }

        // Released keys are forgotten: a second wildcard finds nothing more to release there.
        midi.clear();
        // A second off for any key on the same channel; none of the pairs released the first time
        // may be released again.
        translator.addNote (note (clap::eventNoteOff, -1, c.channel), midi, 0);
        for (const auto& released : c.released)
            EXPECT_EQ (noteOffsIn (midi).count (released), 0u);
    }

    // A choke of everything cuts all voices at once.
    clap::NoteTranslator translator;
    juce::MidiBuffer midi;
    translator.addNote (note (clap::eventNoteOn, 40, 0), midi, 0);
    midi.clear();
    // A choke with both key and channel as wildcards yields a single all-sound-off at the event's
    // sample position instead of an off for each key.
    translator.addNote (note (clap::eventNoteChoke, -1, -1), midi, 9);
    ASSERT_EQ (midi.getNumEvents(), 1);
    EXPECT_TRUE ((*midi.begin()).getMessage().isAllSoundOff());
    EXPECT_EQ ((*midi.begin()).samplePosition, 9);
}

TEST (ClapNoteTranslator, RawMidiPassesWithMaskedDataBytes)
{
    clap::NoteTranslator translator;
    juce::MidiBuffer midi;
    // Builds a raw MIDI event on port 0 unless told otherwise; only port 0 is accepted.
    const auto midiEvent = [] (std::uint8_t s, std::uint8_t a, std::uint8_t b, std::uint16_t port = 0) {
        return clap::EventMidi { { sizeof (clap::EventMidi), 0, 0, clap::eventMidi, 0 }, port, { s, a, b } };
    };

    EXPECT_TRUE (translator.addMidi (midiEvent (0xE0, 0x00, 0x40), midi, 0)); // pitch bend centre
    EXPECT_TRUE (translator.addMidi (midiEvent (0xD0, 0x7F, 0x00), midi, 1)); // channel pressure
    // Data bytes beyond 7 bits are masked: 0xBC becomes 0x3C and 0xFF becomes 0x7F, as checked at
    // the end.
    EXPECT_TRUE (translator.addMidi (midiEvent (0x90, 0xBC, 0xFF), midi, 2)); // bytes beyond 7 bits
    // Both events are refused: 0xF8 carries nothing to play, and 0x40 has its top bit clear, so it
    // has no status byte.
    EXPECT_FALSE (translator.addMidi (midiEvent (0xF8, 0, 0), midi, 3)); // clock: nothing to play
    EXPECT_FALSE (translator.addMidi (midiEvent (0x40, 0, 0), midi, 3)); // no status byte
    EXPECT_FALSE (translator.addMidi (midiEvent (0x90, 60, 100, 2), midi, 3)); // another port

    ASSERT_EQ (midi.getNumEvents(), 3);
    auto it = midi.begin();
    // Pitch bend LSB 0x00 and MSB 0x40 give 0x40 << 7 = 8192, the centre.
    EXPECT_EQ ((*it).getMessage().getPitchWheelValue(), 8192);
    ++it;
    EXPECT_EQ ((*it).getMessage().getChannelPressureValue(), 127);
    ++it;
    EXPECT_EQ ((*it).getMessage().getNoteNumber(), 0x3C);
    EXPECT_EQ ((*it).getMessage().getVelocity(), 0x7F);
}
} // namespace vantrel::test
