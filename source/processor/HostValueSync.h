#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "processor/Vst3EditLine.h"

#include <atomic>
#include <memory>
#include <vector>

namespace vantrel
{
/** Keeps the host holding the values that play when a whole sound replaces them.

    One place writes a whole sound: a SoundWrite (a program, a preset, a preview's swap and its
    end, a compare recall, a restored state). The audio thread takes it one way: a block that
    starts while a sound is half written leaves it alone, and what the host sent in that block
    gives way to the sound when the write ends. The host is told one way: by the call that wrote
    the sound, on the calling thread, before it returns.

    How the host hears of a value depends on the thread it moved on. On the VST3 wrapper's message
    thread (a host calling from its user-interface thread with the editor open) the wrapper tells
    the host every change as an edit. On any other thread the wrapper only keeps the latest value
    of each parameter to report at the end of the next process call, and many hosts keep the
    controls they save and automate from edits alone (Ardour does): there each value a replacement
    moved is also sent through the host's own line (Vst3EditLine), from the host's call, on the
    host's thread. Nothing is ever sent from another thread, and nothing is held back for later,
    so nothing stale can reach the host's queue after the host has moved on, and every value the
    host sends afterwards is its own and stands.

    Hosts send what they are told back, and four of the wrapper's ways need help:
    - A host replays the plug-in's own values in its next cycle (every edit it was told, each
      report it took), and one that keeps only so many changes a cycle (Ardour 7.3 keeps 512)
      drops the newest of a run of replacements faster than its cycles and replays the older ones
      it kept. Until the next block, a value the host sends that the plug-in itself told since the
      last block, but not the last it told for that parameter, is the host replaying the
      plug-in's past: the last value told is put back and reported. A user's edit inside that
      cycle to exactly such a value is taken for one too.
    - A value left to be reported outlives a value the host sends of its own before that report
      (a user's edit, automation): the wrapper applies the host's value without replacing the one
      it is about to report, so a host that follows reports would take the replaced sound's value
      back. The next block reports the host's own value instead, and the replaced sound's value the
      host then sends back is its replay. A parameter flush (a process call with no samples, which
      the wrapper answers without calling the processor) reports the replaced sound's value
      after the host's own all the same; the host's value is seen as the wrapper applies it and
      stands the same way.
    - Where no edit reaches the host (no handler of its own was passed on to the plug-in, or
      outside VST3), the host learns of a replacement only from the report at the end of the next
      block, and until then holds, and may send back in that block, the value it had before (read
      from the controller after a restore, say, or reported earlier). In that one block such a
      value is the host's old view, not its choice: the replacement's value is put back. A user's
      edit in that cycle to exactly the value the parameter had before is taken for it too.
    - A restore tells the host nothing by itself (the wrapper passes nothing on while it restores),
      so a value an earlier replacement left to be reported, or the host still has queued, could
      come back over the restored one. So the restore's values go out at the first call after it
      in which the wrapper passes changes on again (the controller reading the current program as
      it takes the restored state, a program change, or the next block), for every parameter a
      replacement ever moved. */
class HostValueSync : private juce::AudioProcessorParameter::Listener
{
public:
    HostValueSync() = default;
    ~HostValueSync() override;

    /** Takes the parameters in layout order and the host's edit line; both must outlive this. */
    void attach (const std::vector<juce::RangedAudioParameter*>& parameters, Vst3EditLine& hostEdits);

    /** Any writing of a whole sound into the parameters, for as long as this lives: a block that
        starts meanwhile settles nothing, and once the outermost write ends the sound written
        stands whole, whatever the host sent meanwhile, and (tellsHost) the host is told each
        value put back through its line; a restore's values reach the host otherwise (settle).
        Nests. Any thread but the audio thread. */
    class SoundWrite
    {
    public:
        explicit SoundWrite (HostValueSync& s, bool tellsHost = true) noexcept : sync (s) { sync.writeStarting (tellsHost); }
        ~SoundWrite() { sync.writeEnded(); }

    private:
        HostValueSync& sync;
        JUCE_DECLARE_NON_COPYABLE (SoundWrite)
    };

    /** A whole sound (a program, a preset, a compare recall, a preview's swap and its end)
        replacing the parameters' values, for as long as this lives; as it ends the host is told
        every value it moved. Any thread but the audio thread. */
    class Replacement
    {
    public:
        explicit Replacement (HostValueSync& s) noexcept : sync (s), writing (s) { sync.soundReplacing(); }
        ~Replacement() { sync.soundReplaced(); }

    private:
        HostValueSync& sync;
        // Outlives the telling in soundReplaced: the values told are the whole sound's.
        SoundWrite writing;
        JUCE_DECLARE_NON_COPYABLE (Replacement)
    };

