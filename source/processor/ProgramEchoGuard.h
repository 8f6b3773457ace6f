#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>
#include <vector>

namespace vantrel
{
/** Keeps a restored state against a host's replay of what an earlier program change announced.

    A program chosen through the host loads on the host's thread, and the VST3 wrapper announces
    every value that moved as if the user had moved it. Some hosts queue those announcements and
    send them back as input changes with the next processed block. A host reopening a session sets
    the program it remembers and only then gives the saved state: the replay that follows would
    put the program's values back over the restored ones.

    So a restore that comes after a program change with no block processed in between arms this
    guard. At the start of the next block (after the host's input changes), every parameter that
    now holds exactly what the program change announced, and no longer its restored value, plays
    its restored value again at once (its raw value); the parameter itself, its tree and the host
    follow from the message thread, as they do for a learned controller. A value the host sends
    that the program change never announced, a restore with no program change before it, and
    every later block are left alone. */
class ProgramEchoGuard
{
public:
    /** The parameters and their raw values in layout order; they must outlive the guard. */
    void attach (const std::vector<juce::RangedAudioParameter*>& parameters,
                 const std::vector<std::atomic<float>*>& rawValues);

    //==============================================================================
    // Message thread.
    /** A program change has put its values into the parameters. */
    void programLoaded() noexcept;
    /** A saved state has put its values into the parameters. */
    void stateRestored() noexcept;
    /** Something else replaced the sound: nothing stays to guard. */
    void cancel() noexcept;
    /** Tells the parameters, the tree and the host about every value the guard took back. */
    void publishTakenBack();

    //==============================================================================
    /** Audio thread, at the start of every block; neither allocates nor locks. */
    void blockStarting() noexcept;

private:
    enum Phase : int { idle, announced, restoring, armed };

    const std::vector<juce::RangedAudioParameter*>* parameterList = nullptr;
    const std::vector<std::atomic<float>*>* rawValueList = nullptr;
    size_t count = 0;
    // Normalised values the program change announced and the restore set; the restore's raw values.
    std::unique_ptr<std::atomic<float>[]> announced01, restored01, restoredRaw;
    std::unique_ptr<std::atomic<bool>[]> takenBack;
    std::atomic<int> phase { idle };
};
} // namespace vantrel
