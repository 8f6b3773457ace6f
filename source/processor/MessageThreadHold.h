#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace vantrel
{
/** While one lives, nothing of the framework's message thread's timers runs: a processor being
    made on a host's thread has its parameters to itself.

    The parameter tree starts its timer before it has its parameters, and that timer walks the
    tree's table of parameters on the message thread while the constructor is still filling it:
    only the time it takes to make the parameters separates the two, which a loaded machine can
    stretch past the timer's first tick. A hold queues a timer of a millisecond before the tree
    starts its own. The message thread runs timers in the order they fall due, so it comes to the
    hold's first; there it waits until the hold ends, and only then to the tree's.

    The host's thread never waits for the message thread: a host may be blocking that thread (it is
    the host's user-interface thread while an editor of this plug-in is open). The message thread
    waits only for the constructor's own work, which calls nothing of the host's and waits for
    nothing. */
class MessageThreadHold
{
public:
    /** Holds only in the VST3 plug-in, when made off the message thread: there the framework runs
        a message thread of its own beside the threads the host calls from. Everywhere else a
        processor is made on the message thread (the standalone application, the CLAP layer's main
        thread), or by a program that may never run its message loop again (an offline renderer,
        the tests), where the hold's timer would wait in the queue for ever. */
    explicit MessageThreadHold (juce::AudioProcessor::WrapperType wrapper);
    ~MessageThreadHold();

    bool isHolding() const noexcept { return gate != nullptr; }

    /** True once the message thread has come to the hold and waits there for its end. */
    bool messageThreadWaits() const noexcept;

private:
    struct Gate;
    std::shared_ptr<Gate> gate;

    JUCE_DECLARE_NON_COPYABLE (MessageThreadHold)
};
} // namespace vantrel