    /** The writer of a whole sound has set the parameter at this position to this value: the
        sound's, which stands once the write ends. Only inside a SoundWrite, as each value is set
        (its listeners may be told later, by which time a block may have moved it). */
    void soundValue (size_t index, float value01) noexcept;

    /** A saved state has replaced the values; the wrapper has passed nothing on. */
    void stateRestored() noexcept;
    /** A host's call in which the wrapper passes changes on again: the first after a restore
        tells the host the restored values. Never on the audio thread. */
    void settle() noexcept;

    /** True once after a restore, at the first program change before any block: that one comes
        from a host reopening a session, never from a user who has heard the restored sound. */
    bool takeReopeningProgram() noexcept { return reopening.exchange (false); }

    /** Audio thread, at the start of every block, bypassed or not, of any length, after the
        wrapper has applied the host's changes; never waits. A block that starts while a whole
        sound is being written settles nothing (the next one does). Otherwise, the first block
        after a restore that no call has told yet tells it (as values to report); the first block
        after a replacement puts back what the host replayed of the plug-in's past and reports the
        values the host sent of its own in place of those the replacement left to be reported. */
    void blockStarting() noexcept;

    /** Values told to the host since the last block that are kept per parameter to recognise
        the host's replay of them; a run of more replacements than this in one cycle keeps the
        newest. */
    static constexpr int toldKept = 64;

private:
    enum Phase : int { idle, restored };

    /** The gate between writers of a whole sound (any number, counted) and the audio thread's
        settling (-1), which only ever tries it. */
    void enterAsWriter() noexcept;
    void leaveAsWriter() noexcept { gate.fetch_sub (1); }
    bool tryEnterAsBlock() noexcept;
    void leaveAsBlock() noexcept { gate.store (0); }

    void writeStarting (bool tellsHost) noexcept;
    void writeEnded() noexcept;
    /** Every parameter that something other than the writer moved since the write started
        takes the sound's value again, told to the host through its line when tell is set. */
    void putSoundBack (bool tell) noexcept;

    void soundReplacing() noexcept;
    void soundReplaced() noexcept;

    /** Tells the host the value of every parameter a replacement ever moved: the sound's, inside
        a write; fromBlock, on the audio thread, what plays, where only the wrapper's report may
        carry it. */
    void tellMovedValues (bool fromBlock) noexcept;

    /** This value was passed on to the host for the parameter at this position: it is the last
        told, and one the host may replay until the next block. */
    void passOn (size_t index, float value01) noexcept;
    /** True when the host sending this value now is its replay of the plug-in's past: a value
        told since the last block but not the last, or (the host told only by a report still to
        come) the value it held before. */
    bool isReplay (size_t index, float value01) const noexcept;

    /** Every change of a parameter's value: one the wrapper applied for the host (a block's or a
        flush's input, the controller's value) between blocks, while nothing of ours writes, is
        judged here, as it comes. */
    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int, bool) override {}

    const std::vector<juce::RangedAudioParameter*>* parameterList = nullptr;
    Vst3EditLine* editLine = nullptr;
    size_t count = 0;
    // Per parameter: the value last passed on to the host, whether a replacement ever moved it,
    // and whether one passed it on since the last block.
    std::unique_ptr<std::atomic<float>[]> passedOn01;
    std::unique_ptr<std::atomic<bool>[]> moved;
    std::unique_ptr<std::atomic<bool>[]> passedSinceBlock;
    std::atomic<bool> anyPassedSinceBlock { false };
    // Per parameter: whether a replacement since the last block reached the host only as a value
    // to report, and the value it had passed on before the first such replacement.
    std::unique_ptr<std::atomic<bool>[]> reportedOnly;
    std::unique_ptr<std::atomic<float>[]> heldBefore01;
    // Per parameter, while a whole sound is written: its value in that sound (what a writer last
    // gave it, else what it had when the write started).
    std::unique_ptr<std::atomic<float>[]> sound01;
    // Per parameter, since the last block: the values told (toldKept a parameter, a ring), how
    // many, and whether the host sent a value of its own that stands.
    std::unique_ptr<std::atomic<float>[]> told01;
    std::unique_ptr<std::atomic<int>[]> toldCount;
    std::unique_ptr<std::atomic<bool>[]> hostsOwn;
    std::atomic<bool> anyHostsOwn { false };
    // The position in layout order of each of the processor's parameters, by its index there.
    std::vector<int> positionOfIndex;
    std::atomic<int> gate { 0 };
    std::atomic<int> writeDepth { 0 };
    std::atomic<bool> writeTellsHost { true };
    std::atomic<int> phase { idle };
    std::atomic<bool> reopening { false };
};
} // namespace vantrel
