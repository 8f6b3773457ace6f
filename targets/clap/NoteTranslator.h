#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include "targets/clap/ClapAbi.h"

#include <array>
#include <bitset>

namespace vantrel::clap
{
/** Turns the host's note events (CLAP notes and raw MIDI on the one note port) into the MIDI that
    the processor plays, keeping track of sounding keys so that note-offs and chokes with a
    wildcard key or channel (-1) reach every key they name. Audio thread only; allocates nothing
    beyond the MIDI buffer's reserved space. */
class NoteTranslator
{
public:
    /** Forgets every sounding key (activation, reset). */
    void clear() noexcept;

    /** Adds the MIDI for one CLAP note-on, note-off or note-choke at the sample offset. Returns
        false for events that are not meant for this plug-in's note port. */
    bool addNote (const EventNote& note, juce::MidiBuffer& midi, int sampleOffset);

    /** Adds one raw MIDI event at the sample offset. */
    bool addMidi (const EventMidi& event, juce::MidiBuffer& midi, int sampleOffset);

private:
    void noteOffFor (int channel, int key, juce::uint8 velocity, juce::MidiBuffer& midi, int sampleOffset);

    std::array<std::bitset<128>, 16> sounding {};
};
} // namespace vantrel::clap
