#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "processor/Vst3EditLine.h"

#include <atomic>
#include <memory>
#include <vector>

namespace vantrel
{
/** Keeps the host holding the values that play when whole sounds replace them, and leaves
    nothing of a replaced sound with the host once a saved state has been restored.

    A sound replaced as a whole (a program change, a preset load) passes every value it moves on
    to the host, as the VST3 wrapper passes any change: on the wrapper's message thread as an edit
    the host takes as its own and sends back with its next process call; on any other thread as a
    value the wrapper reports at the end of the next process call (the latest one per parameter),
    a parameter flush included, which a host that follows reported values sends back in the call
    after. A value waiting to be reported reaches only a host that follows reported values: one
    that keeps its controls from edits alone (Ardour) must be told it as an edit too, through the
    host's own line (see Vst3EditLine).

    The first replacement since a block sends its edits so, in the same call, on the host's own
    thread: a host takes its component handler's calls there. Later ones before the next block do
    not: a host sets programs faster than it processes (a script, a preset button held down), and
    each program moves dozens of values, so every program telling its own would send the host
    hundreds of edits between two of its cycles, more than a host keeps (Ardour 7.3 keeps 512
    changes between two cycles and drops the newest: the last program's values, then the user's
    own edit or bypass after them). Each parameter they move is owed one edit instead, sent once
    the run of replacements is over: after the next block has started, or after a while with no
    block at all, from the wrapper's message thread through the host's own line, each with the
    value the parameter holds at that moment (the wrapper's report carries the same value to a
    host that follows reports). So a run costs the host at most two edits per parameter, the
    last carrying the value that plays. A parameter for which the host sends a value of its own
    before that (an edit, automation) owes nothing: the host's value stands. Only two values sent
    in the first block after the run are not the host's own: the one the parameter had before
    the run, which the host held and queued before the programs came (it read the controller,
    say, after a restore), and the one the run's first replacement told it, handed back. For
    either the run's value is put back and told; so a user's edit within that cycle to exactly
    such a value is undone, and the host is told. None goes to a host that has deactivated the
    plug-in (see hostDeactivated).

    On the wrapper's message thread (a host that calls from its user-interface thread while the
    editor is open) the wrapper itself tells the host every value of every sound of the run as an
    edit, the moment it is set, and nothing of ours can hold those back. A host that drops the
    newest of them sends back in the first block after the run, for some parameters, a value of
    an earlier sound of the run. Such a value, as the one from before the run, is put back and
    the run's value owed to the host as an edit: the sound plays whole and the host comes to hold
    it. (Its user's own value behind the run, dropped there too, reaches the plug-in all the same
    as the host sets it on the controller.) A value the user sets in that cycle to exactly one
    that the run told is taken for the host's too; it is put back, and the host told.

    A restore tells the host nothing by itself (the wrapper passes no change on while it
    restores), so what an earlier replacement passed on could still bring its values back over the
    restored ones. So the restore's values go the same way, at the first call after it in which
    the wrapper passes changes on again: the controller reading the current program as it takes
    the restored state (the call every host makes straight after a restore), a program change, or
    the next block, whichever comes first. For each parameter a replacement ever moved, the host is
    told the value it holds now: on the message thread an edit newer than the replacement's,
    elsewhere a value that replaces the one waiting to be reported, and an edit through the
    host's own line in the same call (one restore tells each parameter once). After that the host
    holds nothing older, so every value it sends stands. The first block after the restore tells
    the host those parameters once more, from what plays then: a value the host sent in that block
    of its own replaces the one waiting to be reported.

    A block may start at any moment of a replacement or a restore, on the audio thread, while
    the sound is half written. Such a block judges nothing: the replacement holds a gate that the
    block's own settling only tries once and otherwise leaves for the next block, so the two never
    run at once and the audio thread never waits. What the host sends in that block the wrapper
    applies all the same; it is the host's view of the sound being replaced, so once the sound is
    written every parameter that anything but the writer moved meanwhile takes the sound's value
    again (what the write gave it, else what it had before): the sound plays whole, and the host
    is told the sound's values. */
class HostValueSync : private juce::AudioProcessorParameter::Listener,
                      private juce::Timer
{
public:
    HostValueSync() = default;
    ~HostValueSync() override;

    /** Takes the parameters in layout order and the host's edit line; both must outlive this. */
    void attach (const std::vector<juce::RangedAudioParameter*>& parameters, Vst3EditLine& hostEdits);

    /** Any writing of a whole sound into the parameters (a replacement's, a restore's), for as
        long as this lives: blocks meanwhile leave what was passed on for a later block, and once
        the outermost one ends the sound written stands whole, whatever the host sent meanwhile.
        Nests.
        Message thread, or the host's thread that sets programs and restores states. */
    class SoundWrite
    {
    public:
        explicit SoundWrite (HostValueSync& s) noexcept : sync (s) { sync.writeStarting(); }
        ~SoundWrite() { sync.writeEnded(); }

    private:
        HostValueSync& sync;
        JUCE_DECLARE_NON_COPYABLE (SoundWrite)
    };

    //==============================================================================
    // Message thread, or the host's thread that sets programs and restores states.
    /** A whole sound (a program, a preset, a compare recall, a preview's swap and its end)
        replacing the parameters' values, for as long as this lives: every such replacement goes
        through one, so that what it passed on is among what a later restore tells the host. */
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

    /** A host's call that sets values (a state, a program), for as long as this lives, from
        before it waits for the message thread: no owed edit goes meanwhile. Told then, from the
        message thread, it would carry values the call is about to replace, and a host that takes
        calls from other threads in on its own thread later would take it after the call's own. */
    class HostCall
    {
    public:
        explicit HostCall (HostValueSync& s) noexcept : sync (s) { sync.hostCalls.fetch_add (1); }
        ~HostCall() { sync.hostCalls.fetch_sub (1); }

    private:
        HostValueSync& sync;
        JUCE_DECLARE_NON_COPYABLE (HostCall)
    };

    /** A saved state has replaced them; the wrapper has passed nothing on. */
    void stateRestored() noexcept;
    /** A call in which the wrapper passes changes on again: after a restore, the first such call
        tells the host the values that stand. */
    void settle() noexcept;

    /** True once after a restore, at the first program change before any block: that one comes
        from a host reopening a session, never from a user who has heard the restored sound. */
    bool takeReopeningProgram() noexcept { return reopening.exchange (false); }

    //==============================================================================
    /** Audio thread, at the start of every block, bypassed or not, of any length; never waits.
        A block that starts while a whole sound is being written (or a restore told) settles
        nothing; the next block that finds no writer does. Only in the first block that settles
        after a restore does it tell the host values, through the same calls by which the wrapper
        has just delivered the host's own changes in that block; see BlockProcessing.cpp.

        In the first block that settles after values were passed on (by one replacement or
        several in a row, never in the middle of one), for each parameter passed on since the
        block before it, a value the host sent stands, and is what the wrapper reports at the end
        of the block instead of the replaced sound's value, which it would report otherwise; but
        the value the parameter had before those replacements, or one of theirs that reached the
        host as an edit, is the host handing back what it held or was told (see above), and the
        latest value is put back. Marks the run of replacements as over, so that the edits it
        owes may go. */
    void blockStarting() noexcept;

    /** Message thread: sends the edits owed now, whether or not a block came (the timer sends
        them by itself), unless a whole sound is being written. */
    void tellOwedEdits() noexcept;

    /** The host has activated or deactivated the plug-in (the processor's prepareToPlay and
        releaseResources). A host deactivates an instance before it ends it (or never activated
        it), and may by then have let go of what it handles edits with: what is owed waits for an
        activation, and none goes once this returns. */
    void hostActivated();
    void hostDeactivated();

private:
    enum Phase : int { idle, restored, telling, told };

    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int, bool) override {}

