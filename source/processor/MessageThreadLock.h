#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace vantrel
{
/** While one lives, the calling thread has the processor to itself as far as the framework's
    message thread goes: nothing of the message thread's runs beside it (the parameter tree's timer
    writing into the undo manager, the processor's timer, the editor, pending asynchronous updates).

    The processor takes one at every entry point a host may call from a thread of its own (state,
    programs, construction, destruction), before anything else, so whatever thread calls, every
    operation on the parameter tree and the undo history outside the audio thread runs on the
    message thread or while it is held. On the message thread (a host that calls from its
    user-interface thread with the editor open, the CLAP host's main thread, the editor itself) it
    costs nothing; the audio thread never takes one.

    Why it cannot deadlock: the calling thread waits for the message thread to come to a message of
    ours, and the processor never makes the message thread wait for a host thread: the message
    thread takes none of the processor's locks for longer than a copy, and this lock is taken
    before any of them. The message thread can still wait for a host thread outside the processor:
    the framework's VST3 layer calls the host's edit and restart functions from it, and a host may
    block there on a lock that it holds while it calls us. The wait is therefore abortable and ends
    after maxWait: nothing of the processor's keeps the message thread that long, so by then it is
    blocked outside the processor, and if it is blocked on this thread it stays blocked until this
    call returns, so going ahead cannot run beside it. */
class MessageThreadLock
{
public:
    /** Only in the VST3 plug-in: there the framework runs a message thread of its own beside the
        threads the host calls from. Everywhere else the processor's host calls come on the message
        thread (the standalone application, the CLAP layer's main thread), or from a program that
        runs no message loop while it waits for them (an offline renderer, the tests): there the
        message thread would never answer, and nothing of its runs meanwhile to serialise with. */
    explicit MessageThreadLock (const juce::AudioProcessor& processor);
    ~MessageThreadLock();

    /** False outside the VST3 plug-in, on the message thread, without a message manager, or when
        the wait was given up. */
    bool holdsLock() const noexcept { return locked; }

    /** The longest a host thread waits for the message thread before it goes ahead. */
    static constexpr int maxWaitMs = 5000;

private:
    juce::MessageManager::Lock lock;
    bool locked = false;

    JUCE_DECLARE_NON_COPYABLE (MessageThreadLock)
};
} // namespace vantrel
