#pragma once

namespace Steinberg
{
class FUnknown;
} // namespace Steinberg

namespace vantrel
{
class MessageThreadHold;

/** Sees, for tests, where the making and the ending of processors meet the message thread. No
    probe is installed in normal use: a VST3 host's application context hands one over when a
    processor asks it for this interface, which only the tests' hosts answer, and it then sees every
    processor of the program from that point on (a constructor runs before any host context can
    reach it). A probe is not reference counted: it lives as long as the program. An instance is
    told by its message-thread parts' address. */
class LifeProbe
{
public:
    /** The interface's identifier, as a host's queryInterface is asked for it. */
    static const char iid[16];

    virtual ~LifeProbe() = default;

    /** On the thread making the processor, once its message-thread parts tick (any construction
        hold was taken before them; null when there is none). The constructor goes on when this
        returns. */
    virtual void constructing (const void* instance, const MessageThreadHold* hold) noexcept = 0;
    /** On the thread ending the processor, once the message thread's calls are shut out of it and
        before anything of it is taken down. The destructor goes on when this returns. */
    virtual void ending (const void* instance) noexcept = 0;
    /** On the message thread: a call of the timer's or of an update's came; reached tells whether it
        went into the processor. */
    virtual void visited (const void* instance, bool reached) noexcept = 0;

    /** Installs the probe the host context offers, if it offers one. */
    static void takeFrom (Steinberg::FUnknown* hostContext);

    /** Tell the installed probe, if any. */
    static void reportConstructing (const void* instance, const MessageThreadHold* hold);
    static void reportEnding (const void* instance);
    static void reportVisit (const void* instance, bool reached);
};
} // namespace vantrel