    /** The gate between writers of a whole sound (any number, counted) and the audio thread's
        settling (-1), which only ever tries it. */
    void enterAsWriter() noexcept;
    void leaveAsWriter() noexcept { gate.fetch_sub (1); }
    bool tryEnterAsBlock() noexcept;
    void leaveAsBlock() noexcept { gate.store (0); }

    void writeStarting() noexcept;
    void writeEnded() noexcept;
    /** Every parameter that something other than the writer moved since the write started
        takes the sound's value again. */
    void putSoundBack() noexcept;

    /** A whole sound is about to replace the parameters' values. */
    void soundReplacing() noexcept;
    /** The sound has replaced them; the wrapper has passed on each value that moved. */
    void soundReplaced() noexcept;

    /** fromBlock: on the audio thread, where only the wrapper's report may carry a value. */
    void tellHostCurrentValues (bool fromBlock) noexcept;
    /** The first block after values were passed on: see blockStarting. */
    void settleWhatWasPassedOn() noexcept;
    /** Forgets what is owed for parameters whose value the host has replaced with its own. */
    void releaseWhatTheHostSet() noexcept;
    /** A value of a run's sound that the wrapper told the host as an edit. */
    void rememberToldInRun (size_t index, float value01) noexcept;
    bool wasToldInRun (size_t index, float value01) const noexcept;

