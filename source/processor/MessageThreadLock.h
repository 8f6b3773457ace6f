#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace vantrel
{
/** While one lives, the calling thread has the processor to itself as far as the framework's
    message thread goes: nothing of the message thread's runs beside it.

    Taken only while a processor is being made on a host's thread. The parameter tree starts its
    timer before it has its parameters, and that timer walks the tree's table of parameters on
    the message thread while the constructor is still filling it: nothing but the time it takes
    to make 375 parameters separates the two, which a loaded machine can stretch past the timer's
    first tick. No other host call takes one: state and program calls never wait for the message
    thread.

    Why it cannot deadlock: the calling thread waits for the message thread to come to a message of
    ours, and the processor never makes the message thread wait for a host thread. The message
    thread can still wait for a host thread outside the processor (the framework's VST3 layer calls
    the host's restart function from it, and a host may block there on a lock that it holds while
    it makes an instance), so the wait is abortable and ends after maxWait. */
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
