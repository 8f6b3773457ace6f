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
    may queue and send back with the next block, on any other thread as a change it reports with
    the next block's output. A host reopening a session sets the program it remembers and only
    then gives the saved state; the restore itself tells the host nothing. So the next block would
    bring the program's values back, or tell the host that the plug-in holds them, and the host
    would set them again.

    A restore that comes after a program change with no block processed in between therefore arms
    this guard. At the start of the next block (after the host's input changes), every parameter
    that the program change set and the restore set otherwise takes its restored value again,
    unless the host has meanwhile sent a value of its own, and the host is told that value: it
    replaces what the program change left waiting. A restore with no program change before it, and
    every later block, are left alone. */
class ProgramEchoGuard
{
public:
    /** Takes the parameters in layout order; they must outlive the guard. */
    void attach (const std::vector<juce::RangedAudioParameter*>& parameters);

    //==============================================================================
    // Message thread (or the host's thread that sets programs and restores states).
    /** A program change has put its values into the parameters. */
    void programLoaded() noexcept;
    /** A saved state has put its values into the parameters. */
    void stateRestored() noexcept;
    /** Something else replaced the sound: nothing stays to guard. */
    void cancel() noexcept;

    //==============================================================================
    /** Audio thread, at the start of every block. Allocates nothing; only in the first block
        after an armed restore does it notify the host, through the same calls (and listener
        locks) by which the wrapper has just delivered the host's own changes in that block. */
    void blockStarting() noexcept;

private:
    enum Phase : int { idle, announced, restoring, armed };

    const std::vector<juce::RangedAudioParameter*>* parameterList = nullptr;
    size_t count = 0;
    // Normalised values the program change set and the restore set.
    std::unique_ptr<std::atomic<float>[]> announced01, restored01;
    std::atomic<int> phase { idle };
};
} // namespace vantrel
