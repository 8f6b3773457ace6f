#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>
#include <vector>

namespace vantrel
{
/** Keeps a restored state against what an earlier program change left waiting for the host.

    A program chosen through the host loads on the host's thread, and the VST3 wrapper passes on
    every value that moved as if the user had moved it: on its message thread as an edit the host
    queues and sends back with the next block; on any other thread as a change it reports at the
    end of the next block, which a host that follows reported values sends back a block later.
    A host reopening a session sets the program it remembers and only then gives the saved state,
    and the restore itself tells the host nothing. So the program's values would come back over
    the restored ones.

    A restore that comes after a program change, while what the program change passed on has not
    yet come back, arms this guard. It acts once, in the first block after the restore, after the
    host's input changes are in place, and only on the parameters the program change moved and
    the restore set otherwise:
    - in the block that brings the program's edits or reports back, a parameter that holds the
      program's value again takes its restored value;
    - in the block at whose end the program's values would still be reported, the host is told
      the value each of those parameters holds, which replaces what would have been reported.
    Either way the host is told the value that stands. A value the host sends that the program
    change never passed on (another value, or a parameter the program left as it was) stands. */
class ProgramEchoGuard
{
public:
    /** Takes the parameters in layout order; they must outlive the guard. */
    void attach (const std::vector<juce::RangedAudioParameter*>& parameters);

    //==============================================================================
    // Message thread (or the host's thread that sets programs and restores states).
    /** A program change is about to put its values into the parameters. */
    void programLoading() noexcept;
    /** The program change has put its values in. `passedOnAsEdits`: on the wrapper's message
        thread, where the host hears of them as edits; elsewhere they are reported by a block. */
    void programLoaded (bool passedOnAsEdits) noexcept;
    /** A saved state has put its values into the parameters. */
    void stateRestored() noexcept;
    /** Something else replaced the sound: nothing stays to guard. */
    void cancel() noexcept;

    /** True from a restore until the next block starts: a program change arriving now comes from
        a host reopening a session, never from a user who has heard the restored sound. */
    bool restoredWithNoBlockSince() const noexcept { return restoredSinceBlock.load(); }

    //==============================================================================
    /** Audio thread, at the start of every block, bypassed or not, of any length. Only in the one
        block it acts in does it tell the host values, through the same calls by which the wrapper
        has just delivered the host's own changes in that block; see BlockProcessing.cpp. */
    void blockStarting() noexcept;

private:
    enum Phase : int { idle, announcing, announced, restoring, armed };

    void tellHostInReplayBlock() noexcept;
    void tellHostBeforeReport() noexcept;

    const std::vector<juce::RangedAudioParameter*>* parameterList = nullptr;
    size_t count = 0;
    // Normalised values the program change set and the restore set; whether the program change
    // moved the parameter (only then did the wrapper pass it on).
    std::unique_ptr<std::atomic<float>[]> announced01, restored01;
    std::unique_ptr<std::atomic<bool>[]> moved;
    std::atomic<int> phase { idle };
    // Blocks since the program change, and the block that brings back what it passed on.
    std::atomic<int> blocksSinceProgram { 0 }, replayBlock { 1 };
    std::atomic<bool> restoredSinceBlock { false };
};
} // namespace vantrel