    void timerCallback() override;

    // The edits owed go at the first tick after a block has started: the shorter the tick, the
    // shorter the moment in which a value the host has queued but not yet sent (an edit made right
    // then) is overtaken by the edit that tells what plays. Without a block they wait this many
    // ticks: a host that does not process (stopped, offline) is told all the same.
    static constexpr int owedTimerMs = 1;
    static constexpr int ticksWithoutBlock = 100;

    const std::vector<juce::RangedAudioParameter*>* parameterList = nullptr;
    Vst3EditLine* editLine = nullptr;
    size_t count = 0;
    // Per parameter: the value last passed on (by a replacement, or told after a restore), and
    // whether a replacement has ever moved it.
    std::unique_ptr<std::atomic<float>[]> passedOn01;
    std::unique_ptr<std::atomic<bool>[]> moved;
    // Per parameter: whether a value was passed on since the last block, and whether an edit
    // for it is owed to the host.
    std::unique_ptr<std::atomic<bool>[]> passedSinceBlock;
    std::unique_ptr<std::atomic<bool>[]> owed;
    // Per parameter: whether a replacement moved it since the last block, and the value it had
    // before the first of them did.
    std::unique_ptr<std::atomic<bool>[]> movedInRun;
    std::unique_ptr<std::atomic<float>[]> beforeRun01;
    std::atomic<bool> anyPassedSinceBlock { false };
    // Per parameter: the values of the run's sounds the wrapper told the host as edits, a few:
    // a host that drops edits keeps the first ones (see settleWhatWasPassedOn).
    static constexpr int toldSlots = 16;
    std::unique_ptr<std::atomic<int>[]> toldInRunCount;
    std::unique_ptr<std::atomic<float>[]> toldInRun01;
    std::atomic<bool> anyOwed { false };
    // A replacement since the last block reached the host by edits (owed, or the wrapper's): a
    // value put back is owed too.
    std::atomic<bool> editsRun { false };
    // Set by a replacement, cleared by the block after it: the run of replacements may go on.
    std::atomic<bool> runGoingOn { false };
    std::atomic<int> ticksWaited { 0 };
    // Set by a replacement, cleared by the block after it: the next replacement is not the first
    // of its run.
    std::atomic<bool> replacedSinceBlock { false };
    std::atomic<int> hostCalls { 0 };
    // Until the host first activates the plug-in: a host may end an instance it never activated.
    std::atomic<bool> hostInactive { true };
    // Per parameter, while a whole sound is written: its value in that sound (what the write gave
    // it, else what it had when the write started).
    std::unique_ptr<std::atomic<float>[]> sound01;
    std::atomic<int> gate { 0 };
    std::atomic<int> writeDepth { 0 };
    std::atomic<void*> writerThread { nullptr };
    std::atomic<int> phase { idle };
    std::atomic<bool> reopening { false };
};
} // namespace vantrel
