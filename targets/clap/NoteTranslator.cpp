/*
 * Turns CLAP note events and raw MIDI into MIDI messages for the processor, keeping a 128-bit set
 * of sounding keys for each of the 16 channels. Note-ons and raw MIDI mark keys in that set, so a
 * later note-off or choke whose channel or key is the wildcard -1 emits note-offs only for keys
 * still held. Channels are 0 to 15 here and 1 to 16 in the MIDI messages built.
 */
#include "targets/clap/NoteTranslator.h"

namespace vantrel::clap
{
namespace
{
// Note events are accepted on port 0 or -1; addMidi accepts only port 0.
bool isOurPort (int portIndex) noexcept { return portIndex == 0 || portIndex == -1; }

// A velocity of 0.003 becomes round(0.381) = 0, then is raised to the minimum, so 1 for a note-on
// and 0 for a note-off.
juce::uint8 midiVelocity (double velocity, int minimum) noexcept
{
    const auto v = juce::roundToInt (juce::jlimit (0.0, 1.0, velocity) * 127.0);
    return static_cast<juce::uint8> (juce::jlimit (minimum, 127, v));
}

// Status 0x80 to 0xBF and 0xE0 to 0xEF take 3 bytes, and 0xC0 to 0xDF take 2. Data bytes below
// 0x80 and system bytes from 0xF0 give 0, which addMidi rejects.
int midiMessageLength (juce::uint8 status) noexcept
{
    if (status < 0x80)
        return 0;
    if (status < 0xC0 || (status >= 0xE0 && status < 0xF0))
        return 3;
    if (status < 0xE0)
        return 2;
    return 0; // system messages carry nothing the synthesizer plays
}
} // namespace

void NoteTranslator::clear() noexcept
{
    for (auto& keys : sounding)
        keys.reset();
}

// Channel -1 covers all 16 channels. Key -1 releases only the keys marked sounding, so a channel
// with none emits nothing.
void NoteTranslator::noteOffFor (int channel, int key, juce::uint8 velocity, juce::MidiBuffer& midi, int sampleOffset)
{
    const int firstChannel = channel < 0 ? 0 : channel;
    const int lastChannel = channel < 0 ? 15 : channel;

    for (int ch = firstChannel; ch <= lastChannel; ++ch)
    {
        if (key >= 0)
        {
            // An explicit key is released even when it was not seen starting: it costs nothing.
            midi.addEvent (juce::MidiMessage::noteOff (ch + 1, key, velocity), sampleOffset);
            sounding[(size_t) ch].reset ((size_t) key);
            continue;
        }

        auto& keys = sounding[(size_t) ch];
        if (keys.none())
            continue;

        for (int k = 0; k < 128; ++k)
            if (keys.test ((size_t) k))
                midi.addEvent (juce::MidiMessage::noteOff (ch + 1, k, velocity), sampleOffset);
        keys.reset();
    }
}

bool NoteTranslator::addNote (const EventNote& note, juce::MidiBuffer& midi, int sampleOffset)
{
    if (! isOurPort (note.portIndex) || note.channel < -1 || note.channel > 15 || note.key < -1 || note.key > 127)
        return false;

    switch (note.header.type)
    {
        case eventNoteOn:
            // A note-on needs a concrete channel and key, so wildcards are rejected here.
            if (note.channel < 0 || note.key < 0)
                return false;
            // A note-on always sounds: the quietest one is velocity 1, never a MIDI note-off.
            midi.addEvent (juce::MidiMessage::noteOn (note.channel + 1, note.key, midiVelocity (note.velocity, 1)), sampleOffset);
            sounding[(size_t) note.channel].set ((size_t) note.key);
            return true;

        case eventNoteOff:
            noteOffFor (note.channel, note.key, midiVelocity (note.velocity, 0), midi, sampleOffset);
            return true;

        case eventNoteChoke:
            // Only a choke with both wildcards sends all sound off, and only on MIDI channel 1. A
            // partial wildcard becomes note-offs with velocity 0.
            if (note.channel < 0 && note.key < 0)
            {
                // Everything stops at once: all sound off cuts the voices without their release.
                midi.addEvent (juce::MidiMessage::allSoundOff (1), sampleOffset);
                clear();
            }
            else
            {
                noteOffFor (note.channel, note.key, 0, midi, sampleOffset);
            }
            return true;

        default:
            return false;
    }
}

bool NoteTranslator::addMidi (const EventMidi& event, juce::MidiBuffer& midi, int sampleOffset)
{
    if (event.portIndex != 0)
        return false;

    const auto length = midiMessageLength (event.data[0]);
    if (length == 0)
        return false;

    // Data bytes are 7-bit; a host that sets the top bit gets it masked rather than misread.
    const juce::uint8 bytes[3] { event.data[0], static_cast<juce::uint8> (event.data[1] & 0x7F),
                                 static_cast<juce::uint8> (event.data[2] & 0x7F) };
    const juce::MidiMessage message (bytes, length, 0.0);
    // The channel comes from the status byte's low nibble, so indexing the key sets stays within 0
    // to 15.
    const int channel = message.getChannel() - 1;

    // A note-on with velocity 0 (for example 0x90 0x3C 0x00) fails isNoteOn but passes isNoteOff,
    // so it clears key 60.
    if (message.isNoteOn())
        sounding[(size_t) channel].set ((size_t) message.getNoteNumber());
    else if (message.isNoteOff())
        sounding[(size_t) channel].reset ((size_t) message.getNoteNumber());
    else if (message.isAllNotesOff() || message.isAllSoundOff())
        sounding[(size_t) channel].reset();

    midi.addEvent (message, sampleOffset);
    return true;
}
} // namespace vantrel::clap
